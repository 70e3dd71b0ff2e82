// The page's parts, made once: the terminal, its frame, the controls, the turns and the speech.
// Beside them the status line, which the game and its keeping speak in, and the bell's flash.
'use strict';

// The terminal's own Unicode 11 rules for how many columns a character takes: the provider the
// terminal draws with is the one the cursor is placed by, so the two never disagree.
const unicode = (function () {
  let provider = null;
  const catcher = { unicode: { register(found) { provider = found; } } };
  new Unicode11Addon.Unicode11Addon().activate(catcher);
  return provider;
}());

const element = document.getElementById('terminal');
const term = new Terminal({
  convertEol: true,
  scrollback: 5000,
  allowProposedApi: true,
  fontFamily: 'DejaVu Sans Mono, Menlo, Consolas, monospace',
  fontSize: 15,
});
term.unicode.register(unicode);
term.unicode.activeVersion = unicode.version;
term.open(element);
// Shift+Tab is not the game's: it leaves the terminal for the controls before it. Ctrl+V is
// the browser's paste, and Ctrl+C while text is selected its copy, as in a desktop's terminals;
// Ctrl+C with nothing selected drops the line.
term.attachCustomKeyEventHandler((event) => {
  if (event.key === 'Tab' && event.shiftKey) return false;
  if (!event.ctrlKey || event.altKey || event.metaKey || event.shiftKey) return true;
  const pressed = event.key.toLowerCase();
  return !(pressed === 'v' || (pressed === 'c' && term.hasSelection()));
});
const frame = StarvelingScreen.create(term, element);
StarvelingTouch.scrolling(term, element);
StarvelingTouch.fitting(frame.relayout);
const speech = StarvelingSpeech.create(document.getElementById('speech'),
  () => Boolean(running));
const turns = StarvelingTurns.create({
  bar: document.getElementById('turns'),
  term,
  playFrom: (kept, turn) => restore(kept, `Playing on from turn ${turn} of the game.`),
  // The screen at the last turn is the game's: its line being typed goes back on it.
  atEnd: () => {
    if (over) return;
    cursorRow = 0;
    redraw();
    flush();
  },
  spoken: (text) => speech.say(text),
  closed: () => frame.relayout(),
  progress: () => progress,
});

const controls = {
  newGame: document.getElementById('new-game'),
  copyLink: document.getElementById('copy-link'),
  fontSize: document.getElementById('font-size'),
  theme: document.getElementById('theme'),
  keys: document.getElementById('keys'),
  saveCommands: document.getElementById('save-commands'),
  saveTranscript: document.getElementById('save-transcript'),
  replay: document.getElementById('replay'),
  replayFile: document.getElementById('replay-file'),
  screenReader: document.getElementById('screen-reader'),
  status: document.getElementById('status'),
};

const progress = StarvelingProgress.create(element.parentElement);

function showStatus() {
  controls.status.textContent = [gameNews, keepingNews].filter((news) => news !== '').join(' ');
  frame.arrange();
}
function tell(news) {
  gameNews = news;
  showStatus();
}

// The terminal makes no sound; the bell shows as a flash of its frame.
let bells = 0;
term.onBell(() => {
  element.dataset.bells = String(++bells);
  element.classList.add('bell');
  setTimeout(() => element.classList.remove('bell'), 150);
});
