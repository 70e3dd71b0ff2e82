// The page for screen readers and for the eye: the game's text in the accessibility tree from
// the start, as plain lines without the map; the screen-reader switch near the terminal and
// remembered; Escape and the focus closing what they open; borders, the cursor in forced
// colours and the size of every control; the status in a narrow window; the typed line when
// the window widens and across a reload.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test, before, after } = require('node:test');
const {
  startBrowser, openGame, watchErrors, screenRows, waitForScreen, waitForLastRow, typeLine,
} = require('./browser.js');

let session;
before(async () => { session = await startBrowser(); });
after(async () => { await session.close(); });

const normal = (text) => text.replace(/\s+/g, ' ').trim();

// The lines of the page's live region as the browser gives them to a screen reader: the text
// under the log named for the game, in the browser's own accessibility tree.
async function spoken(page) {
  const cdp = await page.context().newCDPSession(page);
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  await cdp.detach();
  const byId = new Map(nodes.map((node) => [node.nodeId, node]));
  const log = nodes.find((node) => node.role?.value === 'log' &&
    node.name?.value === 'The game\'s text');
  if (!log) return null;
  const lines = [];
  const walk = (node) => {
    if (node.role?.value === 'StaticText' && !node.ignored) lines.push(normal(node.name.value));
    else for (const id of node.childIds || []) if (byId.has(id)) walk(byId.get(id));
  };
  walk(log);
  return { live: log.properties?.find((p) => p.name === 'live')?.value.value, lines };
}

async function waitForSpoken(page, test, what, seconds = 10) {
  const deadline = Date.now() + seconds * 1000;
  let found = null;
  while (Date.now() < deadline) {
    found = await spoken(page);
    if (found && test(found.lines)) return found;
    await page.waitForTimeout(50);
  }
  assert.fail(`the accessibility tree never held ${what}: ${JSON.stringify(found)}`);
}

const GREETING = [
  'Welcome to the death trap.', 'Available commands:', 'l/look', 'la/look at <item>',
  'n/s/w/e for moving', 'get <item>/get all/ga for short,', 'drop <item>/drop all',
  'i/inv/inventory', 'quit', 'help',
  'You are starving. You are trying to find enough stuff to sell',
  'for food before you die. Beware, food is very expensive here.',
  'In a dark tunnel at +0, +0', 'Exits: north east', '[life:1000]>',
];
const NORTH = ['In a dark tunnel at +0, +1', 'Exits: north south east', 'a chest', '[life:999]>'];

test('the game\'s text is in the accessibility tree from the start, in plain lines, the map ' +
  'left out', async () => {
  const game = await openGame(session);
  const { page } = game;
  assert.equal(await page.isChecked('#screen-reader'), false, 'no switch is needed for it');
  const start = await waitForSpoken(page, (lines) => lines.length >= GREETING.length,
    'the greeting');
  assert.equal(start.live, 'polite');
  assert.deepEqual(start.lines, GREETING);
  await typeLine(page, 'n');
  const after = await waitForSpoken(page, (lines) => lines.length > GREETING.length,
    'the reply to n');
  assert.deepEqual(after.lines.slice(GREETING.length), NORTH);
  // New game speaks the new game's greeting alone.
  await page.click('#new-game');
  const again = await waitForSpoken(page, (lines) => lines[lines.length - 1] === '[life:1000]>' &&
    lines.length === GREETING.length, 'the new greeting');
  assert.deepEqual(again.lines, GREETING);
  await game.close();
});

test('speech says the line that Tab completed, the names it lists, and a line brought back ' +
  'by Up', async () => {
  const game = await openGame(session);
  const { page } = game;
  await waitForSpoken(page, (lines) => lines.length === GREETING.length, 'the greeting');
  const steps = [
    [() => page.keyboard.type('no'), () => page.keyboard.press('Tab'), ['north']],
    [() => page.keyboard.press('Enter'), null, NORTH],
    [() => page.keyboard.type('get qq'), () => page.keyboard.press('Control+U'), null],
    [() => page.keyboard.press('ArrowUp'), null, ['north']],
  ];
  let heard = GREETING.length;
  for (const [first, then, said] of steps) {
    await first();
    if (then) await then();
    if (!said) continue;
    const now = await waitForSpoken(page, (lines) => lines.length >= heard + said.length,
      JSON.stringify(said));
    assert.deepEqual(now.lines.slice(heard), said);
    heard = now.lines.length;
  }
  // Tab Tab on an empty line lists every command: the listing is spoken as it is shown.
  await page.keyboard.press('Control+U');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  const listed = await waitForSpoken(page, (lines) => lines.slice(heard).join(' ')
    .includes('wield'), 'the listing');
  assert.ok(listed.lines.slice(heard).join(' ').startsWith('? '), JSON.stringify(listed.lines));
  await game.close();
});

