// A game from a link watched turn by turn: at each turn the terminal shows what the console
// program prints for the commands up to it, as the native game prints it through a pipe, each
// command behind the prompt it was typed at, as at a terminal; the link's turn, the keys and
// the slider step; Play from here makes that game the player's own.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const path = require('node:path');
const { test, before, after } = require('node:test');
const {
  startBrowser, openGame, screenRows, waitForScreen, waitForLastRow, download, typeLine,
  cursorShown, isOver, gameFile, scriptLines,
} = require('./browser.js');
const { playFragment } = require('./made-links.js');

const NATIVE = process.env.STARVELING_NATIVE_GAME;
const SCREENS = process.env.STARVELING_SCREENS;
if (!NATIVE) throw new Error('run through ctest: STARVELING_NATIVE_GAME');

let session;
before(async () => { session = await startBrowser(); });
after(async () => { await session.close(); });

const fragment = (commands, ended = false) => playFragment(commands, { ended });

const SCRIPT = gameFile('chest_loot.in').toString('utf8');
const LINES = scriptLines(Buffer.from(SCRIPT));
const TOTAL = LINES.length;
const firstLines = (count, lines = LINES) => lines.slice(0, count).map((line) => line + '\n')
  .join('');

// What the native game prints through a pipe for the first `count` commands: its output up to
// the prompt at which it would read the next one. (At the end of its input it reports; a game
// that ended before then has printed all it will.)
function consoleBytes(count, ended = false, lines = LINES) {
  const output = execFileSync(NATIVE, [], { input: firstLines(count, lines) });
  if (ended) return output;
  const text = output.toString('latin1');
  const prompts = /\[life:\d+\]> /g;
  let end = text.length;
  for (let seen = 0; seen <= count; seen++) {
    const found = prompts.exec(text);
    if (!found) break;
    end = found.index + found[0].length;
  }
  return output.subarray(0, end);
}

// The screen of those bytes at a terminal where the commands were typed: each behind the prompt
// that read it, and Ctrl-D's ^D behind the last where the input was ended.
function asTyped(bytes, count, ended = false, lines = LINES) {
  const text = bytes.toString('utf8');
  const prompts = /\[life:\d+\]> /g;
  let typed = '';
  let at = 0;
  for (let line = 0; line <= count; line++) {
    const found = prompts.exec(text);
    if (!found) break;
    const end = found.index + found[0].length;
    typed += text.slice(at, end) + (line < count ? `${lines[line]}\n` : ended ? '^D\n' : '');
    at = end;
  }
  return Buffer.from(typed + text.slice(at));
}

// The rows a terminal of `columns` and `rows` shows for these bytes, written to it afresh: tabs
// to the next eighth column, each line wrapped at the width, the last rows in view, each row
// without its trailing blanks.
function screenOf(bytes, columns, rows) {
  const all = [];
  for (const line of bytes.toString('utf8').split('\n')) {
    let expanded = '';
    for (const ch of line) expanded += ch === '\t' ? ' '.repeat(8 - (expanded.length % 8)) : ch;
    if (expanded === '') all.push('');
    for (let at = 0; at < expanded.length; at += columns)
      all.push(expanded.slice(at, at + columns));
  }
  const shown = all.slice(-rows).map((row) => row.replace(/ +$/, ''));
  while (shown.length < rows) shown.push('');
  return shown;
}

async function terminalSize(page) {
  return page.evaluate(() => ({
    columns: Number(document.getElementById('terminal').dataset.columns),
    rows: document.querySelectorAll('.xterm-rows > div').length,
  }));
}

const shownTurn = (page) => page.textContent('#turn-shown');

// Waits until the turns show `turn`, drawn, and checks the screen against the console's bytes.
async function expectTurn(page, turn, ended = false) {
  await page.waitForFunction((wanted) => document.getElementById('turn-shown').textContent
    .startsWith(`Turn ${wanted} of`) && !document.querySelector('.xterm[aria-busy]'), turn);
  const { columns, rows } = await terminalSize(page);
  const last = ended && turn === TOTAL;
  const expected = screenOf(asTyped(consoleBytes(turn, last), turn, last), columns, rows);
  await waitForScreen(page, (text) => text === expected.join('\n').replace(/\n+$/, ''),
    `turn ${turn} as the console prints it`);
  assert.deepEqual(await screenRows(page), expected, `turn ${turn}`);
}

async function saved(page) {
  return {
    transcript: (await download(page, '#save-transcript')).body,
    commands: (await download(page, '#save-commands')).body.toString('utf8'),
  };
}

const ready = (text) => /\]>$/.test(text) || text.includes('YOU ');

