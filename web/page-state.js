// What the page holds of the game in play: the game, its record and transcript, the line typed.
// The page-*.js files are classic scripts in one scope; what more than one of them changes is here.
'use strict';

const GAME_OVER = 'The game is over. New game starts another.';
const RESTORED_ROWS = 1000;
const decoder = new TextDecoder();
const keeping = StarvelingKeeping;
const shown = StarvelingShown;
const links = StarvelingLinks;
// The transcript is held while it is this small; past it, Save transcript plays the game
// again for it, so that a game of a million looks costs no gigabytes.
const TRANSCRIPT_LIMIT = 32 << 20;
// It is held in pieces this large, not a piece for each line's few hundred bytes.
const TRANSCRIPT_PIECE = 1 << 20;

let game = null;
// What one game has been: the lines played, as its commands file has them, whether its input
// was ended after them, and every byte the game printed (null once past its limit), in full
// pieces and the one being filled.
let commands = '';
let lineCount = 0;
let endedInput = false;
let printed = [];
let printedSize = 0;
let printing = new Uint8Array(TRANSCRIPT_PIECE);
let printingSize = 0;
let over = false;
// The status speaks of the game and of its keeping, each in its own words.
let gameNews = '';
let keepingNews = '';
let unkept = false;  // lines played since the game was last kept
let otherTab = false;  // another tab keeps the game now
let keptPoint = null;  // this game's lines and prompt when it was last kept
// The line being typed, one string per character, and the editor's view of the screen.
let prompt = '';
let line = [];
let cursor = 0;
let cursorRow = 0;  // rows between the prompt's row and the cursor's
let pending = '';   // what the editor writes next, sent in one piece
// While browsing the game's history (which the game keeps): the place in it, and the line
// typed before browsing began.
let browsing = -1;
let typedBeforeBrowsing = [];
// The line that was being typed when the page was last closed, where keys typed during the
// restoring took the line: Up brings it back first, until a line is played.
let recalled = null;
let draftKept = '';

// One replay at a time; keys typed during it wait for its end, as a terminal's type-ahead.
let running = null;  // { controller, done }
let typeAhead = '';
// Keys typed in the same breath as the line that ended the game do not press New game.
let newGameWaits = false;

function transcribe(bytes) {
  if (!printed) return;
  printedSize += bytes.length;
  if (printedSize > TRANSCRIPT_LIMIT) {
    printed = null;
    printing = null;
    return;
  }
  if (printingSize + bytes.length > printing.length) {
    printed.push(printing.subarray(0, printingSize));
    printing = new Uint8Array(Math.max(TRANSCRIPT_PIECE, bytes.length));
    printingSize = 0;
  }
  printing.set(bytes, printingSize);
  printingSize += bytes.length;
}
