// The menu and its dialogs: New game, Copy link, Save, Replay, Saved games, size and theme.
// Also the screen reader's mode and the key row of phones, each a control above the terminal.
'use strict';

// A key pressed within this long of the last one is still typing, not a choice of a button.
const TYPING_PAUSE_MS = 500;

// When a game ends the focus goes to New game; keys typed on in the same breath as the line
// that ended it do not press it, so that it waits for a pause in the typing.
let lastKeyAt = -Infinity;
document.addEventListener('keydown', (event) => {
  if (event.timeStamp - lastKeyAt > TYPING_PAUSE_MS) newGameWaits = false;
  lastKeyAt = event.timeStamp;
  if (newGameWaits && event.target === controls.newGame) event.preventDefault();
}, true);
document.addEventListener('keyup', (event) => {
  if (newGameWaits && event.target === controls.newGame) event.preventDefault();
}, true);

function save(name, parts) {
  const url = URL.createObjectURL(new Blob(parts, { type: 'text/plain' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

function backToGame() {
  if (!over) term.focus();
}

controls.newGame.addEventListener('click', async () => {
  await stopReplay();
  // Where another tab keeps the game, it is that tab's to forget.
  if (!otherTab) keeping.forgetGame();
  keeping.forgetLinkInAddress();
  newGame();
  keep();
});
controls.saveCommands.addEventListener('click', () => {
  save('starveling-commands.txt', [commands]);
  backToGame();
});
// A transcript past its limit is made afresh, by the game played again on its own.
controls.saveTranscript.addEventListener('click', async () => {
  if (printed) {
    save('starveling-transcript.txt', [...printed, printing.subarray(0, printingSize)]);
    return backToGame();
  }
  const controller = new AbortController();
  progress.start('Writing the transcript', () => controller.abort());
  const made = await StarvelingReplay.transcript(record(), {
    signal: controller.signal,
    onSlice: (at) => progress.update(at / Math.max(commands.length, 1)),
  });
  if (progress.end()) backToGame();
  if (made.blob) save('starveling-transcript.txt', [made.blob]);
  else tell('The transcript was not written: stopped.');
});
controls.replay.addEventListener('click', () => controls.replayFile.click());
controls.replayFile.addEventListener('change', async () => {
  const file = controls.replayFile.files[0];
  controls.replayFile.value = '';
  if (!file) return;
  const read = await links.readCommandsFile(file);
  if (read.refusal) return tell(read.refusal);
  replay(read.text);
  backToGame();
});
controls.screenReader.checked = StarvelingSpeech.keptChoice();
StarvelingSpeech.terminalMode(term, controls.screenReader.checked);
controls.screenReader.addEventListener('change', () => {
  StarvelingSpeech.terminalMode(term, controls.screenReader.checked);
  StarvelingSpeech.keepChoice(controls.screenReader.checked);
});

// The keys a phone lacks, each as its key. A press keeps the focus, and with it the phone's
// keyboard, where it is.
const KEY_ROW = {
  tab: '\t', up: '\x1b[A', down: '\x1b[B', left: '\x1b[D', right: '\x1b[C', 'ctrl-c': '\x03',
  enter: '\r',
};
controls.keys.addEventListener('pointerdown', (event) => {
  if (event.target.closest('button')) event.preventDefault();
});
controls.keys.addEventListener('click', (event) => {
  const button = event.target.closest('button[data-key]');
  if (button && game) key(KEY_ROW[button.dataset.key]);
});
// A tap on the terminal gives it the focus, which brings up a phone's keyboard.
element.addEventListener('click', () => { if (!over) term.focus(); });

// A page opened from a file makes links to that file, which open on this computer alone.
controls.copyLink.addEventListener('click', async () => {
  const address = new URL(location.href);
  address.hash = await links.fragmentOf(record(), checksum) + turns.linkTurn();
  const local = address.protocol === 'file:';
  const where = local ? 'it opens this page\u2019s file, so it plays this game on this computer ' +
    'only; a link from the page on a web server plays anywhere.'
    : 'it plays this game afresh in any browser.';
  if (await keeping.copy(address.href)) {
    tell(`Link copied: ${where}`);
    backToGame();
  } else {
    tell('The browser would not copy the link: it is shown to be copied by hand.');
    savedGames.showLink(address.href, 'The browser would not put the link on the clipboard: it is ' +
      `selected here, to be copied by hand, and holds the game as it stands now; ${where}`);
  }
});

controls.savedGames = document.getElementById('saved-games');
const savedGames = StarvelingSaved.create({
  opener: controls.savedGames,
  entries: () => keeping.savedGames(),
  open: openSaved,
  forget: (index) => keeping.forgetSaved(index),
  closed: backToGame,
});
const SPOILT = 'the browser\u2019s storage changed it.';
// A saved game opened takes the place of the one played, which goes into the list.
async function openSaved(index) {
  const entry = keeping.savedGames()[index];
  if (!entry) return;
  const found = await links.readFragment(entry.fragment, checksum);
  if (!found.game) return tell(`This saved game is spoilt: ${SPOILT}`);
  await stopReplay();
  if (lineCount > 0 || endedInput) {
    const refusal = await putAside(record(), 'swapped', undefined, prompt);
    if (refusal) {
      return tell('The saved game was not opened, since the game you play could not be ' +
        `saved: ${refusal}`);
    }
    keeping.forgetSaved(index + 1);
  } else {
    keeping.forgetSaved(index);
  }
  savedGames.refresh();
  restore(found.game, 'The saved game, played afresh.');
}

// Size and theme, as the player last chose them.
const settings = keeping.keptSettings();
controls.fontSize.value = String(settings.fontSize);
controls.theme.value = settings.theme;
frame.setFontSize(settings.fontSize);
frame.setTheme(settings.theme);
function keepSettings() {
  keeping.keepSettings({
    fontSize: sizeChosen(), theme: controls.theme.value,
  });
}
function sizeChosen() {
  const value = controls.fontSize.value;
  return value === 'fit' ? value : Number(value);
}
controls.fontSize.addEventListener('change', () => {
  frame.setFontSize(sizeChosen());
  keepSettings();
});
controls.theme.addEventListener('change', () => {
  frame.setTheme(controls.theme.value);
  keepSettings();
});