// A link to each of these turns opens at it; the screen is the console's for that many commands.
const TURNS = [0, 1, 7, TOTAL - 1, TOTAL];
for (const turn of TURNS) {
  test(`a link to turn ${turn} of ${TOTAL} shows the console's screen after ${turn} commands`,
    async () => {
      const game = await openGame(session, `${session.address}#${fragment(SCRIPT)}&turn=${turn}`,
        { ready });
      const { page } = game;
      assert.ok(await page.isVisible('#turns'));
      await expectTurn(page, turn);
      assert.equal(await page.inputValue('#turn-slider'), String(turn));
      const command = turn === 0 ? 'the start' : `\u201c${LINES[turn - 1]}\u201d`;
      assert.equal(await shownTurn(page), `Turn ${turn} of ${TOTAL}: ${command}`);
      // The game in play is the link's, whole, whichever turn is watched.
      assert.equal((await saved(page)).commands, SCRIPT);
      await game.close();
    });
}

test('keys step through the turns: PageUp from the end, then Left, Right, Home and End; ' +
  'Escape goes back to the end, where typing plays on', async () => {
  const game = await openGame(session, `${session.address}#${fragment(SCRIPT)}`, { ready });
  const { page } = game;
  assert.match(await shownTurn(page), new RegExp(`^Turn ${TOTAL} of ${TOTAL}`));
  assert.equal(await page.evaluate(() => document.activeElement.className),
    'xterm-helper-textarea', 'the terminal keeps the focus: the game plays on from its end');
  const steps = [
    ['PageUp', TOTAL - 1], ['PageUp', TOTAL - 2], ['ArrowLeft', TOTAL - 3],
    ['ArrowRight', TOTAL - 2],
    ['Home', 0], ['ArrowLeft', 0], ['PageDown', 1], ['End', TOTAL],
    ['PageUp', TOTAL - 1], ['Escape', TOTAL],
  ];
  for (const [key, turn] of steps) {
    await page.keyboard.press(key);
    await expectTurn(page, turn);
  }
  // Typing on an earlier turn is not for the game.
  await page.keyboard.press('PageUp');
  await expectTurn(page, TOTAL - 1);
  await page.keyboard.type('xyz');
  await expectTurn(page, TOTAL - 1);
  await page.keyboard.press('PageDown');
  await expectTurn(page, TOTAL);
  await typeLine(page, 's');
  assert.ok(!(await page.isVisible('#turns')), 'the game has moved on past the link\u2019s');
  assert.equal((await saved(page)).commands, SCRIPT + 's\n');
  await game.close();
});

test('the slider and its buttons step through the turns', async () => {
  const game = await openGame(session, `${session.address}#${fragment(SCRIPT)}`, { ready });
  const { page } = game;
  await page.focus('#turn-slider');
  await page.keyboard.press('ArrowLeft');
  await expectTurn(page, TOTAL - 1);
  await page.keyboard.press('Home');
  await expectTurn(page, 0);
  assert.ok(await page.isDisabled('#turn-back'));
  await page.click('#turn-on');
  await page.click('#turn-on');
  await expectTurn(page, 2);
  await page.click('#turn-back');
  await expectTurn(page, 1);
  await page.evaluate(() => {
    const slider = document.getElementById('turn-slider');
    slider.value = '12';
    slider.dispatchEvent(new Event('input', { bubbles: true }));
  });
  await expectTurn(page, 12);
  await game.close();
});

test('Play from here makes the game to that turn the player\'s own, kept across a reload',
  async () => {
    const turn = 7;
    const game = await openGame(session, `${session.address}#${fragment(SCRIPT)}&turn=${turn}`,
      { ready });
    const { page } = game;
    await expectTurn(page, turn);
    await page.click('#play-from-here');
    const expected = consoleBytes(turn);
    const prompt = expected.toString('latin1').slice(expected.lastIndexOf('\n') + 1);
    await waitForLastRow(page, prompt.trimEnd());
    assert.ok(!(await page.isVisible('#turns')));
    assert.match(await page.textContent('#status'), /^Playing on from turn 7/);
    const { transcript, commands } = await saved(page);
    assert.equal(commands, firstLines(turn));
    assert.ok(transcript.equals(expected), 'the transcript is the console\u2019s for 7 commands');
    await page.reload();
    await waitForLastRow(page, prompt.trimEnd());
    assert.equal((await saved(page)).commands, firstLines(turn));
    assert.ok(!(await page.isVisible('#turns')), 'a kept game is the player\u2019s, not watched');
    await typeLine(page, 'i');
    assert.equal((await saved(page)).commands, firstLines(turn) + 'i\n');
    await game.close();
  });

