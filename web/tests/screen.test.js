// The page on the screens players have, from a desktop's to a small phone's: the line being
// typed stays in the window after a few commands, nothing scrolls sideways, the look view fits
// across, no control covers the terminal; the phone's row of keys; size and theme remembered.
// Each size leaves a screenshot in STARVELING_SCREENS for a person to look at.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test, before, after } = require('node:test');
const {
  startBrowser, openGame, screenRows, waitForLastRow, waitForScreen, typeLine,
} = require('./browser.js');
const { playFragment } = require('./made-links.js');

const SCREENS = process.env.STARVELING_SCREENS;
const COMMANDS = ['n', 'l', 'i', 'e', 'la chest', 'w'];
// The rows of the look view after the six commands: map and text side by side, unwrapped.
const LOOK_ROW = /^ {12}\| In a \w+ tunnel at {2}\+0, \+1$/;

const SIZES = [
  { name: 'desktop-1920x1080', width: 1920, height: 1080 },
  { name: 'laptop-1366x768', width: 1366, height: 768 },
  { name: 'laptop-1280x800', width: 1280, height: 800 },
  { name: 'netbook-1024x600', width: 1024, height: 600 },
  { name: 'half-screen-960x950', width: 960, height: 950 },
  { name: 'phone-landscape-844x390', width: 844, height: 390, touch: true, colorScheme: 'dark' },
  { name: 'phone-390x844', width: 390, height: 844, touch: true, colorScheme: 'dark' },
  { name: 'small-320x480', width: 320, height: 480 },
];

function contextFor({ width, height, touch, colorScheme = 'light' }) {
  return {
    viewport: { width, height },
    colorScheme,
    ...(touch ? { hasTouch: true, isMobile: true, deviceScaleFactor: 2 } : {}),
  };
}

let session;
before(async () => {
  session = await startBrowser();
  if (SCREENS) fs.mkdirSync(SCREENS, { recursive: true });
});
after(async () => { await session.close(); });

// The boxes that matter, as the page lays them out.
function boxes(page) {
  return page.evaluate(() => {
    const box = (element) => element && element.getBoundingClientRect().toJSON();
    const rows = Array.from(document.querySelectorAll('.xterm-rows > div'));
    const typed = rows.filter((row) => row.textContent.startsWith('[life:')).pop();
    const keys = document.getElementById('keys');
    return {
      window: { width: innerWidth, height: innerHeight },
      scrollWidth: document.documentElement.scrollWidth,
      typed: box(typed),
      bar: box(document.getElementById('bar')),
      terminal: box(document.getElementById('terminal')),
      screen: box(document.querySelector('.xterm-screen')),
      scrollbar: box(document.querySelector('.xterm-scrollable-element > .scrollbar.vertical')),
      keys: getComputedStyle(keys).display === 'none' ? null : box(keys),
      newGame: box(document.getElementById('new-game')),
    };
  });
}

for (const size of SIZES) {
  test(`${size.name}: after six commands the typed line is in the window, nothing scrolls sideways`,
    async () => {
      const game = await openGame(session, session.address, { contextOptions: contextFor(size) });
      const { page } = game;
      for (const command of COMMANDS) await typeLine(page, command);
      await waitForLastRow(page, '[life:997]>');
      const rows = await screenRows(page);
      assert.ok(rows.some((row) => LOOK_ROW.test(row)),
        `the look view unwrapped:\n${rows.join('\n')}`);
      const at = await boxes(page);
      const where = JSON.stringify(at, null, 1);
      assert.ok(at.typed, where);
      assert.ok(at.typed.top >= at.terminal.top && at.typed.bottom <= at.terminal.bottom + 0.5,
        `the typed row inside the terminal: ${where}`);
      assert.ok(at.typed.bottom <= at.window.height, `the typed row inside the window: ${where}`);
      assert.ok(at.scrollWidth <= at.window.width, `no sideways scroll: ${where}`);
      assert.ok(at.screen.right <= at.window.width, where);
      assert.ok(at.bar.bottom <= at.terminal.top + 0.5, `the bar above the terminal: ${where}`);
      assert.ok(at.newGame.right <= at.window.width && at.newGame.bottom <= at.bar.bottom, where);
      // The scrollbar lies beside the last column, not over it.
      if (at.scrollbar) assert.ok(at.scrollbar.left >= at.screen.right - 0.5, where);
      if (size.touch) {
        assert.ok(at.keys, 'a touch screen has the row of keys');
        assert.ok(at.keys.top >= at.terminal.bottom - 0.5 && at.keys.bottom <= at.window.height,
          where);
      } else {
        assert.equal(at.keys, null, 'a mouse and a keyboard need no row of keys');
      }
      if (SCREENS) await page.screenshot({ path: path.join(SCREENS, `${size.name}.png`) });
      await game.close();
    });
}

