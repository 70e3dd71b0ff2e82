// The keys of the terminal, each with what the screen shows after it: the editing keys, the
// history, Tab on a pile of things, Ctrl-C, a paste of several lines and text beyond ASCII.
'use strict';

const assert = require('node:assert/strict');
const { test, before, after } = require('node:test');
const {
  startBrowser, openGame, screenRows, waitForScreen, waitForLastRow, bells, download, typeLine,
} = require('./browser.js');

const PROMPT = '[life:1000]> ';

let session;
before(async () => { session = await startBrowser(); });
after(async () => { await session.close(); });

// Steps are typed text, or a key to press in brackets: '[Left]', '[Control+W]'.
async function perform(page, steps) {
  for (const step of steps) {
    const key = /^\[(.+)\]$/.exec(step);
    if (key) await page.keyboard.press(key[1]);
    else await page.keyboard.type(step);
  }
}

// Rows trimmed of trailing blanks, so a line that ends in a blank shows without it.
const EDITING = [
  { name: 'Left moves back a character', steps: ['abc', '[ArrowLeft]', '[ArrowLeft]', 'X'],
    row: 'aXbc', bells: 0 },
  { name: 'Left at the start rings', steps: ['[ArrowLeft]', 'X'], row: 'X', bells: 1 },
  { name: 'Right moves on a character', steps: ['abc', '[Home]', '[ArrowRight]', 'X'],
    row: 'aXbc', bells: 0 },
  { name: 'Right at the end rings', steps: ['ab', '[ArrowRight]', 'X'], row: 'abX', bells: 1 },
  { name: 'Home goes to the start', steps: ['abc', '[Home]', 'X'], row: 'Xabc', bells: 0 },
  { name: 'End goes to the end', steps: ['abc', '[Home]', '[End]', 'X'], row: 'abcX', bells: 0 },
  { name: 'Ctrl-A goes to the start', steps: ['abc', '[Control+A]', 'X'], row: 'Xabc', bells: 0 },
  { name: 'Ctrl-E goes to the end', steps: ['abc', '[Home]', '[Control+E]', 'X'], row: 'abcX',
    bells: 0 },
  { name: 'Backspace deletes before the cursor', steps: ['abc', '[ArrowLeft]', '[Backspace]'],
    row: 'ac', bells: 0 },
  { name: 'Backspace at the start rings', steps: ['abc', '[Home]', '[Backspace]'], row: 'abc',
    bells: 1 },
  { name: 'Delete deletes under the cursor', steps: ['abc', '[Home]', '[Delete]'], row: 'bc',
    bells: 0 },
  { name: 'Delete at the end rings', steps: ['abc', '[Delete]'], row: 'abc', bells: 1 },
  { name: 'Ctrl-K deletes to the end',
    steps: ['abc def', '[ArrowLeft]', '[ArrowLeft]', '[ArrowLeft]', '[ArrowLeft]', '[Control+K]',
      'X'],
    row: 'abcX', bells: 0 },
  { name: 'Ctrl-U deletes the whole line', steps: ['abc def', '[ArrowLeft]', '[Control+U]', 'X'],
    row: 'X', bells: 0 },
  { name: 'Ctrl-W deletes the word before the cursor and keeps the blank before it',
    steps: ['look at the big cap', '[Control+W]', 'X'], row: 'look at the big X', bells: 0 },
  { name: 'Ctrl-W deletes the blanks behind the cursor with the word before them',
    steps: ['look at the big cap', '[Control+W]', '[Control+W]', 'X'], row: 'look at the X',
    bells: 0 },
  { name: 'Ctrl-W inside a word deletes its part before the cursor',
    steps: ['abc def', '[ArrowLeft]', '[ArrowLeft]', '[Control+W]', 'X'], row: 'abc Xef',
    bells: 0 },
  { name: 'Ctrl-W stops at a comma, which is no part of a word',
    steps: ['get cap,ring', '[Control+W]', 'X'], row: 'get cap,X', bells: 0 },
  { name: 'Ctrl-W takes hyphens and dots as part of a word',
    steps: ['get a-b.c', '[Control+W]', 'X'], row: 'get X', bells: 0 },
  { name: 'Ctrl-W at the start rings', steps: ['[Control+W]', 'X'], row: 'X', bells: 1 },
  { name: 'Ctrl-D inside a line deletes under the cursor',
    steps: ['abc', '[Home]', '[Control+D]'], row: 'bc', bells: 0 },
  { name: 'Ctrl-D at the end of a line rings twice and ends nothing',
    steps: ['abc', '[Control+D]', 'X'], row: 'abcX', bells: 2 },
  { name: 'Up with no line played yet rings', steps: ['[ArrowUp]', 'X'], row: 'X', bells: 1 },
];

