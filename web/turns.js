// A game from a link, watched turn by turn: a slider and keys step through its commands, and
// the terminal shows the screen as it stood after each: what the console prints for the
// commands up to it, each command behind its prompt as it was typed, as the page draws a game
// it restores. "Play from here" makes the game to that turn the player's own.
//
//   StarvelingTurns.create(options) -> { open, close, key, before, linkTurn }
//     options.bar: the element of the controls, with #turn-slider, #turn-back, #turn-on,
//       #turn-shown, #play-from-here and #turns-close inside.
//     options.term: the terminal the turns are drawn on.
//     options.playFrom(kept): the game of the turns up to the one shown ({ commands, ended }),
//       to be played as the player's own.
//     options.atEnd(): the screen is back at the last turn, the player's game as it stands; the
//       page draws its line being typed again.
//     options.spoken(text): what the game printed for the turn shown, for speech.
//     options.closed(): the controls are gone.
//     options.progress(): the page's progress with Stop (StarvelingProgress), shown while a turn
//       far from the last drawn takes a while to draw; Stop leaves the screen at that one.
//   open(kept, turn): the game ({ commands, ended }) is the one in play, replayed to its end;
//     the controls show its turns, at `turn` (its last when that is the count of its lines).
//   key(data): true when the keys were the turns' (a step, or anything while an earlier turn is
//     shown); false when they are the game's.
//   before(): an earlier turn than the last is on the screen.
//   linkTurn(): "&turn=N" for a link to the turn shown, or "".
'use strict';

