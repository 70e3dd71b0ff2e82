// Replay in slices: a game's commands played a few milliseconds at a time, so that however many
// there are, the browser draws, takes keys and can be told to stop between two slices.
//
//   StarvelingReplay.play(game, text, options) -> Promise<{ played, stopped, rest }>
//     Plays the lines of `text`, a commands file's text, into `game` (a StarvelingSession whose
//     game has started) as if each were typed: into the game's history, then played. A line
//     ends at "\n", a "\r" just before it going with it, as files from Windows have it; the last
//     part, without its "\n", is not played but handed back as `rest`. Stops after the line
//     that ends the game, or before the next line once `options.signal` (an AbortSignal) is
//     aborted (then `stopped` is true). `played` counts the lines played.
//       options.onLine(line, output): after each line, the line and what the game printed for
//         it, a view of the game's memory that holds only until the next line is played.
//       options.onSlice(done): after each slice but the last, `done` the characters of `text`
//         played so far; a promise it returns is waited for before the next slice.
//   StarvelingReplay.consoleOutput(text, count, options) -> Promise<{ output, played, stopped }>
//     What the console prints for the first `count` lines of `text` (all of them for Infinity),
//     from the greeting on, as one Uint8Array: played in a game of its own, options.game (a
//     StarvelingSession, started afresh) or a new instance of the game. Takes options.signal
//     and options.onSlice as play() does.
//   StarvelingReplay.transcript(game, options) -> Promise<{ blob, stopped }>
//     The whole transcript of a game ({ commands, ended }, as the page keeps one) as a Blob, in
//     a game of its own, however long: written out in pieces, never held whole. Null for blob
//     when stopped. Takes options.signal and options.onSlice as play() does.
//   StarvelingReplay.lastLines(text, count): the end of `text` from the start of its
//     `count`-th last line on; its lines as they would stand in a terminal's last `count` rows.
'use strict';

const StarvelingReplay = (function () {
  // A slice is short enough that a key or a frame waits no longer than this for it.
  const SLICE_MS = 12;
  // The clock is read once in this many lines.
  const LINES_PER_LOOK = 16;

  // A message to this page: the tasks waiting before it (keys, frames, the browser's own) run
  // first, and it does not wait for the timers' least delay as setTimeout does. (scheduler.yield
  // would put the replay ahead of those tasks, which is what the pause is for.)
  const pause = (function () {
    const channel = new MessageChannel();
    const waiting = [];
    channel.port1.onmessage = () => waiting.shift()();
    return () => new Promise((resolve) => {
      waiting.push(resolve);
      channel.port2.postMessage(0);
    });
  }());

  async function play(game, text, options = {}) {
    const { onLine, onSlice, signal } = options;
    let at = 0;
    let played = 0;
    for (;;) {
      const sliceEnd = performance.now() + SLICE_MS;
      for (let look = 0; ; look++) {
        if (game.over() || signal?.aborted)
          return { played, stopped: !game.over() && Boolean(signal?.aborted), rest: '' };
        const end = text.indexOf('\n', at);
        if (end < 0) return { played, stopped: false, rest: text.slice(at) };
        const line = text.slice(at, end > at && text.charCodeAt(end - 1) === 13 ? end - 1 : end);
        at = end + 1;
        game.enter(line);
        played++;
        if (onLine) onLine(line, game.outputView());
        if (look % LINES_PER_LOOK === LINES_PER_LOOK - 1 && performance.now() >= sliceEnd) break;
      }
      if (onSlice) await onSlice(at);
      await pause();
    }
  }

  async function consoleOutput(text, count, options = {}) {
    const game = options.game || StarvelingSession.wrap(await createStarveling());
    game.newGame();
    const parts = [game.output()];
    let size = parts[0].length;
    let lines = 0;
    let cut = text.length;
    if (count !== Infinity) {
      for (cut = 0; lines < count; lines++) {
        const end = text.indexOf('\n', cut);
        if (end < 0) break;
        cut = end + 1;
      }
    }
    const result = await play(game, text.slice(0, cut), {
      signal: options.signal,
      onSlice: options.onSlice,
      onLine(line, output) {
        parts.push(output.slice());
        size += output.length;
      },
    });
    const output = new Uint8Array(size);
    let at = 0;
    for (const part of parts) {
      output.set(part, at);
      at += part.length;
    }
    return { output, played: result.played, stopped: result.stopped };
  }

  const TRANSCRIPT_PIECE = 4 << 20;

  async function transcript(kept, options = {}) {
    const game = StarvelingSession.wrap(await createStarveling());
    const pieces = [];
    let piece = new Uint8Array(TRANSCRIPT_PIECE);
    let size = 0;
    const take = (bytes) => {
      if (size + bytes.length > piece.length) {
        pieces.push(new Blob([piece.subarray(0, size)]));
        piece = new Uint8Array(Math.max(TRANSCRIPT_PIECE, bytes.length));
        size = 0;
      }
      piece.set(bytes, size);
      size += bytes.length;
    };
    game.newGame();
    take(game.outputView());
    const result = await play(game, kept.commands, {
      signal: options.signal,
      onSlice: options.onSlice,
      onLine: (line, output) => take(output),
    });
    if (result.stopped) return { blob: null, stopped: true };
    if (kept.ended && !game.over()) {
      game.endInput();
      take(game.outputView());
    }
    pieces.push(new Blob([piece.subarray(0, size)]));
    return { blob: new Blob(pieces, { type: 'text/plain' }), stopped: false };
  }

  function lastLines(text, count) {
    let cut = text.length;
    for (let lines = 0; lines < count && cut > 0; lines++) cut = text.lastIndexOf('\n', cut - 1);
    return cut > 0 ? text.slice(cut + 1) : text;
  }

  return { play, consoleOutput, transcript, lastLines };
}());