test('the terminal follows the window as it changes, and the line typed is drawn for it',
  async () => {
    const game = await openGame(session, session.address,
      { contextOptions: { viewport: { width: 1280, height: 800 } } });
    const { page } = game;
    await typeLine(page, 'n');
    await page.keyboard.type('look at the chest');
    const wide = await boxes(page);
    await page.setViewportSize({ width: 400, height: 500 });
    await waitForLastRow(page, '[life:999]> look at the chest');
    await page.keyboard.type(' now');
    await waitForLastRow(page, '[life:999]> look at the chest now');
    const narrow = await boxes(page);
    assert.ok(narrow.screen.width < wide.screen.width / 2);
    assert.ok(narrow.typed.bottom <= 500 && narrow.scrollWidth <= 400, JSON.stringify(narrow));
    await game.close();
  });

test('narrow windows put the controls behind a menu that opens, works and closes', async () => {
  const game = await openGame(session, session.address,
    { contextOptions: { viewport: { width: 390, height: 700 } } });
  const { page } = game;
  assert.ok(!(await page.isVisible('#save-commands')));
  await page.click('#menu');
  assert.equal(await page.getAttribute('#menu', 'aria-expanded'), 'true');
  const tools = ['copy-link', 'save-commands', 'save-transcript', 'replay', 'font-size', 'theme'];
  for (const id of tools)
    assert.ok(await page.isVisible(`#${id}`), id);
  const menu = await page.evaluate(() => document.getElementById('tools').getBoundingClientRect()
    .toJSON());
  assert.ok(menu.left >= 0 && menu.right <= 390 && menu.bottom <= 700, JSON.stringify(menu));
  await page.selectOption('#theme', 'contrast');
  assert.equal(await page.getAttribute('html', 'data-theme'), 'contrast');
  await page.click('.help summary');
  if (SCREENS) await page.screenshot({ path: path.join(SCREENS, 'menu-390x700-contrast.png') });
  await page.keyboard.press('Escape');
  assert.ok(!(await page.isVisible('#save-commands')));
  assert.equal(await page.getAttribute('#menu', 'aria-expanded'), 'false');
  await game.close();
});

// Where the bar's controls are: whether the Menu holds them, each button of the row by its
// box, and the status's.
function barLayout(page) {
  return page.evaluate(() => {
    const box = (element) => element.getBoundingClientRect().toJSON();
    const ids = ['copy-link', 'font-size', 'theme', 'new-game', 'save-commands',
      'save-transcript', 'replay', 'saved-games', 'screen-reader'];
    const status = document.getElementById('status');
    return {
      menu: getComputedStyle(document.getElementById('menu')).display !== 'none',
      controls: ids.map((id) => ({ id, ...box(document.getElementById(id)) })),
      status: box(status),
      lineHeight: parseFloat(getComputedStyle(status).fontSize) * 1.25,
      width: innerWidth,
    };
  });
}

