// Keeping the game in play: in the browser's storage, packed, or among the saved games.
// A batch of keys or a replay is kept at its end, and the line being typed is kept with it.
'use strict';

// The game as its commands file has it, to keep and to link.
function record() {
  return { commands, ended: endedInput };
}
// Kept once a batch of keys or a replay is done, not after each of its lines. Once another tab
// keeps a game in this one's place, this tab's game is kept among the saved games instead,
// and the status says so.
function keep() {
  if (!unkept) return;
  unkept = false;
  if (otherTab) return keepAside();
  const refusal = keeping.keepGame(record());
  if (refusal === keeping.FULL) return keepPacked();
  keptAs(refusal);
}
function keptAs(refusal) {
  if (!refusal) keptPoint = { lines: lineCount, prompt: prompt.trim() };
  const news = refusal ? `This game will not be kept: ${refusal}${keptNews()}` : '';
  if (news !== keepingNews) {
    keepingNews = news;
    showStatus();
  }
}
// A game too large for the storage as it is may fit packed as a link packs it: a million
// looks are some kilobytes.
function keepPacked() {
  const kept = record();
  const point = { lines: lineCount, prompt: prompt.trim() };
  aside = aside.then(() => links.fragmentOf(kept, checksum)).then((fragment) => {
    // A newer line has been kept meanwhile, or is on its way.
    if (lineCount !== point.lines || unkept) return;
    keptAs(keeping.keepGame({ fragment }));
  });
}
// Which point of this game a reload would bring back, where the newest could not be kept.
function keptNews() {
  if (!keptPoint) return ' A reload brings back what was kept before this game.';
  const behind = lineCount - keptPoint.lines;
  const ago = behind === 1 ? '1 line' : `${behind} lines`;
  const at = keptPoint.prompt ? `, ${keptPoint.prompt}` : '';
  return ` A reload brings back this game as it stood ${ago} ago, at line ${keptPoint.lines}${at}.`;
}
let aside = Promise.resolve();
function keepAside() {
  const kept = record();
  const last = prompt;
  aside = aside.then(() => putAside(kept, 'tab', keeping.TAB, last)).then((refusal) => {
    keepingNews = refusal ? `This game will not be kept: ${refusal}` : OTHER_TAB;
    showStatus();
  });
}
const OTHER_TAB = 'Another tab has played this game on and keeps it now; what is played here ' +
  'is kept under Saved games.';
keeping.watchOtherTabs(() => {
  if (!game || otherTab) return;
  otherTab = true;
  keepingNews = OTHER_TAB;
  showStatus();
});

// The game's own checksum, for the links and the saved games.
const checksum = (parts) => {
  let size = 0;
  for (const part of parts) size += part.length;
  const whole = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    whole.set(part, at);
    at += part.length;
  }
  return game.checksum(whole);
};
const counted = (number) => number.toLocaleString('en');
function countLines(text) {
  let count = 0;
  for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) count++;
  return count;
}
// Puts a game among the saved games, as the page plays it or as it is kept packed; resolves
// to '' or why it could not be.
async function putAside(kept, why, id, last = '') {
  if (kept.fragment) {
    const found = await links.readFragment(kept.fragment, checksum);
    if (!found.game) return 'the kept game is spoilt.';
    kept = found.game;
  }
  const fragment = await links.fragmentOf(kept, checksum);
  const put = keeping.putAside({
    fragment, lines: countLines(kept.commands), last: last.trim(), why, at: Date.now(), id,
  });
  savedGames.refresh();
  if (put.dropped) {
    keepingNews = 'The oldest saved game made room in the list.';
    showStatus();
  }
  return put.refusal || '';
}

// The line being typed is kept with the game; while Up still offers the line from before the
// page was closed, that one is.
function lastPlayed() {
  const end = commands.length - 1;
  return end < 0 ? '' : commands.slice(commands.lastIndexOf('\n', end - 1) + 1, end);
}
function keepDraft() {
  const draft = line.length ? line.join('') : recalled ? recalled.join('') : '';
  if (draft === draftKept) return;
  draftKept = draft;
  StarvelingDraft.keep(lineCount, lastPlayed(), draft);
}

// The line that was being typed in the kept game goes back on the line, the cursor at its
// end. Keys typed on during the restoring were typed on a line that looked empty: they are
// not put behind it, and Up offers it instead.
function putDraftBack() {
  const draft = StarvelingDraft.recall(lineCount, lastPlayed());
  if (draft === '') return;
  draftKept = draft;
  if (typeAhead) {
    recalled = Array.from(draft);
    return;
  }
  setLine(Array.from(draft), draft.length);
  speech.say(shown.line(draft));
}