for (const { name, steps, row, bells: rings } of EDITING) {
  test(`editing: ${name}`, async () => {
    const game = await openGame(session);
    await perform(game.page, steps);
    await waitForLastRow(game.page, PROMPT + row);
    assert.equal(await bells(game.page), rings);
    await game.close();
  });
}

test('Up and Down go through the lines played, without empty lines or a repeated one',
  async () => {
    const game = await openGame(session);
    const { page } = game;
    for (const text of ['i', 'i', '', 'l']) await typeLine(page, text);
    await perform(page, ['xx']);
    const expect = async (keys, row, rings) => {
      await perform(page, keys);
      await waitForLastRow(page, PROMPT + row);
      assert.equal(await bells(page), rings, `bells after ${keys} to "${row}"`);
    };
    await expect(['[ArrowUp]'], 'l', 0);
    await expect(['[ArrowUp]'], 'i', 0);
    await expect(['[ArrowUp]'], 'i', 1);          // the oldest line: nothing before it
    await expect(['[ArrowDown]'], 'l', 1);
    await expect(['[ArrowDown]'], 'xx', 1);       // back to the line being typed
    await expect(['[ArrowDown]'], 'xx', 1);       // nothing after it, and no bell
    // A line brought back and changed is played as changed, and its line is not.
    await expect(['[ArrowUp]', 'Q'], 'lQ', 1);
    await expect(['[ArrowUp]', '[ArrowDown]'], 'l', 1);
    await game.close();
  });

test('a line brought back by Up and edited is played as it then is', async () => {
  const game = await openGame(session);
  const { page } = game;
  await typeLine(page, 'drop abc');
  await perform(page, ['[ArrowUp]', '[ArrowLeft]', '[ArrowLeft]', '[ArrowLeft]', 'x', '[Enter]']);
  await waitForScreen(page, (text) => text.endsWith(PROMPT.trimEnd()) && text.includes('xabc!'),
    'the reply to the edited line');
  const rows = await screenRows(page);
  assert.ok(rows.includes("You don't have abc!"), rows.join('\n'));
  assert.ok(rows.includes(PROMPT + 'drop xabc'), rows.join('\n'));
  assert.ok(rows.includes("You don't have xabc!"), rows.join('\n'));
  await game.close();
});

test('Ctrl-C drops the line and prompts afresh; the game never sees the line', async () => {
  const game = await openGame(session);
  const { page } = game;
  await perform(page, ['get zzz', '[ArrowLeft]', '[Control+C]']);
  await waitForLastRow(page, PROMPT.trimEnd());
  const rows = (await screenRows(page)).filter((row) => row !== '');
  assert.equal(rows[rows.length - 2], PROMPT + 'get zzz^C');
  await perform(page, ['l']);
  await waitForLastRow(page, PROMPT + 'l');
  assert.equal((await download(page, '#save-commands')).body.length, 0);
  await game.close();
});

test('Tab completes a command; a second Tab on the only candidate does nothing', async () => {
  const game = await openGame(session);
  const { page } = game;
  await perform(page, ['no', '[Tab]']);
  await waitForLastRow(page, PROMPT + 'north');
  await perform(page, ['[Tab]', '[Enter]']);
  await waitForLastRow(page, '[life:999]>');
  assert.equal(await bells(page), 0);
  await game.close();
});

test('Tab with nothing to offer rings and changes nothing', async () => {
  const game = await openGame(session);
  await perform(game.page, ['get qqq', '[Tab]', '[Tab]']);
  await waitForLastRow(game.page, PROMPT + 'get qqq');
  assert.equal(await bells(game.page), 2);
  await game.close();
});

