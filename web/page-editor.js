// The terminal's line editing and keys, as the game's own terminal editor edits and draws a line.
// What the game prints is written to the terminal exactly, and the history and Tab are the game's.
'use strict';

// A control character in the line is drawn in its caret form, as wide as that.
function charWidth(ch) {
  const control = shown.controlWidth(ch);
  return control >= 0 ? control : unicode.wcwidth(ch.codePointAt(0));
}

// The editor's word, for Ctrl-W: letters, digits and these.
function isWordChar(ch) {
  return /[\p{L}\p{N}]/u.test(ch) || '*?_-.[]~='.includes(ch);
}

function write(text) { pending += text; }
function flush() {
  if (running) return;
  if (pending) term.write(pending);
  pending = '';
}
function bell() { write('\x07'); }

function showGame(bytes) {
  transcribe(bytes);
  const text = shown.output(decoder.decode(bytes));
  speech.say(text);
  pending += text;
  flush();
  prompt = text.slice(text.lastIndexOf('\n') + 1);
  line = [];
  cursor = 0;
  cursorRow = 0;
  browsing = -1;
  if (game.over()) endGame();
}

// Where the prompt and the first `count` characters of the line end, as the terminal wraps
// them: rows below the prompt's row, and the column, which is the terminal's width when the
// last row is full. A wide character that does not fit at the end of a row starts the next.
function advance(count) {
  let row = 0;
  let column = 0;
  const step = (ch) => {
    const width = charWidth(ch);
    if (width > 0 && column + width > term.cols) {
      row++;
      column = 0;
    }
    column += width;
  };
  for (const ch of prompt) step(ch);
  for (let i = 0; i < count; i++) step(line[i]);
  return { row, column };
}

// The cell the cursor stands on before the character at `index`: past a full row, or before a
// wide character that goes to the next row, it is the start of the next row.
function place(index) {
  const at = advance(index);
  const next = index < line.length ? Math.max(charWidth(line[index]), 1) : 1;
  return at.column + next > term.cols ? { row: at.row + 1, column: 0 } : at;
}

// The cursor from where it is to the place of a character of the line.
function moveTo(index) {
  const { row, column } = place(index);
  if (row < cursorRow) write(`\x1b[${cursorRow - row}A`);
  if (row > cursorRow) write(`\x1b[${row - cursorRow}B`);
  write(column > 0 ? `\r\x1b[${column}C` : '\r');
  cursorRow = row;
  cursor = index;
}

// The prompt and the line drawn afresh over the old ones, the cursor at its place.
function redraw() {
  write(cursorRow > 0 ? `\x1b[${cursorRow}A\r` : '\r');
  write(prompt + shown.line(line.join('')));
  const end = advance(line.length);
  // A line that fills its last row exactly leaves the cursor waiting at the right edge;
  // a blank and a step back put it where the next character would go.
  if (end.column === term.cols) write(' \b');
  write('\x1b[J');
  cursorRow = place(line.length).row;
  moveTo(cursor);
}

function setLine(chars, index) {
  line = chars;
  cursor = index;
  redraw();
}

// Text at the cursor, in one piece however long: a paste costs its length, not its square.
function insert(text) {
  const chars = Array.from(text);
  const atEnd = cursor === line.length;
  line = line.slice(0, cursor).concat(chars, line.slice(cursor));
  cursor += chars.length;
  const end = advance(line.length);
  if (atEnd && end.column < term.cols && end.row === cursorRow) {
    write(shown.line(text));
  } else {
    redraw();
  }
}

function deleteRange(from, to) {
  line.splice(from, to - from);
  cursor = from;
  redraw();
}

function previousWordStart() {
  let at = cursor - 1;
  while (at >= 0 && !isWordChar(line[at])) at--;
  while (at >= 0 && isWordChar(line[at])) at--;
  return Math.max(at + 1, 0);
}

function browse(step) {
  const count = game.historyCount() + (recalled ? 1 : 0);
  if (step < 0) {
    if (count === 0 || browsing === 0) return bell();
    if (browsing < 0) typedBeforeBrowsing = line;
    browsing = browsing < 0 ? count - 1 : browsing - 1;
  } else {
    if (browsing < 0) return redraw();
    browsing = browsing + 1 < count ? browsing + 1 : -1;
  }
  const chars = browsing < 0 ? typedBeforeBrowsing
    : recalled && browsing === count - 1 ? recalled : Array.from(game.historyLine(browsing));
  setLine(chars.slice(), chars.length);
  // A screen reader hears the line brought back, which it cannot read off the terminal.
  speech.say(shown.line(chars.join('')));
}