// With the status and Saved games… shown: one row with the status in it where the window is wide,
// the status on a row of its own below the buttons where it would be squeezed, the Menu where
// the buttons do not fit; the layout follows the window both ways, and the button's going.
const BAR_WIDTHS = [
  { width: 1920, layout: 'one row' },
  { width: 1280, layout: 'status below' },
  { width: 1000, layout: 'menu' },
  { width: 1280, layout: 'status below' },
];

test('the bar at 1920, 1280 and 1000 px with Saved games shown: a row, a row and the status ' +
  'below it, a menu', async () => {
  const game = await openGame(session, session.address,
    { contextOptions: { viewport: { width: 1920, height: 800 } } });
  const { page } = game;
  await typeLine(page, 'n');
  // A link opened over the game puts it among the saved games, and the status says so.
  await page.evaluate((hash) => { location.hash = hash; }, playFragment('s\n'));
  await page.waitForFunction(() => /under Saved games/.test(document.getElementById('status')
    .textContent));
  assert.ok(await page.isVisible('#saved-games'));
  for (const { width, layout } of BAR_WIDTHS) {
    await page.setViewportSize({ width, height: 800 });
    await page.waitForTimeout(200);
    const at = await barLayout(page);
    const where = `${width} px: ${JSON.stringify(at)}`;
    assert.equal(at.menu, layout === 'menu', where);
    if (layout === 'menu') continue;
    const row = at.controls[0];
    for (const control of at.controls) {
      assert.ok(control.width > 0 && control.right <= at.width, `${control.id} at ${where}`);
      assert.ok(Math.abs(control.top + control.height / 2 - (row.top + row.height / 2)) < 2,
        `${control.id} in the row at ${where}`);
    }
    assert.ok(at.status.height <= at.lineHeight + 1, `the status in one line at ${where}`);
    if (layout === 'one row') {
      assert.ok(at.status.top < row.bottom, `the status in the row at ${where}`);
    } else {
      assert.ok(at.status.top >= row.bottom - 0.5, `the status below the row at ${where}`);
    }
  }
  // Forgotten, the saved game takes its button with it, and the row its room.
  await page.setViewportSize({ width: 1200, height: 800 });
  await page.waitForTimeout(200);
  assert.ok((await barLayout(page)).menu, 'Saved games… leaves no room at 1200 px');
  await page.click('#menu');
  await page.click('#saved-games');
  await page.click('#saved-games-dialog button:text-is("Forget")');
  await page.keyboard.press('Escape');
  await page.waitForTimeout(200);
  assert.equal((await barLayout(page)).menu, false, 'the row fits again at 1200 px');
  await game.close();
});

const KEY_BUTTONS = ['Tab', 'Up', 'Down', 'Left', 'Right', 'Ctrl-C', 'Enter'];

test('on a phone the row of keys works as the keys do, and keeps the focus in the terminal',
  async () => {
    const game = await openGame(session, session.address,
      { contextOptions: contextFor({ width: 390, height: 844, touch: true }) });
    const { page } = game;
    const press = (name) => page.getByRole('button', { name, exact: true }).tap();
    for (const name of KEY_BUTTONS) assert.ok(await page.getByRole('button', { name, exact: true })
      .isVisible(), name);
    const focused = () => page.evaluate(() => document.activeElement.className);
    const steps = [
      [() => page.keyboard.type('no'), '[life:1000]> no'],
      [() => press('Tab'), '[life:1000]> north'],
      [() => press('Enter'), '[life:999]>'],
      [() => page.keyboard.type('abc'), '[life:999]> abc'],
      [() => press('Left'), null],
      [() => press('Left'), null],
      [() => page.keyboard.type('X'), '[life:999]> aXbc'],
      [() => press('Right'), null],
      [() => page.keyboard.type('Y'), '[life:999]> aXbYc'],
      [() => press('Ctrl-C'), '[life:999]>'],
      [() => press('Up'), '[life:999]> north'],
      [() => press('Down'), '[life:999]>'],
    ];
    for (const [step, row] of steps) {
      await step();
      if (row) await waitForLastRow(page, row);
      assert.equal(await focused(), 'xterm-helper-textarea');
    }
    const rows = (await screenRows(page)).filter((row) => row !== '');
    assert.equal(rows[rows.length - 2], '[life:999]> aXbYc^C');
    await game.close();
  });