// The look view's lines and what a screen reader hears of them.
const SPEECH = [
  { name: 'a map row before the text', text: '    #.#     | Exits: north\n',
    lines: ['Exits: north'] },
  { name: 'a map row alone', text: '    #c..    |\n', lines: [] },
  { name: 'the blank field past the map', text: '            | a rusty cap\n',
    lines: ['a rusty cap'] },
  { name: 'an empty text line beside a row', text: '    #@.c#   | \n', lines: [] },
  { name: 'the player, a chest and loot on the map', text: '#ci.@ci.#   | 3 gold coins\n',
    lines: ['3 gold coins'] },
  { name: 'text of no view', text: 'You are carrying nothing.\n[life:991]> ',
    lines: ['You are carrying nothing.', '[life:991]>'] },
  { name: 'a bar that is part of a sentence', text: 'a | b\n', lines: ['a | b'] },
  { name: 'a tab, and an escape repeated from input',
    text: '\tl/look\nThere is no \x1b[2J here!\n', lines: [' l/look', 'There is no ^[[2J here!'] },
];

test('speech leaves out the map and keeps the text beside it, whatever the row holds', async () => {
  const game = await openGame(session);
  const heard = await game.page.evaluate((cases) => cases.map(({ text }) =>
    StarvelingSpeech.plainLines(text)), SPEECH);
  SPEECH.forEach(({ name, lines }, i) => assert.deepEqual(heard[i], lines, name));
  await game.close();
});

// The look at the start, as speech has it.
const LOOK = ['In a dark tunnel at +0, +0', 'Exits: north east', '[life:1000]>'];

test('replies said together are each read from their own first line: a look after a prompt ' +
  'leaves its map out', async () => {
  const game = await openGame(session);
  const { page } = game;
  await waitForSpoken(page, (lines) => lines.length === GREETING.length, 'the greeting');
  // A file's lines, and a paste's, reach speech in one batch, each reply after the prompt
  // before it.
  const file = path.join(os.tmpdir(), `starveling-looks-${process.pid}.txt`);
  fs.writeFileSync(file, 'l\nn\nl\n');
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#replay')]);
  await chooser.setFiles(file);
  const expected = [...GREETING, ...LOOK, ...NORTH, ...NORTH];
  const heard = await waitForSpoken(page, (lines) => lines.length >= expected.length,
    'the replies to the file');
  fs.rmSync(file);
  assert.deepEqual(heard.lines, expected);
  await game.close();
});

test('a long replay speaks its end once it has ended, and the region keeps a bounded number ' +
  'of lines', async () => {
  const game = await openGame(session);
  const { page } = game;
  const file = path.join(os.tmpdir(), `starveling-speech-${process.pid}.txt`);
  // Enough lines for the replay to take many slices of the page's time.
  const count = 20000;
  fs.writeFileSync(file, Array.from({ length: count }, (_, i) => `drop x${i + 1}\n`).join(''));
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#replay')]);
  await chooser.setFiles(file);
  // The page reads the file once it is chosen: it stays until then.
  const heard = await waitForSpoken(page,
    (lines) => lines.includes(`You don't have x${count}!`), 'the last reply', 60);
  fs.rmSync(file);
  assert.deepEqual(heard.lines.slice(-2), [`You don't have x${count}!`, '[life:1000]>']);
  assert.ok(heard.lines.length <= 200, `${heard.lines.length} lines`);
  // The greeting, then the replay's end: nothing was said a slice at a time.
  assert.equal(await page.$$eval('#speech > div', (batches) => batches.length), 2);
  await game.close();
});

