// The controls beside the terminal and the ends of a game: New game, Replay commands, a game
// ended by hunger and one by quit, the page from the file system, the screen-reader switch, and
// every control reached and worked by the keyboard alone.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test, before, after } = require('node:test');
const {
  startBrowser, openGame, screenRows, waitForScreen, waitForLastRow, bells, download, typeLine,
  cursorShown, isOver, gameFile, scriptLines,
} = require('./browser.js');

const PROMPT = '[life:1000]> ';
const QUIT_REPORT = 'byebye\n[life:1000] Game over\nYou managed to collect stuff worth 0.00 gold.\n' +
  'With all your possessions, you purchase only hungry dreams. You consume your reward eagerly.\n' +
  'YOU DID NOT SURVIVE. Hint: Learn to judge the value/weight ratio.\n';

// What every game prints before its first command: the greeting to the first prompt.
function gameStart() {
  const recording = gameFile('first_steps.out').toString('latin1');
  return recording.slice(0, recording.indexOf(PROMPT) + PROMPT.length);
}

let session;
let work;
before(async () => {
  session = await startBrowser();
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'starveling-web-'));
});
after(async () => {
  await session.close();
  fs.rmSync(work, { recursive: true, force: true });
});

async function saved(page) {
  return {
    transcript: (await download(page, '#save-transcript')).body.toString('latin1'),
    commands: (await download(page, '#save-commands')).body.toString('latin1'),
  };
}

// Replay commands… with a file of these bytes, chosen as the player would choose it.
async function replay(page, name, bytes) {
  const file = path.join(work, name);
  fs.writeFileSync(file, bytes);
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#replay')]);
  await chooser.setFiles(file);
}

test('New game starts afresh: the greeting, life 1000, nothing saved, no history', async () => {
  const game = await openGame(session);
  const { page } = game;
  await typeLine(page, 'n');
  await waitForLastRow(page, '[life:999]>');
  await page.click('#new-game');
  await waitForScreen(page, (text) => text.startsWith('Welcome to the death trap.') &&
    text.endsWith(PROMPT.trimEnd()) && !text.includes('[life:999]'), 'a fresh game');
  assert.deepEqual(await saved(page), { transcript: gameStart(), commands: '' });
  await page.keyboard.press('ArrowUp');
  assert.equal(await bells(page), 1, 'Up has no line of this game to bring back');
  await typeLine(page, 'n');
  await waitForLastRow(page, '[life:999]>');
  await game.close();
});

test('Replay commands plays a file as if typed, and the game goes on after it', async () => {
  const game = await openGame(session);
  const { page } = game;
  const script = gameFile('chest_loot.in');
  await replay(page, 'chest_loot.txt', script);
  const lines = scriptLines(script);
  // Each line shows behind its prompt, as typed.
  await waitForScreen(page, (text) => text.includes(`]> ${lines[lines.length - 1]}\n`),
    'the last line replayed');
  assert.ok(!(await isOver(page)));
  await page.keyboard.press('Control+D');
  assert.deepEqual(await saved(page),
    { transcript: gameFile('chest_loot.out').toString('latin1'), commands: script.toString('latin1') });
  await game.close();
});

test('Replay commands leaves a last line without its line feed on the line, unplayed',
  async () => {
    const game = await openGame(session);
    const { page } = game;
    const script = gameFile('get_drop.in');
    const recording = gameFile('get_drop.out').toString('latin1');
    await replay(page, 'get_drop.txt', script);
    // The recording's last prompt, the one the console met the end of its input at.
    const prompts = recording.match(/\[life:\d+\]> /g);
    await waitForLastRow(page, prompts[prompts.length - 1] + 'quit');
    assert.ok(!(await isOver(page)));
    await page.keyboard.press('Control+U');
    await page.keyboard.press('Control+D');
    const { transcript } = await saved(page);
    assert.equal(transcript, recording);
    await game.close();
  });

test('a game ended by hunger keeps its report on screen, takes no more input, offers New game',
  async () => {
    const game = await openGame(session);
    const { page } = game;
    await replay(page, 'starved.txt', gameFile('starved.in'));
    const recording = gameFile('starved.out').toString('latin1');
    const report = recording.trimEnd().split('\n');
    await waitForLastRow(page, report[report.length - 1]);
    assert.ok(await isOver(page));
    assert.match(await page.textContent('#status'), /game is over.*New game/);
    const before = await saved(page);
    assert.equal(before.transcript, recording);
    await page.focus('.xterm-helper-textarea');
    await typeLine(page, 'l');
    await page.keyboard.press('Control+D');
    await page.waitForTimeout(100);
    assert.deepEqual(await saved(page), before, 'nothing reaches a game that is over');
    await waitForLastRow(page, report[report.length - 1]);
    assert.equal(await cursorShown(page), false, 'no cursor where nothing can be typed');
    await page.click('#new-game');
    await waitForLastRow(page, PROMPT.trimEnd());
    assert.ok(!(await isOver(page)));
    assert.equal(await page.textContent('#status'), '');
    assert.ok(await cursorShown(page), 'the new game has its cursor back');
    await game.close();
  });

test('a game ended by quit shows its report; typing after it changes nothing', async () => {
  const game = await openGame(session);
  const { page } = game;
  await typeLine(page, 'quit');
  await waitForLastRow(page, 'YOU DID NOT SURVIVE. Hint: Learn to judge the value/weight ratio.');
  assert.ok(await isOver(page));
  await typeLine(page, 'n');
  await page.waitForTimeout(100);
  assert.deepEqual(await saved(page), { transcript: gameStart() + QUIT_REPORT, commands: 'quit\n' });
  const rows = (await screenRows(page)).filter((row) => row !== '');
  // The line typed, then the report: five lines.
  assert.equal(rows[rows.length - 6], PROMPT + 'quit');
  assert.equal(rows[rows.length - 5], 'byebye');
  // Replaying into a game that is over starts a new one for the file.
  await replay(page, 'north.txt', 'n\n');
  await waitForLastRow(page, '[life:999]>');
  assert.equal((await saved(page)).commands, 'n\n');
  await game.close();
});

