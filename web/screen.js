// The terminal's place on the page: as many columns and rows as the window leaves it, the font
// made smaller where the look view would not fit across; the colours of the theme; and the bar
// of controls, in one row or, where the window is too narrow for that, behind a menu.
'use strict';

const StarvelingScreen = (function () {
  // The look view's width: its map of 12 columns, " | " and its widest line, the tunnel's at a
  // position a thousand steps out, as far as a game's life reaches.
  const LOOK_COLUMNS = 52;
  const SMALLEST_FONT = 6;
  const FONT_STEP = 0.5;
  const FIT = 'fit';
  const DEFAULT_SIZE = 15;
  const THEMES = {
    dark: { background: '#000000', foreground: '#e8e2d4', cursor: '#e8e2d4',
      cursorAccent: '#000000', selectionBackground: '#6b614f' },
    light: { background: '#fffdf7', foreground: '#1f1b14', cursor: '#1f1b14',
      cursorAccent: '#fffdf7', selectionBackground: '#cbbf9f' },
    contrast: { background: '#000000', foreground: '#ffffff', cursor: '#ffff00',
      cursorAccent: '#000000', selectionBackground: '#ffff00', selectionForeground: '#000000' },
  };
  const prefersLight = window.matchMedia('(prefers-color-scheme: light)');
  const coarsePointer = window.matchMedia('(pointer: coarse)');

  function create(term, element) {
    const fit = new FitAddon.FitAddon();
    term.loadAddon(fit);
    const bar = document.getElementById('bar');
    const settings = document.getElementById('settings');
    const tools = document.getElementById('tools');
    const status = document.getElementById('status');
    const menu = document.getElementById('menu');
    let chosenSize = FIT;
    let theme = 'system';

    // The size chosen, or where none is, the default or the largest under it at which the look
    // view fits across. On a touch screen a chosen size is what the player gets, in as many
    // columns as it leaves: the window is as wide as the phone, and a size asked for there is a
    // size to read at. Elsewhere a window can be made wider, so the look view keeps fitting.
    function layout() {
      const fitting = chosenSize === FIT || !coarsePointer.matches;
      const wanted = chosenSize === FIT ? DEFAULT_SIZE : chosenSize;
      let proposed = fitAt(wanted);
      if (!proposed) return;
      if (fitting && proposed.cols < LOOK_COLUMNS) proposed = largestFitting(wanted, proposed);
      if (proposed.cols !== term.cols || proposed.rows !== term.rows)
        term.resize(proposed.cols, proposed.rows);
      element.dataset.columns = String(term.cols);
    }
    function fitAt(size) {
      if (term.options.fontSize !== size) term.options.fontSize = size;
      const proposed = fit.proposeDimensions();
      return proposed && Number.isFinite(proposed.cols) ? proposed : null;
    }
    // Columns go with the font's width, so a first guess from them lands at or just under the
    // size wanted, and steps up from there to the largest that still fits.
    function largestFitting(wanted, atWanted) {
      let size = wanted;
      let proposed = atWanted;
      while (proposed.cols < LOOK_COLUMNS && size > SMALLEST_FONT) {
        size = Math.max(SMALLEST_FONT, Math.min(size - FONT_STEP,
          Math.floor((size * proposed.cols) / LOOK_COLUMNS / FONT_STEP) * FONT_STEP));
        proposed = fitAt(size);
        if (!proposed) return atWanted;
      }
      for (let larger = size + FONT_STEP; larger < wanted; larger += FONT_STEP) {
        const tried = fitAt(larger);
        if (!tried || tried.cols < LOOK_COLUMNS) break;
        size = larger;
        proposed = tried;
      }
      return fitAt(size) || proposed;
    }

    // One row when everything fits in it, the status in one line of it; where the status
    // would not fit there, it takes a row of its own below the buttons; where even the buttons
    // do not fit, New game, the status and a menu. What the row needs is measured on a hidden
    // copy of it laid out in one row at its least width, with the status as wide as its text
    // and without it, so that the choice follows the news and the buttons shown (Saved games
    // comes and goes) whatever the layout is now.
    function rowNeeds() {
      const copy = bar.cloneNode(true);
      copy.classList.remove('narrow', 'apart', 'open');
      copy.setAttribute('aria-hidden', 'true');
      Object.assign(copy.style,
        { position: 'absolute', visibility: 'hidden', left: '0', top: '0', width: '0' });
      const copyStatus = copy.querySelector('#status');
      copyStatus.style.minWidth = 'max-content';
      copy.insertBefore(copy.querySelector('.settings'), copyStatus);
      document.body.append(copy);
      const withStatus = copy.scrollWidth;
      copyStatus.remove();
      const withoutStatus = copy.scrollWidth;
      copy.remove();
      return { withStatus, withoutStatus };
    }
    function arrange() {
      const needs = rowNeeds();
      const room = bar.clientWidth + 1;
      const narrow = room < needs.withoutStatus;
      bar.classList.toggle('apart', !narrow && room < needs.withStatus);
      if (narrow === bar.classList.contains('narrow')) return;
      if (narrow) {
        bar.classList.add('narrow');
        tools.append(settings);
      } else {
        showMenu(false);
        bar.classList.remove('narrow');
        bar.insertBefore(settings, status);
      }
    }
    // A button shown or hidden changes what the row needs.
    new MutationObserver(() => relayout()).observe(tools,
      { attributes: true, attributeFilter: ['hidden'], subtree: true });

    // A status cut to its first lines in a narrow bar says so, and shows whole when pressed;
    // the next news is cut again.
    new MutationObserver(() => {
      status.classList.remove('whole');
      requestAnimationFrame(markCut);
    }).observe(status, { childList: true, characterData: true, subtree: true });
    function markCut() {
      const cut = status.scrollHeight > status.clientHeight + 1;
      status.classList.toggle('cut', cut);
      status.title = cut ? status.textContent : '';
    }
    status.addEventListener('click', () => {
      if (!status.classList.contains('cut') && !status.classList.contains('whole')) return;
      status.classList.toggle('whole');
      markCut();
      relayout();
    });

    function showMenu(open) {
      bar.classList.toggle('open', open);
      menu.setAttribute('aria-expanded', String(open));
    }
    menu.addEventListener('click', () => showMenu(!bar.classList.contains('open')));
    // A choice made in the menu closes it, and so does Escape or a press elsewhere.
    tools.addEventListener('click', (event) => {
      if (event.target.closest('button')) showMenu(false);
    });
    // Escape closes the Keys help and the menu wherever the focus is, the terminal too, which
    // keeps its keys to itself once it has them; a focus inside them goes back to what opened
    // them.
    const help = bar.querySelector('.help');
    document.addEventListener('keydown', (event) => {
      const menuOpen = bar.classList.contains('open');
      if (event.key !== 'Escape' || !(help.open || menuOpen)) return;
      const inside = bar.contains(document.activeElement);
      help.open = false;
      showMenu(false);
      if (inside) (menuOpen ? menu : help.querySelector('summary')).focus();
    }, true);
    // The focus leaving the menu for elsewhere on the page closes it; a click on the menu's own
    // background, which leaves the focus nowhere, does not.
    bar.addEventListener('focusout', () => {
      setTimeout(() => {
        const now = document.activeElement;
        if (!bar.classList.contains('open') || !now || now === document.body) return;
        if (!tools.contains(now) && now !== menu) showMenu(false);
      }, 0);
    });
    document.addEventListener('pointerdown', (event) => {
      if (!bar.contains(event.target)) showMenu(false);
    });

    function applyTheme() {
      const shown = theme === 'system' ? (prefersLight.matches ? 'light' : 'dark') : theme;
      document.documentElement.dataset.theme = shown;
      term.options.theme = THEMES[shown];
    }
    prefersLight.addEventListener('change', applyTheme);

    let pending = false;
    function relayout() {
      if (pending) return;
      pending = true;
      requestAnimationFrame(() => {
        pending = false;
        arrange();
        layout();
      });
    }
    new ResizeObserver(relayout).observe(element);
    window.addEventListener('resize', relayout);
    arrange();
    layout();

    return {
      arrange,
      relayout,
      setFontSize(size) {
        chosenSize = size;
        layout();
      },
      setTheme(name) {
        theme = name;
        applyTheme();
      },
    };
  }

  return { create };
}());