// The game says what Tab does; the page draws it, and speech says the line it completed and
// the names it lists.
function complete() {
  const answer = game.tab(line, cursor, term.cols);
  if (answer.insert !== '') {
    insert(answer.insert);
    speech.say(shown.line(line.join('')));
  }
  if (answer.listing !== '') {
    speech.say(answer.listing);
    write('\n' + shown.output(answer.listing));
    cursorRow = 0;
    redraw();
  }
  if (answer.bell) bell();
}

function dropLine() {
  moveTo(line.length);
  write('^C\n' + prompt);
  line = [];
  cursor = 0;
  cursorRow = 0;
  browsing = -1;
  game.forgetTab();
}

function enter() {
  const text = line.join('');
  moveTo(line.length);
  write('\n');
  commands += text + '\n';
  lineCount++;
  recalled = null;
  turns.close();
  unkept = true;
  if (gameNews !== '') tell('');
  keeping.forgetLinkInAddress();
  game.enter(text);
  showGame(game.output());
}

// Ctrl-D ends the input on an empty line only; elsewhere it deletes under the cursor, and at
// the end of a line rings twice, as the terminal's editor does.
function endOfInput() {
  if (line.length > 0) {
    if (cursor < line.length) return deleteRange(cursor, cursor + 1);
    bell();
    return bell();
  }
  endInput();
}

function endInput() {
  write('^D\n');
  endedInput = true;
  unkept = true;
  game.endInput();
  showGame(game.output());
}

const CONTROL_KEYS = {
  '\r': enter,
  '\n': enter,
  '\t': complete,
  '\x7f': () => (cursor > 0 ? deleteRange(cursor - 1, cursor) : bell()),
  '\x08': () => CONTROL_KEYS['\x7f'](),
  '\x01': () => moveTo(0),
  '\x05': () => moveTo(line.length),
  '\x02': () => (cursor > 0 ? moveTo(cursor - 1) : bell()),
  '\x06': () => (cursor < line.length ? moveTo(cursor + 1) : bell()),
  '\x0b': () => deleteRange(cursor, line.length),
  '\x15': () => setLine([], 0),
  '\x17': () => (cursor > 0 ? deleteRange(previousWordStart(), cursor) : bell()),
  '\x10': () => browse(-1),
  '\x0e': () => browse(1),
  '\x03': dropLine,
  '\x04': endOfInput,
};
const ESCAPE_KEYS = {
  '\x1b[A': '\x10', '\x1b[B': '\x0e', '\x1b[C': '\x06', '\x1b[D': '\x02',
  '\x1b[H': '\x01', '\x1bOH': '\x01', '\x1b[1~': '\x01', '\x1b[7~': '\x01',
  '\x1b[F': '\x05', '\x1bOF': '\x05', '\x1b[4~': '\x05', '\x1b[8~': '\x05',
};
const ESCAPE = /\x1b(?:\[[0-9;?]*[ -/]*[@-~]|O[@-~]|[^[O])?/y;
const PRINTABLE = /[^\x00-\x1f\x7f]+/y;

function deleteNext() {
  return cursor < line.length ? deleteRange(cursor, cursor + 1) : bell();
}

function key(data) {
  if (running) {
    typeAhead += data;
    return;
  }
  if (turns.key(data)) return;
  for (let i = 0; i < data.length && !over;) {
    if (data[i] === '\x1b') {
      ESCAPE.lastIndex = i;
      const sequence = ESCAPE.exec(data)[0];
      i += sequence.length;
      if (sequence === '\x1b[3~') deleteNext();
      else if (ESCAPE_KEYS[sequence]) CONTROL_KEYS[ESCAPE_KEYS[sequence]]();
      continue;
    }
    PRINTABLE.lastIndex = i;
    const text = PRINTABLE.exec(data);
    if (text) {
      insert(text[0]);
      i += text[0].length;
      continue;
    }
    if (CONTROL_KEYS[data[i]]) CONTROL_KEYS[data[i]]();
    i++;
  }
  flush();
  keep();
  keepDraft();
}

term.onData((data) => { if (game) key(data); });
// The columns changed. The terminal rewraps every row but the cursor's line, whose rows stay
// as they were drawn for the old width, the prompt as many rows above the cursor as before:
// the line is drawn afresh from there for the new one.
term.onResize(() => {
  if (!game || over || turns.before()) return;
  redraw();
  flush();
});