test('the page opened straight from the file system plays and saves', async () => {
  const game = await openGame(session, session.fileAddress);
  const { page } = game;
  assert.ok(page.url().startsWith('file://'));
  await typeLine(page, 'n');
  await waitForLastRow(page, '[life:999]>');
  const { transcript, commands } = await saved(page);
  assert.ok(transcript.startsWith(gameStart()) && transcript.endsWith('[life:999]> '));
  assert.equal(commands, 'n\n');
  await game.close();
});

test('the screen-reader switch turns the terminal\'s screen-reader mode on and off', async () => {
  const game = await openGame(session);
  const { page } = game;
  const tree = () => page.$$eval('.xterm-accessibility-tree',
    (trees) => trees.map((element) => element.textContent).join(''));
  assert.equal(await tree(), '');
  await page.check('#screen-reader');
  await page.waitForFunction(() => document.querySelector('.xterm-accessibility-tree') &&
    document.querySelector('.xterm-accessibility-tree').textContent.includes('[life:1000]>'));
  await page.uncheck('#screen-reader');
  await page.waitForFunction(() => !document.querySelector('.xterm-accessibility-tree'));
  await game.close();
});

test('the keyboard alone reaches every control: Shift+Tab leaves the terminal', async () => {
  const game = await openGame(session);
  const { page } = game;
  const focused = () => page.evaluate(() => document.activeElement.id ||
    document.activeElement.className);
  assert.equal(await focused(), 'xterm-helper-textarea', 'the terminal has the focus at once');
  await typeLine(page, 'n');
  const order = ['screen-reader', 'replay', 'save-transcript', 'save-commands', 'new-game'];
  for (const id of order) {
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(), id);
  }
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'save-commands', 'Tab goes on from a control');
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Enter');
  await waitForLastRow(page, PROMPT.trimEnd());
  assert.equal(await focused(), 'xterm-helper-textarea', 'New game gives the terminal the focus');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(), 'screen-reader');
  await page.keyboard.press('Space');
  assert.ok(await page.isChecked('#screen-reader'), 'Space works the switch');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'xterm-helper-textarea', 'Tab goes back into the terminal');
  await typeLine(page, 'n');
  await waitForLastRow(page, '[life:999]>');
  await game.close();
});

test('a commands file from Windows plays as the same file with line feeds', async () => {
  const game = await openGame(session);
  const { page } = game;
  const script = gameFile('chest_loot.in').toString('latin1');
  await replay(page, 'chest_loot.txt', script.replace(/\n/g, '\r\n'));
  const lines = scriptLines(Buffer.from(script, 'latin1'));
  await waitForScreen(page, (text) => text.includes(`]> ${lines[lines.length - 1]}\n`),
    'the last line replayed');
  // The rows show their prompts and commands, as typed, none of them blank.
  const rows = await screenRows(page);
  const prompted = rows.filter((row) => row.startsWith('[life:')).slice(0, -1);
  assert.ok(prompted.length >= 5 && prompted.every((row) => /^\[life:\d+\]> \S/.test(row)),
    rows.join('\n'));
  await page.keyboard.press('Control+D');
  assert.deepEqual(await saved(page),
    { transcript: gameFile('chest_loot.out').toString('latin1'), commands: script });
  await game.close();
});

test('Replay keeps a half-typed line: it comes back after the file, the cursor where it was',
  async () => {
    const game = await openGame(session);
    const { page } = game;
    await page.keyboard.type('look at');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    await replay(page, 'north.txt', 'n\nopen\nl');
    // What the file left unplayed, then what was typed; the cursor two characters from its end.
    await waitForLastRow(page, '[life:991]> llook at');
    await page.keyboard.type('X');
    await waitForLastRow(page, '[life:991]> llook Xat');
    assert.equal((await saved(page)).commands, 'n\nopen\n');
    await game.close();
  });

test('when the game ends the focus goes to New game; keys typed on do not press it', async () => {
  const game = await openGame(session);
  const { page } = game;
  await typeLine(page, 'quit');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'new-game');
  // Typed on in the same breath, Enter is still the typing's, not a press of the button.
  await typeLine(page, 'n');
  await page.keyboard.press('Space');
  assert.ok(await isOver(page));
  // After a pause it is the player's choice.
  await page.waitForTimeout(700);
  await page.keyboard.press('Enter');
  await waitForLastRow(page, PROMPT.trimEnd());
  assert.ok(!(await isOver(page)));
  assert.equal(await page.evaluate(() => document.activeElement.className),
    'xterm-helper-textarea');
  await game.close();
});

// A line that fits the memory once but not twice, and one that does not fit at all: either
// ends the game with its report, as running out of memory does at the console.
const HUGE_LINES = [
  { name: 'fits once but not twice', length: 80e6 },
  { name: 'does not fit at all', length: 140e6 },
];
for (const { name, length } of HUGE_LINES) {
  test(`a line that ${name} in the game's memory ends the game with its report`, async () => {
    const game = await openGame(session);
    const played = await game.page.evaluate(async (size) => {
      const decoder = new TextDecoder();
      const session = StarvelingSession.wrap(await createStarveling());
      session.newGame();
      session.play('x'.repeat(size));
      return { output: decoder.decode(session.output()), over: session.over() };
    }, length);
    assert.deepEqual(played, { output: QUIT_REPORT, over: true });
    await game.close();
  });
}
