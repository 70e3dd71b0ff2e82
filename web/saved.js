// The page's two dialogs about keeping: the saved games, put aside when a link, another tab or
// a stopped restoring took their place, each to open again or forget; and the link that the
// clipboard would not take, shown to be copied by hand.
'use strict';

const StarvelingSaved = (function () {
  const WHY = {
    link: 'put aside when a link was opened',
    tab: 'played here while another tab kept the game',
    stopped: 'whole, when its restoring was stopped',
    swapped: 'put aside when a saved game was opened',
  };

  // Closed, the focus goes back at once (`closed`), not after the close event's task, so that
  // keys typed straight after go where the focus went.
  function dialog(title, closed) {
    const box = document.createElement('dialog');
    box.className = 'page-dialog';
    const heading = document.createElement('h2');
    heading.textContent = title;
    const body = document.createElement('div');
    const close = document.createElement('button');
    close.type = 'button';
    close.textContent = 'Close';
    close.addEventListener('click', () => {
      box.close();
      closed();
    });
    box.addEventListener('close', closed);
    box.append(heading, body, close);
    document.body.append(box);
    return { box, body };
  }

  function button(text, label, action) {
    const made = document.createElement('button');
    made.type = 'button';
    made.textContent = text;
    made.setAttribute('aria-label', label);
    made.addEventListener('click', action);
    return made;
  }

  // `opener` is the button that opens the list; `entries()` the saved games, newest first;
  // `open(index)` and `forget(index)` act on one; `closed()` is called when a dialog closes.
  function create({ opener, entries, open, forget, closed }) {
    const saved = dialog('Saved games', closed);
    saved.box.id = 'saved-games-dialog';
    const linkBox = dialog('The link', closed);
    linkBox.box.id = 'link-dialog';

    function describe(entry) {
      const when = new Date(entry.at).toLocaleString([], { dateStyle: 'medium', timeStyle: 'short' });
      const lines = entry.lines === 1 ? '1 line' : `${entry.lines.toLocaleString('en')} lines`;
      return `${lines}${entry.last ? `, at ${entry.last.trim()}` : ''}: ${WHY[entry.why] || 'saved'}, ${when}`;
    }

    function fill() {
      const list = entries();
      opener.hidden = list.length === 0;
      const items = document.createElement('ul');
      list.forEach((entry, index) => {
        const item = document.createElement('li');
        const text = document.createElement('span');
        text.textContent = describe(entry);
        item.append(text,
          button('Open', `Open: ${text.textContent}`, () => { saved.box.close(); open(index); }),
          button('Forget', `Forget: ${text.textContent}`, () => { forget(index); fill(); }));
        items.append(item);
      });
      const note = document.createElement('p');
      note.textContent = list.length === 0 ? 'No games are saved.'
        : 'Opening one puts the game you play now in this list.';
      saved.body.replaceChildren(note, items);
    }
    opener.addEventListener('click', () => {
      fill();
      saved.box.showModal();
    });
    fill();

    return {
      refresh: fill,
      // The link shown selected, with what to say of it.
      showLink(link, note) {
        const text = document.createElement('p');
        text.textContent = note;
        const field = document.createElement('textarea');
        field.readOnly = true;
        field.rows = 4;
        field.value = link;
        field.setAttribute('aria-label', 'The link');
        linkBox.body.replaceChildren(text, field);
        linkBox.box.showModal();
        field.focus();
        field.select();
      },
    };
  }

  return { create };
}());