test('the cursor is drawn only where a line can be typed: gone on an earlier turn, back at ' +
  'the last and after Play from here', async () => {
  const game = await openGame(session, `${session.address}#${fragment(SCRIPT)}`, { ready });
  const { page } = game;
  assert.ok(await cursorShown(page), 'the last turn is the game in play');
  await page.keyboard.press('PageUp');
  await expectTurn(page, TOTAL - 1);
  assert.equal(await cursorShown(page), false, 'an earlier turn is only watched');
  await page.keyboard.press('PageDown');
  await expectTurn(page, TOTAL);
  assert.ok(await cursorShown(page), 'back at the last turn');
  await page.keyboard.press('PageUp');
  await expectTurn(page, TOTAL - 1);
  await page.keyboard.press('Enter');
  const played = consoleBytes(TOTAL - 1).toString('latin1');
  await waitForLastRow(page, played.slice(played.lastIndexOf('\n') + 1).trimEnd());
  assert.ok(!(await page.isVisible('#turns')));
  assert.ok(await cursorShown(page), 'the game played on from there');
  await game.close();
});

test('a link to a game whose input was ended: its report at the last turn, and play from an ' +
  'earlier one', async () => {
  const game = await openGame(session, `${session.address}#${fragment(SCRIPT, true)}`,
    { ready });
  const { page } = game;
  assert.ok(await isOver(page));
  await page.click('#turn-back');
  await expectTurn(page, TOTAL - 1);
  await page.click('#turn-on');
  await expectTurn(page, TOTAL, true);
  await page.click('#turn-back');
  await expectTurn(page, TOTAL - 1);
  await page.click('#play-from-here');
  await waitForScreen(page, (text) => !text.includes('YOU '), 'the game before its end');
  assert.ok(!(await isOver(page)));
  assert.equal((await saved(page)).commands, firstLines(TOTAL - 1));
  await game.close();
});