const StarvelingTurns = (function () {
  // The screen of a turn holds this many of the rows before it, as a restored game does.
  const SHOWN_ROWS = 1000;
  // Every this many turns (further apart in a longer game, so that there are no more than
  // CHECKPOINTS), the viewer keeps a copy of its game and the end of its screen as they stood:
  // a step back plays on from the last of them before the turn, not from the start. The end of
  // a screen of longer lines than CHECKPOINT_TAIL characters holds is not kept; nor is that turn.
  const CHECKPOINT_EVERY = 2000;
  const CHECKPOINTS = 64;
  const CHECKPOINT_TAIL = 1 << 18;
  const decoder = new TextDecoder();

  // The end of the first `count` lines of `text` (each ended by a line feed), as an index.
  function endOfLines(text, count) {
    let at = 0;
    for (let line = 0; line < count; line++) {
      const end = text.indexOf('\n', at);
      if (end < 0) break;
      at = end + 1;
    }
    return at;
  }
  function countLines(text) {
    let count = 0;
    for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) count++;
    return count;
  }
  // The line of `text` that turn `turn` played (1 for the first), without its line feed.
  function lineOf(text, turn) {
    const start = endOfLines(text, turn - 1);
    const end = text.indexOf('\n', start);
    return text.slice(start, end < 0 ? text.length : end).replace(/\r$/, '');
  }

  function create(options) {
    const { bar, term } = options;
    const slider = bar.querySelector('#turn-slider');
    const back = bar.querySelector('#turn-back');
    const on = bar.querySelector('#turn-on');
    const shownLabel = bar.querySelector('#turn-shown');
    const playHere = bar.querySelector('#play-from-here');
    const closer = bar.querySelector('#turns-close');

    let watched = null;  // { commands, ended, total }
    let shown = 0;       // the turn on the screen, or wanted there while it is drawn
    let drawnTurn = 0;   // the turn on the screen
      // A game of its own that plays the turns: the turn it has reached, and the end of its
    // screen, the game's output with each line behind its prompt, as the terminal is to draw it.
    let viewer = null;
    let viewerAt = -1;
    let tail = '';
    let drawing = null;
    // The viewer's checkpoints, by turn, each { turn, index, tail }; and how far apart.
    let marks = [];
    let markEvery = CHECKPOINT_EVERY;

    function label() {
      const total = watched.total;
      const what = shown === 0 ? 'the start' : `\u201c${lineOf(watched.commands, shown)}\u201d`;
      shownLabel.textContent = `Turn ${shown} of ${total}: ${what}`;
      slider.value = String(shown);
      slider.setAttribute('aria-valuetext', `Turn ${shown} of ${total}`);
      back.disabled = shown === 0;
      on.disabled = shown === total;
    }

    function open(kept, turn) {
      stop();
      watched = { commands: kept.commands, ended: kept.ended, total: countLines(kept.commands) };
      viewerAt = -1;
      tail = '';
      viewer?.forgetCheckpoints();
      marks = [];
      markEvery = Math.max(CHECKPOINT_EVERY, Math.ceil(watched.total / CHECKPOINTS));
      slider.max = String(watched.total);
      bar.hidden = false;
      shown = watched.total;
      drawnTurn = shown;
      label();
      if (turn !== watched.total) show(turn);
    }

    function close() {
      if (!watched) return;
      stop();
      watched = null;
      bar.hidden = true;
      options.closed?.();
    }

    function stop() {
      if (drawing) {
        drawing.abort();
        options.progress?.().end();
      }
      drawing = null;
      term.element?.removeAttribute('aria-busy');
    }

    function keepTail(text) {
      tail += text;
      if (tail.length > 1 << 20) tail = StarvelingReplay.lastLines(tail, SHOWN_ROWS);
    }

    // A checkpoint at turn `turn`, which the viewer has just played, past the last one.
    function mark(turn) {
      const last = marks[marks.length - 1];
      if (turn % markEvery !== 0 || (last && last.turn >= turn) || marks.length >= CHECKPOINTS ||
        viewer.over()) return;
      const end = StarvelingReplay.lastLines(tail, SHOWN_ROWS);
      if (end.length > CHECKPOINT_TAIL || !viewer.keepCheckpoint()) return;
      // The glue numbers its checkpoints in the order kept, as they are here.
      marks.push({ turn, index: marks.length, tail: end });
    }

    // The viewer at turn `turn`: on from where it stands, or, when it is past it, from the last
    // checkpoint before it or the start. Resolves to false when stopped for a later step.
    async function reach(turn, signal, onProgress) {
      if (!viewer) viewer = StarvelingSession.wrap(await createStarveling());
      if (signal.aborted) return false;
      if (viewerAt < 0 || viewerAt > turn) {
        const back = marks.filter((each) => each.turn <= turn).pop();
        if (back && viewer.restoreCheckpoint(back.index)) {
          viewerAt = back.turn;
          tail = back.tail;
        } else {
          viewer.newGame();
          viewerAt = 0;
          tail = '';
          keepTail(StarvelingShown.output(decoder.decode(viewer.output())));
        }
      }
      const from = endOfLines(watched.commands, viewerAt);
      const upTo = endOfLines(watched.commands, turn);
      let last = '';
      let at = viewerAt;
      const result = await StarvelingReplay.play(viewer, watched.commands.slice(from, upTo), {
        signal,
        onSlice: (done) => onProgress(done / Math.max(upTo - from, 1)),
        onLine(line, output) {
          last = StarvelingShown.output(decoder.decode(output));
          keepTail(`${StarvelingShown.line(line)}\n${last}`);
          mark(++at);
        },
      });
      viewerAt += result.played;
      // The work a step took, for the tests to hold: the lines the viewer played for it.
      bar.dataset.linesPlayed = String(result.played);
      if (result.stopped || signal.aborted) return false;
      if (turn === watched.total && watched.ended && !viewer.over()) {
        viewer.endInput();
        last = StarvelingShown.output(decoder.decode(viewer.output()));
        keepTail(`^D\n${last}`);
        // Past its end the viewer is no turn's: the next step starts it afresh.
        viewerAt = Infinity;
      }
      if (last) options.spoken?.(last);
      return true;
    }

    async function show(turn) {
      if (!watched) return;
      shown = Math.max(0, Math.min(watched.total, turn));
      label();
      stop();
      const controller = new AbortController();
      drawing = controller;
      term.element?.setAttribute('aria-busy', 'true');
      const work = options.progress?.();
      const finish = () => {
        drawing = null;
        term.element?.removeAttribute('aria-busy');
        if (work && work.end()) term.focus();
      };
      // Stopped, the screen stays at the turn it shows.
      work?.start(`Drawing turn ${shown}`, () => {
        controller.abort();
        if (drawing !== controller) return;
        finish();
        shown = drawnTurn;
        label();
      });
      const reached = await reach(shown, controller.signal, (done) => work?.update(done));
      if (!reached || drawing !== controller) return;
      finish();
      drawnTurn = shown;
      term.reset();
      const done = shown === watched.total && !(watched.ended || viewer.over());
      // No cursor on a turn that is only to be watched; back at the last, the cursor again (the
      // terminal's reset leaves it as it was).
      term.write(StarvelingReplay.lastLines(tail, SHOWN_ROWS) + (done ? '\x1b[?25h' : '\x1b[?25l'));
      if (done) options.atEnd();
    }

    function playFrom() {
      if (!watched) return;
      const turn = shown;
      const kept = { commands: watched.commands.slice(0, endOfLines(watched.commands, turn)),
        ended: false };
      const total = watched.total;
      close();
      if (turn < total) options.playFrom(kept, turn);
      else term.focus();
    }

    slider.addEventListener('input', () => show(Number(slider.value)));
    back.addEventListener('click', () => show(shown - 1));
    on.addEventListener('click', () => show(shown + 1));
    playHere.addEventListener('click', playFrom);
    closer.addEventListener('click', async () => {
      if (shown !== watched?.total) await show(watched.total);
      close();
      term.focus();
    });

    // Keys on the terminal: PageUp and PageDown step at any turn; on an earlier turn than the
    // last, Left and Right step too, Home and End go to the first and the last, Enter plays from
    // it and Escape goes back to the last. Anything else there is not for the game.
    const STEPS = {
      '\x1b[5~': -1, '\x1b[6~': 1, '\x1b[D': -1, '\x1b[C': 1, '\x1b[A': -1, '\x1b[B': 1,
    };
    const FIRST = ['\x1b[H', '\x1bOH', '\x1b[1~', '\x1b[7~'];
    const LAST = ['\x1b[F', '\x1bOF', '\x1b[4~', '\x1b[8~', '\x1b'];
    function key(data) {
      if (!watched) return false;
      const early = shown < watched.total;
      if (data === '\x1b[5~' || data === '\x1b[6~' || (early && data in STEPS)) {
        show(shown + STEPS[data]);
        return true;
      }
      if (!early) return false;
      if (FIRST.includes(data)) show(0);
      else if (LAST.includes(data)) show(watched.total);
      else if (data === '\r') playFrom();
      return true;
    }

    return {
      open,
      close,
      key,
      before: () => Boolean(watched) && shown < watched.total,
      linkTurn: () => (watched && shown < watched.total ? `&turn=${shown}` : ''),
    };
  }

  return { create, countLines };
}());
