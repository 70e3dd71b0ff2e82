// What a screen reader hears: the game's new text as plain lines in a live region, with the
// look view's map left out (its glyphs read one by one are noise) and the text beside it kept.
// Whether the terminal's own screen-reader mode is on is the player's choice, kept for the next
// visit; the live region speaks either way.
'use strict';

const StarvelingSpeech = (function () {
  const CHOICE_KEY = 'starveling.screen-reader';
  // The look view sets a map row of 11 glyphs and a bar before each line of its text, and prints
  // the rows left over with the bar alone; lines past the map have 11 blanks in its place.
  const PANEL = /^[ #ci.@]{11} \|(?: |$)/;
  // What one batch announces at most (a long replay speaks its end), and what the region keeps
  // for reading back.
  const ANNOUNCED_LINES = 40;
  const KEPT_LINES = 200;
  // The text waiting for the batch's end is cut to its last part past this many characters.
  const PENDING_LIMIT = 1 << 16;

  // The game's lines for speech: the map cut off, blank lines left out, and a control character
  // that input put there said as its caret form, never acted on.
  function plainLines(text) {
    const lines = [];
    for (const raw of text.split('\n')) {
      const visible = raw.replace(/\t/g, ' ')
        .replace(/[\x00-\x1f\x7f]/g, (ch) => (ch === '\x7f' ? '^?' : '^' +
          String.fromCharCode(ch.charCodeAt(0) + 64)));
      const line = visible.replace(PANEL, '').trimEnd();
      if (line.trim() !== '') lines.push(line);
    }
    return lines;
  }

  // `busy()` says that a replay is running: what it prints is spoken once it has ended, its end
  // alone, rather than a slice at a time.
  const BUSY_WAIT_MS = 100;
  function create(region, busy = () => false) {
    let pending = [];
    let pendingSize = 0;
    let scheduled = false;

    function announce() {
      if (busy()) {
        setTimeout(announce, BUSY_WAIT_MS);
        return;
      }
      scheduled = false;
      // Each piece starts a line of its own: a reply follows the prompt of the one before,
      // where the command typed stood, and its map row is to be known as one.
      const lines = plainLines(pending.join('\n')).slice(-ANNOUNCED_LINES);
      pending = [];
      pendingSize = 0;
      if (lines.length === 0) return;
      const batch = document.createElement('div');
      for (const line of lines) {
        const each = document.createElement('p');
        each.textContent = line;
        batch.append(each);
      }
      region.append(batch);
      let kept = region.querySelectorAll('p').length;
      while (kept > KEPT_LINES && region.firstElementChild) {
        kept -= region.firstElementChild.childElementCount;
        region.firstElementChild.remove();
      }
    }

    return {
      // Text the game printed; what a batch of keys or a slice of a replay printed is spoken
      // together, once the batch is done.
      say(text) {
        pending.push(text);
        pendingSize += text.length;
        // Cut now and then, to the newest parts that make up the limit: a replay of millions
        // of lines costs a push a line.
        if (pendingSize > 2 * PENDING_LIMIT) {
          let kept = 0;
          let at = pending.length;
          while (at > 1 && kept < PENDING_LIMIT) kept += pending[--at].length;
          pending = pending.slice(at);
          pendingSize = kept;
        }
        if (!scheduled) {
          scheduled = true;
          setTimeout(announce, 0);
        }
      },
      // A new game: what was said of the old one goes.
      clear() {
        pending = [];
        pendingSize = 0;
        region.replaceChildren();
      },
    };
  }

  function keptChoice() {
    try {
      return window.localStorage?.getItem(CHOICE_KEY) === 'on';
    } catch {
      return false;
    }
  }
  function keepChoice(on) {
    try {
      window.localStorage?.setItem(CHOICE_KEY, on ? 'on' : 'off');
    } catch {
      // it holds for this visit only
    }
  }

  // The terminal's screen-reader mode shows its rows to the screen reader; its own live region
  // would read the map into every line, so the page's speaks instead.
  function terminalMode(term, on) {
    term.options.screenReaderMode = on;
    const own = term.element && term.element.querySelector('.xterm-accessibility .live-region');
    if (own) {
      own.setAttribute('aria-live', 'off');
      own.setAttribute('aria-hidden', 'true');
    }
  }

  return { create, plainLines, keptChoice, keepChoice, terminalMode };
}());
