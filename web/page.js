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
  const shown = StarvelingShown;
  const links = StarvelingLinks;
  // The transcript is held while it is this small; past it, Save transcript plays the game
  // again for it, so that a game of a million looks costs no gigabytes.
  const TRANSCRIPT_LIMIT = 32 << 20;
  // It is held in pieces this large, not a piece for each line's few hundred bytes.
  const TRANSCRIPT_PIECE = 1 << 20;

  // The terminal's own Unicode 11 rules for how many columns a character takes: the provider the
  // terminal draws with is the one the cursor is placed by, so the two never disagree.
  const unicode = (function () {
    let provider = null;
    const catcher = { unicode: { register(found) { provider = found; } } };
    new Unicode11Addon.Unicode11Addon().activate(catcher);
    return provider;
  }());
  // A control character in the line is drawn in its caret form, as wide as that.
  function charWidth(ch) {
    const control = shown.controlWidth(ch);
    return control >= 0 ? control : unicode.wcwidth(ch.codePointAt(0));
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
  let otherTab = false;
  let keptPoint = null;  // this game's lines and prompt when it was last kept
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

  function write(text) { pending += text; }
  function flush() {
    if (running) return;
    if (pending) term.write(pending);
    pending = '';
  }
  function bell() { write('\x07'); }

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

  // One replay at a time; keys typed during it wait for its end, as a terminal's type-ahead.
  let running = null;  // { controller, done }
  let typeAhead = '';
  const progress = StarvelingProgress.create(element.parentElement);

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
  term.onData((data) => { if (game) key(data); });
  // The columns changed. The terminal rewraps every row but the cursor's line, whose rows stay
  // as they were drawn for the old width, the prompt as many rows above the cursor as before:
  // the line is drawn afresh from there for the new one.
  term.onResize(() => {
    if (!game || over || turns.before()) return;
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
    if (location.hash.length > 1) openLink(true);
    else openKept();
  }, (error) => {
    controls.status.textContent = 'The game could not start: ' + error;
  });
}());
