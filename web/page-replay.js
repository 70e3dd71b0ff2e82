// Replaying and restoring: a file's, a kept or a link's commands played a slice at a time.
// Also what the page opens to: the game in a link, or else the one kept from the last visit.
'use strict';

// Stops the replay running, if any, and waits for it to have stopped.
async function stopReplay() {
  if (!running) return;
  running.controller.abort();
  await running.done;
}

// A line replayed: into the game's record and transcript, and drawn behind its prompt as the
// editor draws a line typed, then the game's reply. A line that ends at the terminal's right
// edge leaves the cursor below it, as the editor's redraw does.
function echoLine(text, output) {
  sliceLines.push(text);
  lineCount++;
  transcribe(output);
  let drawn = shown.line(text);
  if ((prompt.length + text.length) * 4 >= term.cols) {
    line = Array.from(text);
    if (advance(line.length).column === term.cols) drawn += ' \b';
  }
  const reply = shown.output(decoder.decode(output));
  speech.say(reply);
  pending += drawn + '\n' + reply;
  prompt = reply.slice(reply.lastIndexOf('\n') + 1);
  line = [];
  // Lines of long replies fill a slice's few milliseconds with megabytes; the terminal keeps
  // the last of them only, so that is all that is held.
  if (pending.length > PENDING_LIMIT) trimPending();
}
const PENDING_LIMIT = 1 << 23;
let trimPending = null;

// The lines a slice replayed go into the commands in one piece: a string added to for each
// of a million lines would be a million small strings.
let sliceLines = [];
function recordSlice() {
  if (sliceLines.length > 0) commands += sliceLines.join('\n') + '\n';
  sliceLines = [];
}

// The lines of a commands file's text played as if typed, a slice at a time, the progress
// shown and Stop offered when it takes a while. The terminal is given only what it can hold:
// each slice's rows as they come until they pass that many, then, at the end, the last rows
// alone, on a terminal cleared for them. Resolves as StarvelingReplay.play does.
function playLines(text, what) {
  const controller = new AbortController();
  // Its last rows, and no more characters than such rows hold: a line of megabytes is one
  // line, but thousands of rows.
  const tailOf = (written) => {
    const rows = Math.max(RESTORED_ROWS, term.rows);
    const tail = StarvelingReplay.lastLines(written, rows);
    const room = rows * Math.max(term.cols, 1) * 2;
    return tail.length > room ? tail.slice(tail.length - room) : tail;
  };
  let cut = false;
  let rowsWritten = 0;
  let recent = '';  // the last rows of all that the replay has drawn
  // What was drawn since the last time, taken from what is to be written.
  const drawn = () => {
    const chunk = pending;
    pending = '';
    recent = tailOf(recent + chunk);
    rowsWritten += countLines(chunk);
    if (rowsWritten > RESTORED_ROWS) cut = true;
    return chunk;
  };
  trimPending = () => {
    pending = tailOf(pending);
    cut = true;
  };
  setLine([], 0);
  cursorRow = 0;
  unkept = true;
  progress.start(what, () => controller.abort());
  element.setAttribute('aria-busy', 'true');
  const done = StarvelingReplay.play(game, text, {
    signal: controller.signal,
    onLine: echoLine,
    onSlice(at) {
      recordSlice();
      progress.update(at / text.length);
      const chunk = drawn();
      return cut ? null : new Promise((resolve) => term.write(chunk, resolve));
    },
  }).then((result) => {
    recordSlice();
    running = null;
    element.removeAttribute('aria-busy');
    if (progress.end()) term.focus();
    const chunk = drawn();
    if (cut) term.reset();
    pending = cut ? recent : chunk;
    cursor = 0;
    cursorRow = 0;
    browsing = -1;
    flush();
    if (game.over()) endGame();
    return result;
  });
  running = { controller, done };
  return done;
}

// Keys typed while a replay ran, played now that it has ended.
function afterReplay() {
  const typed = typeAhead;
  typeAhead = '';
  if (typed) key(typed);
}

