// The page: a terminal that edits lines as the game's own terminal editor does, the game behind
// it a line at a time, and the controls above it. What the game prints is written to the
// terminal exactly; everything else on the screen is the editing of the line being typed.
'use strict';

(function () {
  // A key pressed within this long of the last one is still typing, not a choice of a button.
  const TYPING_PAUSE_MS = 500;
  const GAME_OVER = 'The game is over. New game starts another.';
  const RESTORED_ROWS = 1000;
  const decoder = new TextDecoder();
  const keeping = StarvelingKeeping;

  // The terminal's own Unicode 11 rules for how many columns a character takes: the provider the
  // terminal draws with is the one the cursor is placed by, so the two never disagree.
  const unicode = (function () {
    let provider = null;
    const catcher = { unicode: { register(found) { provider = found; } } };
    new Unicode11Addon.Unicode11Addon().activate(catcher);
    return provider;
  }());
  function charWidth(ch) {
    return unicode.wcwidth(ch.codePointAt(0));
  }

  // The editor's word, for Ctrl-W: letters, digits and these.
  function isWordChar(ch) {
    return /[\p{L}\p{N}]/u.test(ch) || '*?_-.[]~='.includes(ch);
  }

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
  const speech = StarvelingSpeech.create(document.getElementById('speech'));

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

  let game = null;
  // What one game has been: the lines played, whether its input was ended after them, and every
  // byte the game printed.
  let played = [];
  let endedInput = false;
  let printed = [];
  let over = false;
  // The status speaks of the game and of its keeping, each in its own words.
  let gameNews = '';
  let keepingNews = '';
  let unkept = false;  // lines played since the game was last kept
  let restoring = false;  // what is written waits for the end of the restoring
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
  // The line that was being typed when the page was last closed, which Up brings back first,
  // until a line is played.
  let recalled = null;
  let draftKept = '';

  function showStatus() {
    controls.status.textContent = [gameNews, keepingNews].filter((news) => news !== '').join(' ');
    frame.arrange();
  }
  function tell(news) {
    gameNews = news;
    showStatus();
  }

  // The game as its commands file has it, to keep and to link.
  function record() {
    return { commands: played.map((text) => text + '\n').join(''), ended: endedInput };
  }
  // Kept once a batch of keys or a replay is done, not after each of its lines.
  function keep() {
    if (!unkept) return;
    unkept = false;
    const refusal = keeping.keepGame(record());
    const news = refusal ? `This game will not be kept: ${refusal}` : '';
    if (news !== keepingNews) {
      keepingNews = news;
      showStatus();
    }
  }

  function write(text) { pending += text; }
  function flush() {
    if (restoring) return;
    if (pending) term.write(pending);
    pending = '';
  }
  function bell() { write('\x07'); }

  function showGame(bytes) {
    printed.push(bytes);
    const text = decoder.decode(bytes);
    speech.say(text);
    if (restoring) {
      pending += text;
    } else {
      flush();
      term.write(bytes);
    }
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
    write(prompt + line.join(''));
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
    recalled = null;
    unkept = true;
    if (gameNews !== '') tell('');
    keeping.forgetLinkInAddress();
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

  // The line being typed is kept with the game; while Up still offers the line from before the
  // page was closed, that one is.
  function keepDraft() {
    const draft = line.length ? line.join('') : recalled ? recalled.join('') : '';
    if (draft === draftKept) return;
    draftKept = draft;
    StarvelingDraft.keep(played, draft);
  }

  // A file of commands plays as if typed: each line appears on the line and is played; a last
  // line without its line feed is left on the line, unplayed, as the console leaves it. A CR
  // right before a line feed ends the line with it, as files from Windows have it. A line that
  // was half typed comes back after the file, behind what the file left on the line.
  function replay(text) {
    if (over) newGame();
    const typed = line;
    const typedCursor = cursor;
    const lines = text.split(/\r?\n/);
    const last = Array.from(lines.pop());
    for (const each of lines) {
      if (over) break;
      setLine(Array.from(each), Array.from(each).length);
      enter();
    }
    if (!over) setLine(last.concat(typed), last.length + typedCursor);
    flush();
    keep();
  }

  // A kept or linked game plays into a new one, and ends as it ended. The terminal is given
  // only its last rows, in one piece: a long game is back on the screen at once, and Save
  // transcript still has all of it.
  function restore(kept, news) {
    restoring = true;
    newGame();
    replay(kept.commands);
    if (kept.ended && !over) endInput();
    restoring = false;
    let cut = pending.length;
    for (let rows = 0; rows < RESTORED_ROWS && cut > 0; rows++)
      cut = pending.lastIndexOf('\n', cut - 1);
    if (cut > 0) pending = pending.slice(cut + 1);
    flush();
    keep();
    tell(over ? `${news} ${GAME_OVER}` : news);
  }

  // When a game ends the focus goes to New game; keys typed on in the same breath as the line
  // that ended it do not press it, so that it waits for a pause in the typing.
  let lastKeyAt = -Infinity;
  let newGameWaits = false;
  document.addEventListener('keydown', (event) => {
    if (event.timeStamp - lastKeyAt > TYPING_PAUSE_MS) newGameWaits = false;
    lastKeyAt = event.timeStamp;
    if (newGameWaits && event.target === controls.newGame) event.preventDefault();
  }, true);
  document.addEventListener('keyup', (event) => {
    if (newGameWaits && event.target === controls.newGame) event.preventDefault();
  }, true);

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
    played = [];
    endedInput = false;
    printed = [];
    over = false;
    unkept = true;
    recalled = null;
    speech.clear();
    tell('');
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

  controls.newGame.addEventListener('click', () => {
    keeping.forgetGame();
    keeping.forgetLinkInAddress();
    newGame();
    keep();
  });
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
  controls.screenReader.checked = StarvelingSpeech.keptChoice();
  StarvelingSpeech.terminalMode(term, controls.screenReader.checked);
  controls.screenReader.addEventListener('change', () => {
    StarvelingSpeech.terminalMode(term, controls.screenReader.checked);
    StarvelingSpeech.keepChoice(controls.screenReader.checked);
  });
  term.onData((data) => { if (game) key(data); });
  // The columns changed. The terminal rewraps every row but the cursor's line, whose rows stay
  // as they were drawn for the old width, the prompt as many rows above the cursor as before:
  // the line is drawn afresh from there for the new one.
  term.onResize(() => {
    if (!game || over) return;
    redraw();
    flush();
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

  controls.copyLink.addEventListener('click', async () => {
    const link = await keeping.linkTo(record());
    tell(await keeping.copy(link)
      ? 'Link copied: it plays this game afresh in any browser.'
      : 'The browser would not copy the link; it is in the address bar.');
    backToGame();
  });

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

  // The game kept from the last visit, if any, or a new one.
  function openKept(news = '') {
    const kept = keeping.keptGame();
    if (kept) {
      restore(kept, `${news} Game restored.`.trim());
      const draft = over ? '' : StarvelingDraft.recall(played);
      if (draft !== '') {
        recalled = Array.from(draft);
        draftKept = draft;
      }
    }
    else {
      newGame();
      keep();
      tell(news);
    }
  }
  // A game in the link is played afresh; a link that holds none says so, and the game goes on,
  // or when the page has just opened, the kept one comes back.
  async function openLink(opening) {
    const found = await keeping.linkedGame();
    keeping.forgetLinkInAddress();
    if (found.game) restore(found.game, 'The game from the link, played afresh.');
    else if (opening) openKept(found.refusal);
    else tell(found.refusal);
  }
  window.addEventListener('hashchange', () => { if (game && keeping.hasLink()) openLink(false); });
  // The terminal makes no sound; the bell shows as a flash of its frame.
  let bells = 0;
  term.onBell(() => {
    element.dataset.bells = String(++bells);
    element.classList.add('bell');
    setTimeout(() => element.classList.remove('bell'), 150);
  });

  term.focus();
  // The game's WebAssembly has been compiling since its script came, beside the terminal's.
  starvelingModule.then((module) => {
    game = StarvelingSession.wrap(module);
    if (keeping.hasLink()) openLink(true);
    else openKept();
  }, (error) => {
    controls.status.textContent = 'The game could not start: ' + error;
  });
}());
