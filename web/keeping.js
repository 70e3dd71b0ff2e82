// What the page keeps of a game, and where: in the browser's storage after every line, so that
// a reload or a closed tab loses nothing, and in a link, so that another browser plays the same
// game. Both hold the game as its commands file does, each line ended by a line feed, and
// whether the input was ended after them. A link comes from anyone: it is checked, bounded and
// refused with a message, never trusted.
'use strict';

const StarvelingKeeping = (function () {
  const GAME_KEY = 'starveling.game';
  const SETTINGS_KEY = 'starveling.settings';
  const DEFAULT_SETTINGS = { fontSize: 'fit', theme: 'system' };
  const FONT_SIZES = ['fit', 12, 13, 14, 15, 16, 18, 20, 22, 24];
  const THEMES = ['system', 'dark', 'light', 'contrast'];
  // A linked game unpacks to no more than this: a game of a thousand steps and two hundred
  // looks around each is a megabyte. A link that would unpack to more is refused midway.
  const LINK_LIMIT = 16 * 1024 * 1024;
  const LINK_REFUSAL = 'This link holds no game this page can play';
  const encoder = new TextEncoder();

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

  // Keeps the game; returns '' or why it could not. An empty game is no game to keep.
  function keepGame(game) {
    const { store, refusal } = storage();
    if (!store) return refusal;
    try {
      if (game.commands === '' && !game.ended) store.removeItem(GAME_KEY);
      else store.setItem(GAME_KEY, JSON.stringify(game));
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

  // The kept game, or null; anything else under its name is no game.
  function keptGame() {
    const game = read(GAME_KEY);
    if (!game || typeof game.commands !== 'string' || typeof game.ended !== 'boolean') return null;
    return game.commands === '' && !game.ended ? null : game;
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

  function toBase64Url(bytes) {
    let text = '';
    for (let at = 0; at < bytes.length; at += 0x8000)
      text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function fromBase64Url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // The link to this page that plays the game: its commands compressed by the browser's own
  // deflate and written in base64url, in the fragment, which never reaches a server.
  async function linkTo(game) {
    const stream = new Blob([encoder.encode(game.commands)]).stream()
      .pipeThrough(new CompressionStream('deflate-raw'));
    const packed = new Uint8Array(await new Response(stream).arrayBuffer());
    const address = new URL(location.href);
    address.hash = 'game=' + toBase64Url(packed) + (game.ended ? '&ended' : '');
    return address.href;
  }

  // Unpacks at most LINK_LIMIT bytes; null when the data is no deflate stream or unpacks to more.
  async function inflate(bytes) {
    const reader = new Blob([bytes]).stream()
      .pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const parts = [];
    let size = 0;
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        size += value.length;
        if (size > LINK_LIMIT) {
          reader.cancel().catch(() => {});
          return null;
        }
        parts.push(value);
      }
    } catch {
      return null;
    }
    const whole = new Uint8Array(size);
    let at = 0;
    for (const part of parts) {
      whole.set(part, at);
      at += part.length;
    }
    return whole;
  }

  function linkParameters() {
    return new URLSearchParams(location.hash.slice(1));
  }

  function hasLink() {
    return linkParameters().has('game');
  }

  // The game in the address's fragment: { game } or { refusal }, never an exception.
  async function linkedGame() {
    const parameters = linkParameters();
    const packed = fromBase64Url(parameters.get('game') || '');
    if (!packed) return { refusal: `${LINK_REFUSAL}: it is cut or changed.` };
    const bytes = await inflate(packed);
    if (!bytes) return { refusal: `${LINK_REFUSAL}: it is cut, changed or too long.` };
    let commands;
    try {
      commands = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    } catch {
      return { refusal: `${LINK_REFUSAL}: its commands are not text.` };
    }
    return { game: { commands, ended: parameters.has('ended') } };
  }

  // A link played or copied leaves the address bar once the game moves on, so that a reload
  // brings back the kept game rather than the link's.
  function forgetLinkInAddress() {
    if (location.hash !== '') history.replaceState(null, '', location.pathname + location.search);
  }

  // Puts the link on the clipboard; where the browser refuses, into the address bar.
  async function copy(link) {
    try {
      await navigator.clipboard.writeText(link);
      return true;
    } catch {
      history.replaceState(null, '', link);
      return false;
    }
  }

  return {
    keepGame, keptGame, forgetGame, keptSettings, keepSettings, linkTo, hasLink, linkedGame,
    forgetLinkInAddress, copy,
  };
}());