test('Copy link on a turn makes a link to that turn', async () => {
  const game = await openGame(session, `${session.address}#${fragment(SCRIPT)}&turn=5`,
    { ready, contextOptions: { permissions: ['clipboard-read', 'clipboard-write'] } });
  const { page } = game;
  await expectTurn(page, 5);
  await page.click('#copy-link');
  await page.waitForFunction(() => /^Link copied/.test(document.getElementById('status')
    .textContent));
  const link = await page.evaluate(() => navigator.clipboard.readText());
  assert.match(link, /#play=[A-Za-z0-9_-]+&turn=5$/);
  const other = await openGame(session, link, { ready });
  await expectTurn(other.page, 5);
  await other.close();
  await game.close();
});

for (const colorScheme of ['light', 'dark']) {
  test(`on a phone in ${colorScheme} the turns are a row of their own and a tap steps`,
    async () => {
      const game = await openGame(session, `${session.address}#${fragment(SCRIPT)}&turn=7`, {
        ready, contextOptions: { viewport: { width: 390, height: 844 }, hasTouch: true,
          isMobile: true, deviceScaleFactor: 2, colorScheme } });
      const { page } = game;
      await expectTurn(page, 7);
      await page.tap('#turn-back');
      await expectTurn(page, 6);
      const at = await page.evaluate(() => {
        const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
        return { turns: box('turns'), terminal: box('terminal'), back: box('turn-back'),
          play: box('play-from-here'), width: document.documentElement.scrollWidth };
      });
      const where = JSON.stringify(at);
      assert.ok(at.turns.bottom <= at.terminal.top + 0.5 && at.width <= 390, where);
      assert.ok(at.back.height >= 44 && at.play.height >= 44, where);
      if (SCREENS) {
        await page.screenshot(
          { path: path.join(SCREENS, `turns-phone-390x844-${colorScheme}.png`) });
      }
      await page.tap('#play-from-here');
      const played = consoleBytes(6).toString('latin1');
      await waitForLastRow(page, played.slice(played.lastIndexOf('\n') + 1).trimEnd());
      assert.ok(!(await page.isVisible('#turns')));
      await page.tap('#menu');
      assert.equal((await download(page, '#save-commands')).body.toString('utf8'), firstLines(6));
      await game.close();
    });
}

test('a turn of a long game that takes a while to draw shows its progress, and Stop leaves ' +
  'the screen at the turn it showed', async () => {
  const lines = 600000;
  const game = await openGame(session, `${session.address}#${fragment('l\n'.repeat(lines))}`,
    { ready: (text) => text.endsWith('[life:1000]>') });
  const { page } = game;
  await page.waitForFunction((total) => document.getElementById('turn-shown').textContent
    .startsWith(`Turn ${total} of ${total}`), lines, { timeout: 60000 });
  await waitForLastRow(page, '[life:1000]>');
  // The terminal draws a long restoring's last rows a while after the game has them.
  let before = await screenRows(page);
  for (;;) {
    await page.waitForTimeout(100);
    const again = await screenRows(page);
    if (JSON.stringify(again) === JSON.stringify(before)) break;
    before = again;
  }
  await page.keyboard.press('PageUp');
  await page.waitForSelector('#stop-work', { state: 'visible', timeout: 30000 });
  assert.match(await page.textContent('.work-progress'), new RegExp(`Drawing turn ${lines - 1}`));
  await page.click('#stop-work');
  await page.waitForFunction((total) => document.getElementById('turn-shown').textContent
    .startsWith(`Turn ${total} of ${total}`) && !document.querySelector('.xterm[aria-busy]'),
  lines);
  assert.ok(!(await page.isVisible('.work-progress')));
  assert.deepEqual(await screenRows(page), before, 'the screen as it was');
  // Stepped again, the turn is drawn in the end.
  await page.focus('.xterm-helper-textarea');
  await page.keyboard.press('PageUp');
  await page.waitForFunction((turn) => document.getElementById('turn-shown').textContent
    .startsWith(`Turn ${turn} of`) && !document.querySelector('.xterm[aria-busy]'), lines - 1,
  { timeout: 60000 });
  await waitForLastRow(page, '[life:1000]>');
  await game.close();
});

// A look, then an inventory and its repeat by "!", over and over: what "!" repeats is the
// session's, and goes with the game to a checkpoint and back.
const REPEAT_LINES = ['l', ...Array.from({ length: 4000 }, (_, i) => (i % 2 ? '!' : 'i'))];
const REPEATS = firstLines(REPEAT_LINES.length, REPEAT_LINES);
const REPEAT_TOTAL = 4001;
// The viewer's checkpoints in a game this long: every 2000 turns.
const CHECKPOINT_EVERY = 2000;

async function drawnTurn(page, turn) {
  await page.waitForFunction((wanted) => document.getElementById('turn-shown').textContent
    .startsWith(`Turn ${wanted} of`) && !document.querySelector('.xterm[aria-busy]'), turn);
  return Number(await page.getAttribute('#turns', 'data-lines-played'));
}
async function slideTo(page, turn) {
  await page.evaluate((value) => {
    const slider = document.getElementById('turn-slider');
    slider.value = String(value);
    slider.dispatchEvent(new Event('input', { bubbles: true }));
  }, turn);
  return drawnTurn(page, turn);
}

test('a step back in a long game plays on from the last checkpoint before the turn, and its ' +
  'screen is the console\'s for as many commands', async () => {
  const link = `${session.address}#${fragment(REPEATS)}`;
  const game = await openGame(session, link, { ready });
  const { page } = game;
  await drawnTurn(page, REPEAT_TOTAL);
  await page.keyboard.press('PageUp');
  assert.equal(await drawnTurn(page, REPEAT_TOTAL - 1), REPEAT_TOTAL - 1,
    'the first step back plays from the start');
  // Each turn, reached by a step back, against the console's bytes for as many commands; the
  // lines played for it, those since the checkpoint before it.
  const steps = [
    { turn: 3999, played: 1999 }, { turn: 2001, played: 1 }, { turn: 2000, played: 0 },
    { turn: 1999, played: 1999 }, { turn: 0, played: 0 },
  ];
  const { columns, rows } = await terminalSize(page);
  for (const { turn, played } of steps) {
    assert.equal(await slideTo(page, turn), played, `the lines played for turn ${turn}`);
    assert.ok(played < CHECKPOINT_EVERY);
    const bytes = consoleBytes(turn, false, REPEAT_LINES);
    const expected = screenOf(asTyped(bytes, turn, false, REPEAT_LINES), columns, rows);
    await waitForScreen(page, (text) => text === expected.join('\n').replace(/\n+$/, ''),
      `turn ${turn} as the console prints it`);
  }
  await game.close();
});

const BAD_TURNS = ['99', 'x', '-1', '1e3'];
for (const turn of BAD_TURNS) {
  test(`a link whose turn is "${turn}" shows the game to its end and says so`, async () => {
    const game = await openGame(session, `${session.address}#${fragment(SCRIPT)}&turn=${turn}`,
      { ready });
    const { page } = game;
    await page.waitForFunction(() => document.getElementById('status').textContent !== '');
    assert.match(await page.textContent('#status'), /turn is none of the game\u2019s 29/);
    assert.match(await shownTurn(page), /^Turn 29 of 29/);
    await typeLine(page, 's');
    assert.equal((await saved(page)).commands, SCRIPT + 's\n');
    await game.close();
  });
}