// A file of commands plays as if typed: each line appears behind its prompt and is played; a
// last line without its line feed is left on the line, unplayed, as the console leaves it. A
// CR right before a line feed ends the line with it, as files from Windows have it. A line
// that was half typed comes back after the file, behind what the file left on the line.
async function replay(text) {
  await stopReplay();
  turns.close();
  if (over) newGame();
  if (gameNews !== '') tell('');
  const typed = line;
  const typedCursor = cursor;
  const result = await playLines(text, 'Replaying the file');
  const last = Array.from(result.rest);
  if (!over) setLine(last.concat(typed), last.length + typedCursor);
  flush();
  keep();
  keepDraft();
  if (result.stopped) tell(`Replay stopped after ${counted(result.played)} lines of the file.`);
  afterReplay();
}

// A kept or linked game plays into a new one, and ends as it ended; Save transcript has all
// of it. Resolves to what play() gave back. Stopped, the game is the one played so far.
// The game as kept is not kept again, so that another tab is not told of it.
async function restore(kept, news, asKept = false) {
  await stopReplay();
  newGame();
  const result = await playLines(kept.commands, 'Restoring the game');
  if (result.stopped) {
    const refusal = await putAside(kept, 'stopped');
    const played = `Stopped after ${counted(result.played)}`;
    tell(refusal ? `${played} lines; the whole game could not be saved: ${refusal}`
      : `${played} of its ${counted(countLines(kept.commands))} lines, which play on from ` +
        'here; the whole game is under Saved games.');
  } else {
    if (kept.ended && !over) endInput();
    const last = Array.from(result.rest);
    if (!over && last.length > 0) setLine(last, last.length);
    if (asKept) {
      unkept = false;
      keptPoint = { lines: lineCount, prompt: prompt.trim() };
      if (!over && last.length === 0) putDraftBack();
    }
  }
  flush();
  keep();
  if (!result.stopped) tell(over ? `${news} ${GAME_OVER}` : news);
  afterReplay();
  return result;
}

// The game kept from the last visit, if any, or a new one.
async function openKept(news = '') {
  let kept = keeping.keptGame();
  if (kept && kept.fragment) {
    const found = await links.readFragment(kept.fragment, checksum);
    if (!found.game) news = `${news} The kept game is spoilt: ${SPOILT}`.trim();
    kept = found.game;
  }
  if (kept) restore(kept, `${news} Game restored.`.trim(), true);
  else {
    newGame();
    keep();
    tell(news);
  }
}
// A game in the link is played afresh; a link that holds none says so, and the game goes on,
// or when the page has just opened, the kept one comes back.
// The game it replaces, kept or in play, goes among the saved games first; where it cannot,
// the link is not opened. A link of an empty game changes nothing.
async function openLink(opening) {
  const found = await links.readFragment(location.hash.slice(1), checksum);
  keeping.forgetLinkInAddress();
  const linked = found.game;
  let news = found.refusal || '';
  if (linked && linked.commands === '' && !linked.ended) {
    news = 'This link holds an empty game; nothing changes.';
  }
  else if (linked) {
    const mine = opening ? keeping.keptGame() : (lineCount > 0 || endedInput ? record() : null);
    news = 'The game from the link, played afresh.';
    if (mine && (mine.commands !== linked.commands || mine.ended !== linked.ended)) {
      const refusal = await putAside(mine, 'link', undefined, opening ? '' : prompt);
      if (refusal) news = `The game from the link was not opened, so that yours is kept: ${refusal}`;
      else news += ' The game you had is under Saved games.';
    }
    if (!news.startsWith('The game from the link was not'))
      return watch(linked, found.parameters, news);
  }
  if (opening) openKept(news);
  else if (news) tell(news);
}
// A game from a link is played to its end and its turns offered, at the link's turn if it
// names one the game has.
async function watch(linked, parameters, news) {
  const total = StarvelingTurns.countLines(linked.commands);
  const asked = parameters?.get('turn');
  let turn = total;
  if (asked !== null && asked !== undefined) {
    if (/^\d{1,9}$/.test(asked) && Number(asked) <= total) turn = Number(asked);
    else news += ` The link\u2019s turn is none of the game\u2019s ${total}; it is shown to ` +
      'its end.';
  }
  const result = await restore(linked, news);
  if (!result.stopped) turns.open(linked, turn);
  return result;
}
window.addEventListener('hashchange', () => {
  if (game && location.hash.length > 1) openLink(false);
});
