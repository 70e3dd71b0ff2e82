// What every browser test shares: Debian's chromium through playwright-core, the site served
// from this machine or opened from the file system, the screen as the player sees it, and the
// page's errors, which no test may meet.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { chromium } = require('playwright-core');

const SITE = process.env.STARVELING_SITE;
const GAMES = process.env.STARVELING_GAMES;
if (!SITE || !GAMES) throw new Error('run through ctest: STARVELING_SITE and STARVELING_GAMES');

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };

// A static server of the site on the loopback address, as `python3 -m http.server` would be.
function serveSite() {
  const server = http.createServer((request, response) => {
    const name = path.join(SITE, decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = name.endsWith(path.sep) ? path.join(name, 'index.html') : name;
    fs.readFile(file, (error, body) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'text/plain' });
      response.end(body);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

async function launch() {
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: '/usr/bin/chromium', args });
}

// One browser and one server for a test file; each test opens its own page.
async function startBrowser() {
  const browser = await launch();
  const server = await serveSite();
  const address = `http://127.0.0.1:${server.address().port}/`;
  return {
    browser,
    address,
    fileAddress: pathToFileURL(path.join(SITE, 'index.html')).href,
    async close() {
      await browser.close();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

// The page at the address, with its errors collected; resolves once the first prompt shows.
// Options: the browser context's (a window size, touch, permissions), a script run before the
// page's own, a context to open it in (which the caller then closes), and what to wait for.
async function openGame(session, address = session.address, options = {}) {
  const context = options.context ||
    await session.browser.newContext({ acceptDownloads: true, ...options.contextOptions });
  if (options.init) await context.addInitScript(options.init);
  const page = await context.newPage();
  const errors = watchErrors(page);
  await page.goto(address);
  await waitForScreen(page, options.ready || ((text) => text.includes('[life:1000]>')),
    'the first prompt');
  return {
    page,
    context,
    errors,
    async close() {
      assert.deepEqual(errors, [], 'the page met errors');
      if (!options.context) await context.close();
      else await page.close();
    },
  };
}

function watchErrors(page) {
  const errors = [];
  page.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning')
      errors.push(`console ${message.type()}: ${message.text()}`);
  });
  page.on('requestfailed', (request) => errors.push(`request failed: ${request.url()}`));
  return errors;
}

// The terminal's rows as the player sees them, each without its trailing blanks.
function screenRows(page) {
  return page.evaluate(() => Array.from(document.querySelectorAll('.xterm-rows > div'),
    (row) => row.textContent.replace(/\u00a0/g, ' ').replace(/ +$/, '')));
}

async function screenText(page) {
  return (await screenRows(page)).join('\n').replace(/\n+$/, '');
}

// Waits until the screen satisfies the test, for ten seconds unless told otherwise.
async function waitForScreen(page, test, what = 'the expected screen', seconds = 10) {
  const deadline = Date.now() + seconds * 1000;
  let text = '';
  while (Date.now() < deadline) {
    text = await screenText(page);
    if (test(text)) return text;
    await page.waitForTimeout(20);
  }
  assert.fail(`the screen never showed ${what}:\n${text}`);
}

// Waits until the last row with anything on it, where the line being typed is, reads so.
async function waitForLastRow(page, expected) {
  await waitForScreen(page, (text) => text.split('\n').filter((row) => row !== '').pop() === expected,
    JSON.stringify(expected) + ' on the last row');
}

function bells(page) {
  return page.evaluate(() => Number(document.getElementById('terminal').dataset.bells || 0));
}

// What a button downloads: its file name and its bytes.
async function download(page, button) {
  const [file] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
  const body = fs.readFileSync(await file.path());
  return { name: file.suggestedFilename(), body };
}

// Types a line and presses Enter: the game has played it when this returns, since the terminal
// hands each key to the page as it comes.
async function typeLine(page, text) {
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

// Whether the terminal draws its cursor: waits a moment for it, since the terminal draws what
// it is given on its next frame.
async function cursorShown(page) {
  try {
    await page.waitForSelector('.xterm-rows .xterm-cursor', { timeout: 500 });
    return true;
  } catch {
    return false;
  }
}

// The game has ended: the page offers a new one.
function isOver(page) {
  return page.evaluate(() => document.getElementById('new-game').classList.contains('offered'));
}

function gameFile(name) {
  return fs.readFileSync(path.join(GAMES, name));
}

// The lines the console reads from a script: each ended by a line feed; a last line cut off
// by the end of the input is never read.
function scriptLines(script) {
  const lines = script.toString('utf8').split('\n');
  lines.pop();
  return lines;
}

function recordedGames() {
  return fs.readdirSync(GAMES).filter((name) => name.endsWith('.in'))
    .map((name) => name.slice(0, -3)).sort();
}

module.exports = {
  startBrowser, openGame, watchErrors, screenRows, screenText, waitForScreen, waitForLastRow, bells,
  download, typeLine, cursorShown, isOver, gameFile, scriptLines, recordedGames, SITE,
};
