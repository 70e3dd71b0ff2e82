// The page on touch phones: a swipe scrolls the output, the text size works (a larger size a
// larger font in fewer columns, the default the largest at which the look view fits across),
// and landscape with the keyboard open leaves a terminal to play in. Screenshots of the phones
// in light and dark go to STARVELING_SCREENS for a person to look at.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test, before, after } = require('node:test');
const {
  startBrowser, openGame, screenRows, waitForLastRow, typeLine,
} = require('./browser.js');
const { playFragment } = require('./made-links.js');

const SCREENS = process.env.STARVELING_SCREENS;
const LOOK_COLUMNS = 52;

const PHONES = [
  { name: 'phone-390x844', width: 390, height: 844 },
  { name: 'phone-landscape-844x390', width: 844, height: 390 },
  { name: 'small-phone-320x568', width: 320, height: 568 },
];

function phone({ width, height }, colorScheme = 'dark') {
  return { viewport: { width, height }, colorScheme, hasTouch: true, isMobile: true,
    deviceScaleFactor: 2 };
}

let session;
before(async () => {
  session = await startBrowser();
  if (SCREENS) fs.mkdirSync(SCREENS, { recursive: true });
});
after(async () => { await session.close(); });

async function shoot(page, name) {
  if (SCREENS) await page.screenshot({ path: path.join(SCREENS, `${name}.png`) });
}

// The terminal as drawn: its font, columns and rows, the height of a row, and the width the
// fit had to lay the columns out in.
function terminal(page) {
  return page.evaluate(() => {
    const element = document.getElementById('terminal');
    const style = getComputedStyle(element);
    const screen = document.querySelector('.xterm-screen').getBoundingClientRect();
    const scrollbar = document.querySelector('.xterm-scrollable-element > .scrollbar.vertical');
    const rows = document.querySelectorAll('.xterm-rows > div').length;
    return {
      fontSize: parseFloat(getComputedStyle(document.querySelector('.xterm-rows')).fontSize),
      columns: Number(element.dataset.columns),
      rows,
      rowHeight: screen.height / rows,
      cellWidth: screen.width / Number(element.dataset.columns),
      room: element.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) -
        (scrollbar ? scrollbar.getBoundingClientRect().width : 0),
    };
  });
}

// A finger on the screen, through the browser's own touch input: down at (x, y), moved by dy in
// steps, held still, lifted.
async function swipe(page, x, y, dy) {
  const cdp = await page.context().newCDPSession(page);
  const touch = (type, at) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: at === null ? [] : [{ x, y: at }] });
  await touch('touchStart', y);
  const steps = 10;
  for (let step = 1; step <= steps; step++) await touch('touchMove', y + (dy * step) / steps);
  // Held still before it is lifted, so the swipe ends where the finger did, with no flick.
  await page.waitForTimeout(200);
  await touch('touchEnd', null);
  await cdp.detach();
}

test('a swipe down brings back earlier output row for row; a swipe up goes back to the end',
  async () => {
    const game = await openGame(session, session.address, { contextOptions: phone(PHONES[0]) });
    const { page } = game;
    // Lines of their own, each different, far more of them than the screen has rows.
    for (let i = 1; i <= 40; i++) await typeLine(page, `drop thing${i}`);
    await waitForLastRow(page, '[life:1000]>');
    const bottom = await screenRows(page);
    const { rowHeight, rows } = await terminal(page);
    const box = await page.evaluate(() => document.getElementById('terminal')
      .getBoundingClientRect().toJSON());
    const distance = 300;
    await swipe(page, box.left + box.width / 2, box.top + 100, distance);
    const moved = Math.floor(distance / rowHeight);
    assert.ok(moved > 5 && moved < rows, `${moved} rows`);
    const scrolled = await screenRows(page);
    // What was at the top is now `moved` rows further down, and the rows above it are those
    // that were printed before it.
    assert.deepEqual(scrolled.slice(moved), bottom.slice(0, rows - moved));
    assert.notEqual(scrolled[scrolled.length - 1], '[life:1000]>');
    assert.equal(await page.evaluate(() => window.scrollY), 0, 'the page itself stays put');
    await swipe(page, box.left + box.width / 2, box.top + 400, -distance - 2 * rowHeight);
    assert.deepEqual(await screenRows(page), bottom);
    // A swipe is not a tap: the terminal's focus is as it was, and typing goes on.
    await typeLine(page, 'n');
    await waitForLastRow(page, '[life:999]>');
    await game.close();
  });