const WIDTHS = [1280, 390, 320];
for (const width of WIDTHS) {
  test(`at ${width} px the screen-reader switch is one Shift+Tab from the terminal, outside ` +
    'the Menu, and remembered', async () => {
    const context = await session.browser.newContext({ viewport: { width, height: 700 } });
    const game = await openGame(session, session.address, { context });
    const { page } = game;
    await page.keyboard.press('Shift+Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen-reader');
    assert.ok(await page.isVisible('#screen-reader'));
    await page.keyboard.press('Space');
    await page.reload();
    await waitForScreen(page, (text) => text.includes('[life:1000]>'), 'the prompt again');
    assert.ok(await page.isChecked('#screen-reader'));
    await page.waitForFunction(() => document.querySelector('.xterm-accessibility-tree')
      ?.textContent.includes('[life:1000]>'));
    // The terminal's own live region would read the map: it is kept out of speech, and the
    // page's speaks the reply.
    const own = await page.evaluate(() => {
      const region = document.querySelector('.xterm-accessibility .live-region');
      return { live: region.getAttribute('aria-live'), hidden: region.getAttribute('aria-hidden') };
    });
    assert.deepEqual(own, { live: 'off', hidden: 'true' });
    await page.click('#terminal');
    await typeLine(page, 'n');
    const heard = await waitForSpoken(page, (lines) => lines.includes('[life:999]>'), 'the reply');
    assert.deepEqual(heard.lines.slice(-NORTH.length), NORTH);
    await page.uncheck('#screen-reader');
    await page.reload();
    await waitForScreen(page, (text) => text.includes('[life:999]>'), 'the game again');
    assert.equal(await page.isChecked('#screen-reader'), false);
    await game.close();
    await context.close();
  });
}

test('Escape closes the Keys help wherever the focus is', async () => {
  const game = await openGame(session, session.address,
    { contextOptions: { viewport: { width: 1400, height: 800 } } });
  const { page } = game;
  const open = () => page.evaluate(() => document.querySelector('.help').open);
  await page.click('.help summary');
  assert.ok(await open());
  await page.keyboard.press('Escape');
  assert.equal(await open(), false);
  assert.equal(await page.evaluate(() => document.activeElement.tagName), 'SUMMARY',
    'the focus goes back to what opened it');
  await page.click('.help summary');
  await page.click('#terminal');
  await page.keyboard.press('Escape');
  assert.equal(await open(), false);
  await typeLine(page, 'n');
  await waitForLastRow(page, '[life:999]>');
  await game.close();
});

test('the Menu closes when the focus leaves it, and stays open for a click inside it', async () => {
  const game = await openGame(session, session.address,
    { contextOptions: { viewport: { width: 390, height: 700 } } });
  const { page } = game;
  const expanded = () => page.getAttribute('#menu', 'aria-expanded');
  await page.click('#menu');
  // A click on the menu's own background leaves it open.
  const menu = await page.evaluate(() => document.getElementById('tools').getBoundingClientRect()
    .toJSON());
  await page.mouse.click(menu.left + 3, menu.bottom - 3);
  assert.equal(await expanded(), 'true');
  await page.focus('#save-commands');
  // Tab on through the menu's controls and out of it.
  for (let presses = 0; presses < 12 && (await expanded()) === 'true'; presses++)
    await page.keyboard.press('Tab');
  assert.equal(await expanded(), 'false');
  assert.ok(!(await page.isVisible('#save-commands')));
  const focused = await page.evaluate(() => document.activeElement.id ||
    document.activeElement.className);
  assert.ok(!['save-commands', 'save-transcript', 'replay', 'copy-link'].includes(focused));
  await game.close();
});