test('on a phone a tap on the terminal gives it the focus, and the page does not zoom',
  async () => {
    const game = await openGame(session, session.address,
      { contextOptions: contextFor({ width: 390, height: 844, touch: true }) });
    const { page } = game;
    await page.evaluate(() => document.activeElement.blur());
    await page.tap('#terminal');
    assert.equal(await page.evaluate(() => document.activeElement.className),
      'xterm-helper-textarea');
    // A phone zooms into a field with text under 16 pixels that takes the focus.
    const fieldFont = await page.evaluate(() => parseFloat(getComputedStyle(
      document.querySelector('.xterm-helper-textarea')).fontSize));
    assert.ok(fieldFont >= 16, `${fieldFont}px`);
    assert.equal(await page.evaluate(() => visualViewport.scale), 1);
    await page.keyboard.type('n');
    await page.getByRole('button', { name: 'Enter', exact: true }).tap();
    await waitForLastRow(page, '[life:999]>');
    await game.close();
  });

// The font size of the terminal's rows and the theme's colours, as drawn.
function looks(page) {
  return page.evaluate(() => ({
    theme: document.documentElement.dataset.theme,
    fontSize: parseFloat(getComputedStyle(document.querySelector('.xterm-rows')).fontSize),
    background: getComputedStyle(document.getElementById('terminal')).backgroundColor,
  }));
}

test('the theme follows the system until one is chosen; size and theme outlast a reload',
  async () => {
    const context = await session.browser.newContext({ colorScheme: 'dark',
      viewport: { width: 1280, height: 800 } });
    const game = await openGame(session, session.address, { context });
    const { page } = game;
    assert.deepEqual(await looks(page),
      { theme: 'dark', fontSize: 15, background: 'rgb(0, 0, 0)' });
    await page.click('.help summary');
    if (SCREENS) await page.screenshot({ path: path.join(SCREENS, 'keys-help-1280x800-dark.png') });
    await page.click('.help summary');
    await page.emulateMedia({ colorScheme: 'light' });
    await page.waitForFunction(() => document.documentElement.dataset.theme === 'light');
    await page.selectOption('#theme', 'contrast');
    await page.selectOption('#font-size', '20');
    await page.waitForFunction(() => parseFloat(getComputedStyle(
      document.querySelector('.xterm-rows')).fontSize) === 20);
    await page.reload();
    await waitForScreen(page, (text) => text.includes('[life:1000]>'), 'the prompt again');
    assert.equal(await page.inputValue('#theme'), 'contrast');
    assert.equal(await page.inputValue('#font-size'), '20');
    assert.deepEqual(await looks(page), { theme: 'contrast', fontSize: 20,
      background: 'rgb(0, 0, 0)' });
    await page.selectOption('#theme', 'system');
    assert.equal((await looks(page)).theme, 'light');
    await game.close();
    await context.close();
  });

test('where the look view would not fit across, the font gets smaller instead', async () => {
  const game = await openGame(session, session.address,
    { contextOptions: { viewport: { width: 320, height: 480 } } });
  const { page } = game;
  await page.click('#menu');
  await page.selectOption('#font-size', '24');
  await page.keyboard.press('Escape');
  await page.click('#terminal');
  await typeLine(page, 'n');
  await waitForLastRow(page, '[life:999]>');
  const rows = await screenRows(page);
  assert.ok(rows.some((row) => LOOK_ROW.test(row)), rows.join('\n'));
  assert.ok((await looks(page)).fontSize < 12);
  await game.close();
});