test('a tap is still a tap, and a flick goes on scrolling after the finger leaves', async () => {
  const game = await openGame(session, session.address, { contextOptions: phone(PHONES[0]) });
  const { page } = game;
  for (let i = 1; i <= 40; i++) await typeLine(page, `drop thing${i}`);
  await page.evaluate(() => document.activeElement.blur());
  await page.tap('#terminal');
  assert.equal(await page.evaluate(() => document.activeElement.className),
    'xterm-helper-textarea');
  const box = await page.evaluate(() => document.getElementById('terminal')
    .getBoundingClientRect().toJSON());
  const bottom = await screenRows(page);
  const { rowHeight } = await terminal(page);
  const cdp = await page.context().newCDPSession(page);
  const x = box.left + box.width / 2;
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y: 200 }] });
  for (const y of [240, 280, 320, 360])
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y }] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await page.waitForTimeout(1500);
  await cdp.detach();
  // The finger went 160 pixels; the flick took the output further than that, and stopped.
  const moved = (await screenRows(page)).indexOf(bottom[0]);
  assert.ok(moved > Math.floor(160 / rowHeight) + 2, `moved ${moved} rows`);
  assert.ok(moved < bottom.length, `moved ${moved} rows`);
  await game.close();
});

// The sizes on the control, in order: the default first.
const SIZES = ['fit', '16', '20', '24'];

for (const size of PHONES) {
  test(`${size.name}: the default size is the largest at which the look view fits; a larger ` +
    'one gives a larger font and fewer columns', async () => {
    const game = await openGame(session, session.address, { contextOptions: phone(size) });
    const { page } = game;
    assert.equal(await page.inputValue('#font-size'), 'fit');
    const drawn = [];
    for (const chosen of SIZES) {
      await page.evaluate((value) => {
        const select = document.getElementById('font-size');
        select.value = value;
        select.dispatchEvent(new Event('change'));
      }, chosen);
      await page.waitForTimeout(50);
      drawn.push({ chosen, ...(await terminal(page)) });
    }
    const [fit, ...chosen] = drawn;
    const where = JSON.stringify(drawn);
    // The default: the look view fits across, and half a pixel more would not.
    assert.ok(fit.columns >= LOOK_COLUMNS, where);
    assert.ok(fit.fontSize <= 15, where);
    if (fit.fontSize < 15) {
      const larger = (fit.cellWidth * (fit.fontSize + 0.5)) / fit.fontSize;
      assert.ok(larger * LOOK_COLUMNS > fit.room, where);
    }
    for (const each of chosen) assert.equal(each.fontSize, Number(each.chosen), where);
    for (let i = 1; i < drawn.length; i++) {
      if (drawn[i].fontSize <= drawn[i - 1].fontSize) continue;
      assert.ok(drawn[i].columns < drawn[i - 1].columns, where);
    }
    await game.close();
  });
}

test('on a phone the size chosen outlasts a reload, and the typed line stays in view at it',
  async () => {
    const context = await session.browser.newContext(phone(PHONES[0], 'light'));
    const game = await openGame(session, session.address, { context });
    const { page } = game;
    await page.click('#menu');
    await page.selectOption('#font-size', '20');
    await page.keyboard.press('Escape');
    await page.tap('#terminal');
    for (const command of ['n', 'l', 'i']) await typeLine(page, command);
    await page.reload();
    await waitForLastRow(page, '[life:999]>');
    assert.equal((await terminal(page)).fontSize, 20);
    const typed = await page.evaluate(() => Array.from(
      document.querySelectorAll('.xterm-rows > div'))
      .filter((row) => row.textContent.startsWith('[life:')).pop().getBoundingClientRect().bottom);
    const keys = await page.evaluate(() => document.getElementById('keys')
      .getBoundingClientRect().top);
    assert.ok(typed <= keys + 0.5, `${typed} below the keys at ${keys}`);
    await shoot(page, 'phone-390x844-20px-light');
    await game.close();
    await context.close();
  });

// The keyboard open in landscape leaves this much of the window's 390 pixels.
const KEYBOARD_LEFT = 170;

// A browser that lays the page out behind the keyboard and says so only through the visual
// viewport, as the phones' own browsers do.
function keyboardOverlay() {
  const view = new EventTarget();
  let height = null;
  for (const [name, value] of Object.entries({
    height: () => (height === null ? window.innerHeight : height),
    width: () => window.innerWidth, scale: () => 1, offsetTop: () => 0, offsetLeft: () => 0,
    pageTop: () => 0, pageLeft: () => 0,
  })) Object.defineProperty(view, name, { get: value });
  Object.defineProperty(window, 'visualViewport', { value: view });
  window.showKeyboard = (left) => {
    height = left;
    view.dispatchEvent(new Event('resize'));
  };
}

const KEYBOARDS = [
  { name: 'the page resized for the keyboard',
    open: (page) => page.setViewportSize({ width: 844, height: KEYBOARD_LEFT }) },
  { name: 'the keyboard laid over the page', init: keyboardOverlay,
    open: (page) => page.evaluate((left) => window.showKeyboard(left), KEYBOARD_LEFT) },
];