// Relative luminance and contrast, as WCAG defines them, of colours as the browser gives them.
function contrast(first, second) {
  const luminance = (css) => {
    const [r, g, b] = css.match(/[\d.]+/g).slice(0, 3).map((value) => {
      const channel = Number(value) / 255;
      return channel <= 0.03928 ? channel / 12.92 : ((channel + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(first), luminance(second)].sort((a, b) => b - a);
  return (light + 0.05) / (dark + 0.05);
}

for (const theme of ['dark', 'light', 'contrast']) {
  test(`${theme} theme: every button's and list's border is 3:1 against the page at least`,
    async () => {
      const game = await openGame(session);
      const { page } = game;
      await page.selectOption('#theme', theme);
      const colours = await page.evaluate(() => ({
        page: getComputedStyle(document.body).backgroundColor,
        borders: Array.from(document.querySelectorAll('button, select'),
          (element) => [element.id || element.textContent,
            getComputedStyle(element).borderTopColor]),
      }));
      for (const [name, border] of colours.borders) {
        const ratio = contrast(border, colours.page);
        assert.ok(ratio >= 3, `${name}: ${border} on ${colours.page} is ${ratio.toFixed(2)}:1`);
      }
      await game.close();
    });
}

test('in forced colours the cursor still shows, in the system\'s highlight', async () => {
  const game = await openGame(session);
  const { page } = game;
  await page.emulateMedia({ forcedColors: 'active' });
  await page.keyboard.type('ab');
  await page.keyboard.press('ArrowLeft');
  await page.waitForFunction(() => document.querySelector('.xterm-rows .xterm-cursor')
    ?.textContent === 'b');
  const drawn = await page.evaluate(() => {
    const cursor = document.querySelector('.xterm-rows .xterm-cursor');
    return {
      text: cursor.textContent,
      cursor: getComputedStyle(cursor).backgroundColor,
      screen: getComputedStyle(document.getElementById('terminal')).backgroundColor,
    };
  });
  assert.equal(drawn.text, 'b');
  assert.notEqual(drawn.cursor, drawn.screen, JSON.stringify(drawn));
  assert.ok(contrast(drawn.cursor, drawn.screen) >= 3, JSON.stringify(drawn));
  await game.close();
});

// The controls a pointer can hit, each with its box.
function targets(page, within = 'body') {
  return page.evaluate((selector) => Array.from(document.querySelector(selector)
    .querySelectorAll('button, select, summary, label.switch'))
    .filter((element) => element.getClientRects().length > 0 && element.offsetParent !== null)
    .map((element) => ({ name: element.id || element.textContent.trim(),
      ...element.getBoundingClientRect().toJSON() })), within);
}

const TARGET_SIZES = [
  { name: 'a desktop', viewport: { width: 1400, height: 800 } },
  { name: 'a narrow window, the menu open', viewport: { width: 390, height: 700 }, menu: true },
];
for (const { name, viewport, menu } of TARGET_SIZES) {
  test(`on ${name} every control is 24 pixels each way at least`, async () => {
    const game = await openGame(session, session.address, { contextOptions: { viewport } });
    const { page } = game;
    if (menu) await page.click('#menu');
    const found = await targets(page);
    assert.ok(found.some((target) => target.name === 'Screen reader'), JSON.stringify(found));
    for (const target of found)
      assert.ok(target.height >= 24 && target.width >= 24, JSON.stringify(target));
    await game.close();
  });
}

test('on a phone the menu\'s choices are 44 pixels tall, a finger\'s width', async () => {
  const game = await openGame(session, session.address, { contextOptions: {
    viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true } });
  const { page } = game;
  await page.tap('#menu');
  const found = await targets(page, '#tools');
  assert.ok(found.length >= 7, JSON.stringify(found));
  for (const target of found) assert.ok(target.height >= 44, JSON.stringify(target));
  await game.close();
});

test('at 320 by 480 a long status takes two lines of the width, and shows whole when pressed',
  async () => {
    const game = await openGame(session, session.address, {
      contextOptions: { viewport: { width: 320, height: 480 } },
      init: () => Object.defineProperty(window, 'localStorage', {
        get() { throw new DOMException('The operation is insecure.', 'SecurityError'); },
      }),
    });
    const { page } = game;
    await typeLine(page, 'n');
    await page.waitForFunction(() => document.getElementById('status').textContent.length > 60);
    const layout = () => page.evaluate(() => {
      const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
      const status = document.getElementById('status');
      return { status: box('status'), terminal: box('terminal'), bar: box('bar'),
        text: status.textContent, title: status.title,
        lineHeight: parseFloat(getComputedStyle(status).fontSize) * 1.25 };
    });
    const cut = await layout();
    const where = JSON.stringify(cut);
    assert.match(cut.text, /^This game will not be kept: the browser does not let this page keep/);
    assert.ok(cut.status.height <= 2 * cut.lineHeight + 1, where);
    assert.ok(cut.status.width >= 280, `the status has the bar's width: ${where}`);
    assert.ok(cut.terminal.height >= 480 - 110, where);
    assert.equal(cut.title, cut.text, 'the whole status is its title');
    await page.click('#status');
    await page.waitForFunction((height) => document.getElementById('status')
      .getBoundingClientRect().height > height + 1, cut.status.height);
    const whole = await layout();
    assert.ok(whole.terminal.top >= whole.status.bottom, JSON.stringify(whole));
    await page.click('#status');
    await page.waitForFunction((height) => document.getElementById('status')
      .getBoundingClientRect().height <= height + 1, cut.status.height);
    await game.close();
  });

test('widening the window with a wrapped typed line leaves no stale row, and narrowing it ' +
  'again wraps the line afresh', async () => {
  const game = await openGame(session, session.address,
    { contextOptions: { viewport: { width: 700, height: 500 } } });
  const { page } = game;
  await typeLine(page, 'n');
  const columns = () => page.evaluate(() =>
    Number(document.getElementById('terminal').dataset.columns));
  const narrow = await columns();
  const typed = 'look at ' + 'x'.repeat(narrow + 10);
  await page.keyboard.type(typed);
  const line = '[life:999]> ' + typed;
  const tail = async () => (await screenRows(page)).filter((row) => row !== '');
  // The row before the prompt's is the last of the look view's, its map row alone.
  const lastMapRow = '            |';
  await waitForScreen(page, (text) => text.endsWith(line.slice(narrow)), 'the line wrapped');
  for (const width of [1400, 500]) {
    const before = await columns();
    await page.setViewportSize({ width, height: 500 });
    await page.waitForFunction((was) =>
      Number(document.getElementById('terminal').dataset.columns) !== was, before);
    const cols = await columns();
    const rows = [];
    for (let at = 0; at < line.length; at += cols) rows.push(line.slice(at, at + cols));
    await waitForScreen(page, (text) => text.endsWith([lastMapRow, ...rows].join('\n')),
      `the line in ${rows.length} rows of ${cols}`);
    assert.deepEqual((await tail()).slice(-rows.length - 1), [lastMapRow, ...rows]);
  }
  await page.keyboard.press('Enter');
  await waitForLastRow(page, '[life:999]>');
  await game.close();
});

test('keys typed while the kept game is restored keep their line; Up offers the half-typed one',
  async () => {
    const game = await openGame(session);
    const { page } = game;
    // Enough looks for the restoring to outlast the first keys.
    const file = path.join(os.tmpdir(), `starveling-ahead-${process.pid}.txt`);
    fs.writeFileSync(file, 'l\n'.repeat(1e6) + 'half');
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'),
      page.click('#replay')]);
    await chooser.setFiles(file);
    await waitForLastRow(page, '[life:1000]> half');
    fs.rmSync(file);
    await page.reload();
    await page.waitForSelector('#terminal[aria-busy]', { state: 'attached' });
    await page.keyboard.type('x');
    await waitForLastRow(page, '[life:1000]> x');
    await page.keyboard.press('ArrowUp');
    await waitForLastRow(page, '[life:1000]> half');
    await page.keyboard.press('ArrowDown');
    await waitForLastRow(page, '[life:1000]> x');
    await game.close();
  });

test('a half-typed line outlasts a reload and a closed tab: it is back on the line', async () => {
  const game = await openGame(session);
  const { page, context } = game;
  await typeLine(page, 'n');
  await page.keyboard.type('drop aw');
  await page.reload();
  // The line is back as it was, the cursor at its end; Up goes to the game's own lines and Down
  // comes back to it.
  await waitForLastRow(page, '[life:999]> drop aw');
  await page.keyboard.press('ArrowUp');
  await waitForLastRow(page, '[life:999]> n');
  await page.keyboard.press('ArrowDown');
  await waitForLastRow(page, '[life:999]> drop aw');
  await page.close();

  const again = await context.newPage();
  const errors = watchErrors(again);
  await again.goto(session.address);
  await waitForLastRow(again, '[life:999]> drop aw');
  // Played, it is a line of the game like any other, and no draft is kept any more.
  await again.keyboard.type('ay');
  await again.keyboard.press('Enter');
  await waitForScreen(again, (text) => text.endsWith('You don\'t have away!\n[life:999]>'),
    'the reply');
  await again.reload();
  await waitForLastRow(again, '[life:999]>');
  await again.keyboard.press('ArrowUp');
  await waitForLastRow(again, '[life:999]> drop away');
  await again.keyboard.press('ArrowUp');
  await waitForLastRow(again, '[life:999]> n');
  // A line left by a Replay file is kept as one typed.
  await again.keyboard.press('Control+U');
  const file = path.join(os.tmpdir(), `starveling-draft-${process.pid}.txt`);
  fs.writeFileSync(file, 's\nla ch');
  const [chooser] = await Promise.all([again.waitForEvent('filechooser'),
    again.click('#replay')]);
  await chooser.setFiles(file);
  await waitForLastRow(again, '[life:998]> la ch');
  fs.rmSync(file);
  await again.reload();
  await waitForLastRow(again, '[life:998]> la ch');
  // A new game has no line from an old one.
  await again.keyboard.press('Control+U');
  await again.keyboard.type('half');
  await again.click('#new-game');
  await again.reload();
  await waitForLastRow(again, '[life:1000]>');
  await again.keyboard.press('ArrowUp');
  await again.keyboard.type('x');
  await waitForLastRow(again, '[life:1000]> x');
  assert.deepEqual(errors, []);
  await game.close();
});
