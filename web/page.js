// The page: a terminal that edits lines as the game's own terminal editor does, the game behind
// it a line at a time, and the controls above it. What the game prints is written to the
// terminal exactly; everything else on the screen is the editing of the line being typed.
// Its parts are the page-*.js files loaded before it; here a game begins and ends, and the
// page starts once the game's WebAssembly is ready.
'use strict';

function endGame() {
  over = true;
  // No cursor where nothing more can be typed.
  write('\x1b[?25l');
  flush();
  tell(GAME_OVER);
  controls.newGame.classList.add('offered');
  newGameWaits = true;
  controls.newGame.focus();
}

function newGame() {
  term.reset();
  commands = '';
  lineCount = 0;
  endedInput = false;
  printed = [];
  printedSize = 0;
  printing = new Uint8Array(TRANSCRIPT_PIECE);
  printingSize = 0;
  keptPoint = null;
  over = false;
  unkept = true;
  recalled = null;
  speech.clear();
  turns.close();
  tell('');
  controls.newGame.classList.remove('offered');
  game.newGame();
  // The terminal's reset keeps a cursor hidden at the end of the game before, or of a turn
  // watched: a new game shows it again.
  write('\x1b[?25h');
  showGame(game.output());
  if (!over) term.focus();
}

term.focus();
// The game's WebAssembly has been compiling since its script came, beside the terminal's.
starvelingModule.then((module) => {
  game = StarvelingSession.wrap(module);
  if (location.hash.length > 1) openLink(true);
  else openKept();
}, (error) => {
  controls.status.textContent = 'The game could not start: ' + error;
});
