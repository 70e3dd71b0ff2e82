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
  const THEMES = {
    dark: { background: '#000000', foreground: '#e8e2d4', cursor: '#e8e2d4',
      cursorAccent: '#000000', selectionBackground: '#6b614f' },
    light: { background: '#fffdf7', foreground: '#1f1b14', cursor: '#1f1b14',
      cursorAccent: '#fffdf7', selectionBackground: '#cbbf9f' },
    contrast: { background: '#000000', foreground: '#ffffff', cursor: '#ffff00',
      cursorAccent: '#000000', selectionBackground: '#ffff00', selectionForeground: '#000000' },
  };
  const prefersLight = window.matchMedia('(prefers-color-scheme: light)');

  function create(term, element) {
    const fit = new FitAddon.FitAddon();
    term.loadAddon(fit);
    const bar = document.getElementById('bar');
    const settings = document.getElementById('settings');
    const tools = document.getElementById('tools');
    const status = document.getElementById('status');
    const menu = document.getElementById('menu');
    let chosenSize = term.options.fontSize;
    let theme = 'system';

    // The chosen size where the look view fits across at it, else the largest that fits.
    function layout() {
      if (term.options.fontSize !== chosenSize) term.options.fontSize = chosenSize;
      let size = chosenSize;
      let proposed = fit.proposeDimensions();
      if (!proposed || !Number.isFinite(proposed.cols)) return;
      while (proposed.cols < LOOK_COLUMNS && size > SMALLEST_FONT) {
        size = Math.max(SMALLEST_FONT, Math.min(size - FONT_STEP,
          Math.floor((size * proposed.cols) / LOOK_COLUMNS / FONT_STEP) * FONT_STEP));
        term.options.fontSize = size;
        proposed = fit.proposeDimensions();
      }
      if (proposed.cols !== term.cols || proposed.rows !== term.rows)
        term.resize(proposed.cols, proposed.rows);
      element.dataset.columns = String(term.cols);
    }

    // One row when everything fits in it; otherwise New game, the status and a menu. The row's
    // width does not depend on the status, which wraps, so it is measured once it overflows.
    let rowNeeds = Infinity;
    function arrange() {
      const narrow = bar.classList.contains('narrow');
      if (!narrow && bar.scrollWidth > bar.clientWidth + 1) {
        rowNeeds = bar.scrollWidth;
        bar.classList.add('narrow');
        tools.append(settings);
      } else if (narrow && bar.clientWidth >= rowNeeds) {
        showMenu(false);
        bar.classList.remove('narrow');
        bar.insertBefore(settings, status);
      }
    }

    function showMenu(open) {
      bar.classList.toggle('open', open);
      menu.setAttribute('aria-expanded', String(open));
    }
    menu.addEventListener('click', () => showMenu(!bar.classList.contains('open')));
    // A choice made in the menu closes it, and so does Escape or a press elsewhere.
    tools.addEventListener('click', (event) => {
      if (event.target.closest('button')) showMenu(false);
    });
    bar.addEventListener('keydown', (event) => {
      if (event.key === 'Escape' && bar.classList.contains('open')) {
        showMenu(false);
        menu.focus();
      }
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
