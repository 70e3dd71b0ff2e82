// The line being typed, kept beside the kept game so that a reload or a closed tab does not
// lose it. It belongs to the game as it stood when it was typed: the count of lines played and
// the last of them say which, and a draft of any other game is no draft.
'use strict';

const StarvelingDraft = (function () {
  const KEY = 'starveling.line';
  // A draft longer than this (a long paste left on the line) is not kept: it is one keystroke
  // away in the clipboard, and storage has better uses.
  const LIMIT = 4096;

  function store() {
    try {
      return window.localStorage || null;
    } catch {
      return null;
    }
  }

  // Keeps `line` (a string) as the draft of the game of `count` lines played, the last of them
  // `last`; an empty line forgets it.
  function keep(count, last, line) {
    try {
      if (line === '' || line.length > LIMIT) store()?.removeItem(KEY);
      else store()?.setItem(KEY, JSON.stringify({ count, last, line }));
    } catch {
      // it lasts for this visit only
    }
  }

  // The draft of the game of `count` lines, the last of them `last`, or ''.
  function recall(count, last) {
    try {
      const kept = JSON.parse(store()?.getItem(KEY) || 'null');
      if (!kept || typeof kept.line !== 'string' || kept.line.length > LIMIT) return '';
      return kept.count === count && kept.last === last ? kept.line : '';
    } catch {
      return '';
    }
  }

  return { keep, recall };
}());