test('Tab on an empty line rings, and a second Tab lists every command', async () => {
  const game = await openGame(session);
  const { page } = game;
  await perform(page, ['[Tab]']);
  await waitForLastRow(page, PROMPT.trimEnd());
  assert.equal(await bells(page), 1);
  const before = (await screenRows(page)).filter((row) => row !== '').length;
  await perform(page, ['[Tab]']);
  await waitForScreen(page, (text) => text.includes('\nwield') || text.includes(' wield'),
    'the listing');
  const rows = (await screenRows(page)).filter((row) => row !== '');
  // The listing sits between the old prompt and the new one, sorted down its columns: "?"
  // first, and every row of it as wide as the terminal allows, which is the window's width.
  const listing = rows.slice(rows.lastIndexOf(PROMPT.trimEnd(), rows.length - 2) + 1, -1);
  assert.ok(listing.length > 1 && listing[0].startsWith('? '), listing.join('\n'));
  assert.ok(listing.some((row) => /(^| )ga +/.test(row)), listing.join('\n'));
  const columns = await page.evaluate(() =>
    Number(document.getElementById('terminal').dataset.columns));
  assert.ok(columns >= 100, `${columns} columns`);
  assert.ok(listing.every((row) => row.length <= columns));
  assert.equal(rows[rows.length - 1], PROMPT.trimEnd());
  assert.ok(rows.length > before);
  assert.equal(await bells(page), 1);
  await game.close();
});

test('Tab on a pile: the common part of two names, then Tab Tab lists them', async () => {
  const game = await openGame(session);
  const { page } = game;
  for (const text of ['n', 'open', 'open']) await typeLine(page, text);
  const prompt = '[life:983]> ';
  await perform(page, ['get aw', '[Tab]']);
  // "awesome " is what both names share, its blank too.
  await waitForLastRow(page, prompt + 'get awesome');
  assert.equal(await bells(page), 0);
  await perform(page, ['[Tab]']);
  // Both names in one row, each column as wide as the widest name and two blanks.
  const listing = 'awesome fur leggings   awesome iron bracelet';
  await waitForScreen(page, (text) => text.endsWith(`${listing}\n${prompt}get awesome`),
    'the listing below the line and the line again');
  await perform(page, ['f', '[Tab]']);
  await waitForLastRow(page, prompt + 'get awesome fur leggings');
  await perform(page, ['[Enter]']);
  await waitForLastRow(page, '[life:981]>');
  assert.equal(await bells(page), 0);
  await game.close();
});

test('pasted text with line feeds plays line by line; a last part stays on the line',
  async () => {
    const game = await openGame(session);
    const { page } = game;
    await page.evaluate((text) => {
      const data = new DataTransfer();
      data.setData('text/plain', text);
      document.querySelector('.xterm-helper-textarea').dispatchEvent(
        new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    }, 'n\nopen\nge');
    await waitForLastRow(page, '[life:991]> ge');
    const commands = await download(page, '#save-commands');
    assert.equal(commands.body.toString('utf8'), 'n\nopen\n');
    await game.close();
  });

test('text beyond ASCII reaches the game as its UTF-8 bytes', async () => {
  const game = await openGame(session);
  const { page } = game;
  await typeLine(page, 'drop é€');
  await waitForLastRow(page, PROMPT.trimEnd());
  const transcript = (await download(page, '#save-transcript')).body;
  const reply = Buffer.from("You don't have \xc3\xa9\xe2\x82\xac!\n[life:1000]> ", 'latin1');
  assert.ok(transcript.subarray(-reply.length).equals(reply), transcript.toString('latin1'));
  const commands = (await download(page, '#save-commands')).body;
  assert.ok(commands.equals(Buffer.from('drop \xc3\xa9\xe2\x82\xac\n', 'latin1')));
  await waitForScreen(page, (text) => text.includes("You don't have é€!"), 'the reply');
  await game.close();
});

// The cell the terminal draws its cursor on, and the column it is in.
function cursorCell(page) {
  return page.evaluate(() => {
    const cursor = document.querySelector('.xterm-rows .xterm-cursor');
    const screen = document.querySelector('.xterm-screen').getBoundingClientRect();
    const columns = Number(document.getElementById('terminal').dataset.columns);
    const left = cursor.getBoundingClientRect().left - screen.left;
    return { text: cursor.textContent, column: Math.round(left / (screen.width / columns)) };
  });
}

test('the cursor goes where the terminal draws the character, after emoji too', async () => {
  const game = await openGame(session);
  const { page } = game;
  await perform(page, ['la 🙂🙂🙂abc', '[ArrowLeft]', '[ArrowLeft]', '[ArrowLeft]']);
  await waitForLastRow(page, PROMPT + 'la 🙂🙂🙂abc');
  // The prompt's 13 columns, "la ", and three emoji of two columns each.
  await page.waitForFunction(() => document.querySelector('.xterm-rows .xterm-cursor')
    ?.textContent === 'a');
  assert.deepEqual(await cursorCell(page), { text: 'a', column: 22 });
  await perform(page, ['[ArrowLeft]', 'X']);
  await waitForLastRow(page, PROMPT + 'la 🙂🙂X🙂abc');
  // "la ", two emoji and the X: the cursor stays on the third emoji.
  assert.deepEqual(await cursorCell(page), { text: '🙂', column: 21 });
  await game.close();
});

const PASTE_KEYS = ['Control+V', 'Shift+Insert', 'Control+Shift+V'];
for (const keys of PASTE_KEYS) {
  test(`${keys} pastes: lines play one by one, the last part stays on the line`, async () => {
    const game = await openGame(session, session.address,
      { contextOptions: { permissions: ['clipboard-read', 'clipboard-write'] } });
    const { page } = game;
    await page.evaluate(() => navigator.clipboard.writeText('n\r\nope'));
    await perform(page, [`[${keys}]`]);
    await waitForLastRow(page, '[life:999]> ope');
    assert.equal(await bells(page), 0);
    assert.equal((await download(page, '#save-commands')).body.toString('utf8'), 'n\n');
    await game.close();
  });
}

test('Ctrl+C copies what is selected, and with nothing selected drops the line', async () => {
  const game = await openGame(session, session.address,
    { contextOptions: { permissions: ['clipboard-read', 'clipboard-write'] } });
  const { page } = game;
  await page.evaluate(() => navigator.clipboard.writeText(''));
  await perform(page, ['get zzz']);
  const row = await page.evaluate(() => Array.from(document.querySelectorAll('.xterm-rows > div'))
    .find((each) => each.textContent.startsWith('Welcome')).getBoundingClientRect().toJSON());
  await page.mouse.dblclick(row.left + 10, row.top + row.height / 2);
  await perform(page, ['[Control+C]']);
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'Welcome');
  await waitForLastRow(page, PROMPT + 'get zzz');
  await page.click('.xterm-screen', { position: { x: 5, y: 5 } });
  await perform(page, ['[Control+C]']);
  await waitForLastRow(page, PROMPT.trimEnd());
  await game.close();
});

