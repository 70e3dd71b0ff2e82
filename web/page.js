// The page: a terminal that edits lines as the game's own terminal editor does, the game behind
// it a line at a time, and the controls beside it. What the game prints is written to the
// terminal exactly; everything else on the screen is the editing of the line being typed.
'use strict';

(function () {
  const COLUMNS = 100;
  const ROWS = 36;
  const decoder = new TextDecoder();

  // Columns a character takes, as a terminal counts them: marks none, East Asian wide two.
  function charWidth(ch) {
    const code = ch.codePointAt(0);
    if (/\p{M}|\p{Cf}/u.test(ch)) return 0;
    const wide = (code >= 0x1100 && code <= 0x115f) || (code >= 0x2e80 && code <= 0xa4cf) ||
      (code >= 0xac00 && code <= 0xd7a3) || (code >= 0xf900 && code <= 0xfaff) ||
      (code >= 0xfe30 && code <= 0xfe4f) || (code >= 0xff00 && code <= 0xff60) ||
      (code >= 0xffe0 && code <= 0xffe6) || (code >= 0x1f300 && code <= 0x1f64f) ||
      (code >= 0x1f900 && code <= 0x1f9ff) || (code >= 0x20000 && code <= 0x3fffd);
    return wide ? 2 : 1;
  }
  function widthOf(chars) {
    return chars.reduce((sum, ch) => sum + charWidth(ch), 0);
  }

  // The editor's word, for Ctrl-W: letters, digits and these.
  function isWordChar(ch) {
    return /[\p{L}\p{N}]/u.test(ch) || '*?_-.[]~='.includes(ch);
  }

  const element = document.getElementById('terminal');
  const term = new Terminal({
    cols: COLUMNS,
    rows: ROWS,
    convertEol: true,
    scrollback: 5000,
    fontFamily: 'DejaVu Sans Mono, Menlo, Consolas, monospace',
    fontSize: 15,
    theme: { background: '#000000', foreground: '#e8e2d4' },
  });
  term.open(element);
  // Shift+Tab is not the game's: it leaves the terminal for the controls before it.
  term.attachCustomKeyEventHandler((event) => !(event.key === 'Tab' && event.shiftKey));

  const controls = {
    newGame: document.getElementById('new-game'),
    saveCommands: document.getElementById('save-commands'),
    saveTranscript: document.getElementById('save-transcript'),
    replay: document.getElementById('replay'),
    replayFile: document.getElementById('replay-file'),
    screenReader: document.getElementById('screen-reader'),
    status: document.getElementById('status'),
  };

  let game = null;
  // What one game has been: the lines played and every byte the game printed.
  let played = [];
  let printed = [];
  let over = false;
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

  function write(text) { pending += text; }
  function flush() {
    if (pending) term.write(pending);
    pending = '';
  }
  function bell() { write('\x07'); }

  function showGame(bytes) {
    flush();
    printed.push(bytes);
    term.write(bytes);
    const text = decoder.decode(bytes);
    prompt = text.slice(text.lastIndexOf('\n') + 1);
    line = [];
    cursor = 0;
    cursorRow = 0;
    browsing = -1;
    if (game.over()) endGame();
  }

  // The cursor from where it is to the place of a character of the line.
  function moveTo(index) {
    const at = prompt.length + widthOf(line.slice(0, index));
    const row = Math.floor(at / term.cols);
    const column = at % term.cols;
    if (row < cursorRow) write(`\x1b[${cursorRow - row}A`);
    if (row > cursorRow) write(`\x1b[${row - cursorRow}B`);
    write(column > 0 ? `\r\x1b[${column}C` : '\r');
    cursorRow = row;
    cursor = index;
  }

  // The prompt and the line drawn afresh over the old ones, the cursor at its place.
  function redraw() {
    write(cursorRow > 0 ? `\x1b[${cursorRow}A\r` : '\r');
    write(prompt + line.join(''));
    const end = prompt.length + widthOf(line);
    // A line that fills its last row exactly leaves the cursor waiting at the right edge;
    // a blank and a step back put it where the next character would go.
    if (end % term.cols === 0) write(' \b');
    write('\x1b[J');
    cursorRow = Math.floor(end / term.cols);
    moveTo(cursor);
  }

  function setLine(chars, index) {
    line = chars;
    cursor = index;
    redraw();
  }

  function insert(text) {
    const chars = Array.from(text);
    const atEnd = cursor === line.length;
    line.splice(cursor, 0, ...chars);
    cursor += chars.length;
    const end = prompt.length + widthOf(line);
    if (atEnd && end % term.cols !== 0 && Math.floor(end / term.cols) === cursorRow) {
      write(text);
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
    const count = game.historyCount();
    if (step < 0) {
      if (count === 0 || browsing === 0) return bell();
      if (browsing < 0) typedBeforeBrowsing = line;
      browsing = browsing < 0 ? count - 1 : browsing - 1;
    } else {
      if (browsing < 0) return redraw();
      browsing = browsing + 1 < count ? browsing + 1 : -1;
    }
    const chars = browsing < 0 ? typedBeforeBrowsing : Array.from(game.historyLine(browsing));
    setLine(chars.slice(), chars.length);
  }

  // The game says what Tab does; the page draws it.
  function complete() {
    const answer = game.tab(line, cursor, term.cols);
    if (answer.insert !== '') insert(answer.insert);
    if (answer.listing !== '') {
      write('\n' + answer.listing);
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
    game.remember(text);
    played.push(text);
    game.play(text);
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
    write('^D\n');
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
  const ESCAPE = /^\x1b(?:\[[0-9;?]*[ -/]*[@-~]|O[@-~]|[^[O])?/;

  function deleteNext() {
    return cursor < line.length ? deleteRange(cursor, cursor + 1) : bell();
  }

  function key(data) {
    for (let i = 0; i < data.length && !over;) {
      if (data[i] === '\x1b') {
        const sequence = ESCAPE.exec(data.slice(i))[0];
        i += sequence.length;
        if (sequence === '\x1b[3~') deleteNext();
        else if (ESCAPE_KEYS[sequence]) CONTROL_KEYS[ESCAPE_KEYS[sequence]]();
        continue;
      }
      const ch = String.fromCodePoint(data.codePointAt(i));
      i += ch.length;
      if (CONTROL_KEYS[ch]) CONTROL_KEYS[ch]();
      else if (ch >= ' ') insert(ch);
    }
    flush();
  }

  // A file of commands plays as if typed: each line appears on the line and is played; a last
  // line without its line feed is left on the line, unplayed, as the console leaves it.
  function replay(text) {
    if (over) newGame();
    const lines = text.split('\n');
    const last = lines.pop();
    for (const each of lines) {
      if (over) break;
      setLine(Array.from(each), Array.from(each).length);
      enter();
    }
    if (!over && last !== '') setLine(Array.from(last), Array.from(last).length);
    flush();
  }

  function endGame() {
    over = true;
    // No cursor where nothing more can be typed.
    flush();
    term.write('\x1b[?25l');
    controls.status.textContent = 'The game is over. New game starts another.';
    controls.newGame.classList.add('offered');
  }

  function newGame() {
    term.reset();
    played = [];
    printed = [];
    over = false;
    controls.status.textContent = '';
    controls.newGame.classList.remove('offered');
    game.newGame();
    showGame(game.output());
    if (!over) term.focus();
  }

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

  controls.newGame.addEventListener('click', newGame);
  controls.saveCommands.addEventListener('click', () => {
    save('starveling-commands.txt', played.map((text) => text + '\n'));
    backToGame();
  });
  controls.saveTranscript.addEventListener('click', () => {
    save('starveling-transcript.txt', printed);
    backToGame();
  });
  controls.replay.addEventListener('click', () => controls.replayFile.click());
  controls.replayFile.addEventListener('change', async () => {
    const file = controls.replayFile.files[0];
    controls.replayFile.value = '';
    if (!file) return;
    replay(await file.text());
    backToGame();
  });
  controls.screenReader.addEventListener('change', () => {
    term.options.screenReaderMode = controls.screenReader.checked;
  });
  term.onData((data) => { if (game) key(data); });
  // The terminal makes no sound; the bell shows as a flash of its frame.
  let bells = 0;
  term.onBell(() => {
    element.dataset.bells = String(++bells);
    element.classList.add('bell');
    setTimeout(() => element.classList.remove('bell'), 150);
  });

  term.focus();
  createStarveling().then((module) => {
    game = StarvelingSession.wrap(module);
    newGame();
  }, (error) => {
    controls.status.textContent = 'The game could not start: ' + error;
  });
}());