for (const { name, init, open } of KEYBOARDS) {
  for (const colorScheme of ['dark', 'light']) {
    test(`landscape with the keyboard open, ${name}, ${colorScheme}: a terminal of rows to play ` +
      'in, the typed line and the keys above the keyboard', async () => {
      const game = await openGame(session, session.address,
        { contextOptions: phone(PHONES[1], colorScheme), init });
      const { page } = game;
      for (const command of ['n', 'l']) await typeLine(page, command);
      await open(page);
      await page.waitForTimeout(200);
      await page.keyboard.type('get');
      await waitForLastRow(page, '[life:999]> get');
      const at = await page.evaluate(() => {
        const box = (element) => element.getBoundingClientRect().toJSON();
        const typed = Array.from(document.querySelectorAll('.xterm-rows > div'))
          .filter((row) => row.textContent.startsWith('[life:')).pop();
        return {
          typed: box(typed), terminal: box(document.getElementById('terminal')),
          keys: box(document.getElementById('keys')),
          newGame: box(document.getElementById('new-game')),
          menu: box(document.getElementById('menu')),
          rows: document.querySelectorAll('.xterm-rows > div').length,
        };
      });
      const where = JSON.stringify(at, null, 1);
      assert.ok(at.rows >= 7, `${at.rows} rows: ${where}`);
      assert.ok(at.typed.bottom <= KEYBOARD_LEFT && at.typed.bottom <= at.terminal.bottom + 0.5,
        where);
      for (const control of [at.keys, at.newGame, at.menu])
        assert.ok(control.bottom <= KEYBOARD_LEFT && control.height >= 24, where);
      // Beside the terminal, not over it.
      assert.ok(at.keys.left >= at.terminal.right - 0.5 &&
        at.newGame.left >= at.terminal.right - 0.5,
        `the controls beside the terminal: ${where}`);
      const how = init ? 'overlay' : 'resized';
      await shoot(page, `keyboard-landscape-844x390-${how}-${colorScheme}`);
      // The keys still work, and the page is as it was once the keyboard goes.
      await page.getByRole('button', { name: 'Enter', exact: true }).tap();
      await waitForLastRow(page, '[life:999]>');
      await game.close();
    });
  }
}

test('landscape with the keyboard open, a watched game: the turns above the terminal, every ' +
  'key and the status beside it above the keyboard', async () => {
  const game = await openGame(session, session.address, { contextOptions: phone(PHONES[1]) });
  const { page } = game;
  await typeLine(page, 'n');
  await page.setViewportSize({ width: 844, height: KEYBOARD_LEFT });
  // A link over the game: the status speaks of both, in more words than one line holds.
  await page.evaluate((hash) => { location.hash = hash; }, playFragment('e\ne\npry\n'));
  await page.waitForFunction(() => /under Saved games/.test(document.getElementById('status')
    .textContent));
  await page.getByRole('button', { name: 'A turn back' }).tap();
  await page.waitForFunction(() => document.getElementById('turn-shown').textContent
    .startsWith('Turn 2 of 3'));
  const at = await page.evaluate(() => {
    const box = (element) => element.getBoundingClientRect().toJSON();
    return {
      turns: box(document.getElementById('turns')),
      terminal: box(document.getElementById('terminal')),
      status: box(document.getElementById('status')),
      controls: Array.from(document.querySelectorAll('#keys button, #new-game, #menu, ' +
        '#turns button, #turns input'), (element) => ({ name: element.textContent,
        ...box(element) })),
      rows: document.querySelectorAll('.xterm-rows > div').length,
    };
  });
  const where = JSON.stringify(at, null, 1);
  assert.ok(at.rows >= 6, `${at.rows} rows: ${where}`);
  assert.ok(at.turns.bottom <= at.terminal.top + 0.5, where);
  assert.ok(at.status.bottom <= KEYBOARD_LEFT, where);
  for (const control of at.controls)
    assert.ok(control.bottom <= KEYBOARD_LEFT && control.height >= 24, `${control.name}: ${where}`);
  await shoot(page, 'keyboard-landscape-844x390-turns');
  await game.close();
});

for (const size of PHONES) {
  for (const colorScheme of ['light', 'dark']) {
    test(`${size.name} in ${colorScheme}: a game and the open menu, for the screenshots`,
      async () => {
        const game = await openGame(session, session.address,
          { contextOptions: phone(size, colorScheme) });
        const { page } = game;
        for (const command of ['n', 'open', 'l', 'i']) await typeLine(page, command);
        await waitForLastRow(page, '[life:991]>');
        await shoot(page, `${size.name}-${colorScheme}`);
        await page.tap('#menu');
        assert.equal(await page.getAttribute('#menu', 'aria-expanded'), 'true');
        await shoot(page, `${size.name}-${colorScheme}-menu`);
        await game.close();
      });
  }
}