test('a paste of 40,000 characters is on the line within a second, and plays', async () => {
  const game = await openGame(session);
  const { page } = game;
  const text = 'look at '.repeat(4999) + 'the end!';
  const start = Date.now();
  await page.evaluate((pasted) => {
    const data = new DataTransfer();
    data.setData('text/plain', pasted);
    document.querySelector('.xterm-helper-textarea').dispatchEvent(
      new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
  // Rows are trimmed, so the blanks at their ends are not to be compared.
  await waitForScreen(page, (screen) => screen.replace(/\s/g, '').endsWith('lookatlookattheend!'),
    'the end of the paste on the line');
  const elapsed = Date.now() - start;
  assert.ok(elapsed < 1000, `${elapsed} ms`);
  await perform(page, ['[Enter]']);
  await waitForLastRow(page, PROMPT.trimEnd());
  const commands = (await download(page, '#save-commands')).body.toString('utf8');
  assert.equal(commands, text + '\n');
  await game.close();
});

test('a wide character that does not fit at the end of a row goes to the next, cursor and all',
  async () => {
    const game = await openGame(session);
    const { page } = game;
    const columns = await page.evaluate(() =>
      Number(document.getElementById('terminal').dataset.columns));
    // One column is left on the prompt's row for the emoji, which takes two.
    const filler = 'x'.repeat(columns - PROMPT.length - 1);
    await perform(page, [filler, '🙂a']);
    await waitForScreen(page, (text) => text.endsWith(`${PROMPT}${filler}\n🙂a`), 'the wrap');
    await perform(page, ['[ArrowLeft]', '[ArrowLeft]']);
    await page.waitForFunction(() => document.querySelector('.xterm-rows .xterm-cursor')
      ?.textContent === '🙂');
    assert.deepEqual(await cursorCell(page), { text: '🙂', column: 0 });
    await perform(page, ['[ArrowLeft]', 'Y']);
    // The x typed at the end of the first row pushes the emoji on, and it still does not fit.
    await waitForScreen(page, (text) => text.endsWith(`${PROMPT}${filler.slice(1)}Yx\n🙂a`),
      'the line redrawn');
    await perform(page, ['[Enter]']);
    await waitForLastRow(page, PROMPT.trimEnd());
    await game.close();
  });
