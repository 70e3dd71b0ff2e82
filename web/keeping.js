// What the page keeps of a game, and where: in the browser's storage after every line, so that
// a reload or a closed tab loses nothing, with a short list of games put aside beside it, so
// that a link or another tab replaces none unseen; and in a link (links.js), so that another
// browser plays the same game. Each holds the game as its commands file does, each line ended
// by a line feed, and whether the input was ended after them.
'use strict';

const StarvelingKeeping = (function () {
  const GAME_KEY = 'starveling.game';
  const SETTINGS_KEY = 'starveling.settings';
  const DEFAULT_SETTINGS = { fontSize: 'fit', theme: 'system' };
  const FONT_SIZES = ['fit', 12, 13, 14, 15, 16, 18, 20, 22, 24];
  const THEMES = ['system', 'dark', 'light', 'contrast'];
  // Games put aside, newest first, each as a link's fragment holds it (packed and checked):
  // the game a link replaced, one another tab took over, one whose restoring was stopped.
  const SAVED_KEY = 'starveling.saved';
  const SAVED_LIMIT = 8;
  // This tab's name in what it keeps, so that another tab's keeping is told from its own.
  const TAB = Math.random().toString(36).slice(2) + Date.now().toString(36);

  const ABSENT = 'this browser keeps nothing for this page (a private window?).';
  const DENIED = 'the browser does not let this page keep anything.';
  const FULL = 'the browser\u2019s storage for this page is full.';

  // The storage, or why there is none: some private windows have none, and where storage is
  // blocked for the site even asking for it throws.
  function storage() {
    try {
      return window.localStorage ? { store: window.localStorage } : { refusal: ABSENT };
    } catch {
      return { refusal: DENIED };
    }
  }

  // Keeps the game, { commands, ended } or, where that is too large for the storage, the same
  // packed as a link's fragment, { fragment }; returns '' or why it could not. An empty game is
  // no game to keep.
  function keepGame(game) {
    const { store, refusal } = storage();
    if (!store) return refusal;
    try {
      if (game.commands === '' && !game.ended) store.removeItem(GAME_KEY);
      else store.setItem(GAME_KEY, JSON.stringify({ ...game, tab: TAB }));
      return '';
    } catch (error) {
      return error && error.name === 'QuotaExceededError' ? FULL : DENIED;
    }
  }

  function read(key) {
    try {
      const text = storage().store?.getItem(key);
      return text ? JSON.parse(text) : null;
    } catch {
      return null;
    }
  }

  // The kept game, as keepGame took it, or null; anything else under its name is no game.
  function keptGame() {
    const game = read(GAME_KEY);
    if (game && typeof game.fragment === 'string') return { fragment: game.fragment };
    if (!game || typeof game.commands !== 'string' || typeof game.ended !== 'boolean') return null;
    return game.commands === '' && !game.ended ? null : { commands: game.commands, ended: game.ended };
  }

  // Calls `told(game)` when another tab keeps a game in this one's place (null when it forgot
  // it), so that this tab neither overwrites it unseen nor goes on unaware.
  function watchOtherTabs(told) {
    window.addEventListener('storage', (event) => {
      if (event.key !== GAME_KEY && event.key !== null) return;
      let kept = null;
      try {
        kept = event.newValue ? JSON.parse(event.newValue) : null;
      } catch {
        // no game, then
      }
      if (kept && kept.tab === TAB) return;
      told(kept && typeof kept.commands === 'string' ? kept : null);
    });
  }

  // The games put aside, newest first: { fragment, lines, last, why, at } each.
  function savedGames() {
    const list = read(SAVED_KEY);
    return Array.isArray(list) ? list.filter((entry) => entry &&
      typeof entry.fragment === 'string' && Number.isFinite(entry.lines) &&
      typeof entry.last === 'string' && typeof entry.why === 'string' &&
      Number.isFinite(entry.at)).slice(0, SAVED_LIMIT) : [];
  }

  // Puts an entry first in the list, in place of one with the same `id` if any; returns
  // { dropped } (the entry the list had no room left for, or null) or { refusal }.
  function putAside(entry) {
    const { store, refusal } = storage();
    if (!store) return { refusal };
    const list = savedGames().filter((each) => !entry.id || each.id !== entry.id);
    list.unshift(entry);
    const dropped = list.length > SAVED_LIMIT ? list.pop() : null;
    try {
      store.setItem(SAVED_KEY, JSON.stringify(list));
      return { dropped };
    } catch (error) {
      return { refusal: error && error.name === 'QuotaExceededError' ? FULL : DENIED };
    }
  }

  function forgetSaved(at) {
    const list = savedGames();
    list.splice(at, 1);
    try {
      storage().store?.setItem(SAVED_KEY, JSON.stringify(list));
    } catch {
      // it stays in the list, then
    }
  }

  function forgetGame() {
    try {
      storage().store?.removeItem(GAME_KEY);
    } catch {
      // nothing was kept, then
    }
  }

  function keptSettings() {
    const kept = read(SETTINGS_KEY) || {};
    return {
      fontSize: FONT_SIZES.includes(kept.fontSize) ? kept.fontSize : DEFAULT_SETTINGS.fontSize,
      theme: THEMES.includes(kept.theme) ? kept.theme : DEFAULT_SETTINGS.theme,
    };
  }

  function keepSettings(settings) {
    try {
      storage().store?.setItem(SETTINGS_KEY, JSON.stringify(settings));
    } catch {
      // they hold for this visit only
    }
  }

  // A link played or copied leaves the address bar once the game moves on, so that a reload
  // brings back the kept game rather than the link's.
  function forgetLinkInAddress() {
    if (location.hash !== '') history.replaceState(null, '', location.pathname + location.search);
  }

  // Puts the link on the clipboard; false where the browser refuses.
  async function copy(link) {
    try {
      await navigator.clipboard.writeText(link);
      return true;
    } catch {
      return false;
    }
  }

  return {
    TAB, FULL, keepGame, keptGame, forgetGame, watchOtherTabs, savedGames, putAside, forgetSaved,
    keptSettings, keepSettings, forgetLinkInAddress, copy,
  };
}());
