// What the page takes from strangers, in the browser: a short link of millions of lines and a
// megabyte of Replay file, played in slices with the tab answering and its memory bounded;
// escape sequences drawn as text; edited links and a deflate bomb refused; files that are not
// text refused; and the games a link, another tab or full storage would take, never lost unseen.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { test, before, after } = require('node:test');
const {
  startBrowser, openGame, watchErrors, screenRows, waitForScreen, waitForLastRow, download,
  typeLine, gameFile,
} = require('./browser.js');
const { playFragment, payloadFragment, gigabyteOfZeros } = require('./made-links.js');

// The console program beside the page's site, for what the game prints for given commands.
const CONSOLE = path.join(path.dirname(process.env.STARVELING_NATIVE_REPLAY), 'starveling');
// Its output up to the prompt where the input ends, before the report that the end brings.
function consoleOutput(commands) {
  const output = execFileSync(CONSOLE, { input: commands, maxBuffer: 1 << 30 });
  return output.subarray(0, output.lastIndexOf(']> ') + 3);
}

// A link's memory bound, held below: the page's JavaScript heap while a link of three million
// lines restores. The game's own memory is capped at 128 MiB by its build.
const HEAP_BOUND = 150 << 20;

let session;
let work;
before(async () => {
  session = await startBrowser();
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'starveling-strangers-'));
});
after(async () => {
  await session.close();
  fs.rmSync(work, { recursive: true, force: true });
});

const status = (page) => page.textContent('#status');
const busy = (page) => page.evaluate(() =>
  document.getElementById('terminal').getAttribute('aria-busy') === 'true');
// A long status or the Saved games button can put the bar's tools behind its menu.
async function saveFrom(page, button) {
  if (!(await page.isVisible(button)) && await page.isVisible('#menu')) await page.click('#menu');
  return (await download(page, button)).body;
}
async function saved(page) {
  return {
    transcript: await saveFrom(page, '#save-transcript'),
    commands: await saveFrom(page, '#save-commands'),
  };
}
async function heapUsed(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const { metrics } = await cdp.send('Performance.getMetrics');
  await cdp.detach();
  return metrics.find((metric) => metric.name === 'JSHeapUsedSize').value;
}

// Samples the page while it works until `done(page)`: the longest wait for it to answer, the
// largest heap, and whether the progress and its Stop were shown.
async function watchWork(page, done, seconds) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const deadline = Date.now() + seconds * 1000;
  const seen = { longestAnswerMs: 0, heap: 0, progress: false };
  while (!(await done(page))) {
    assert.ok(Date.now() < deadline, `the work did not end within ${seconds} s`);
    const asked = Date.now();
    seen.progress ||= await page.isVisible('#stop-work');
    seen.longestAnswerMs = Math.max(seen.longestAnswerMs, Date.now() - asked);
    const { metrics } = await cdp.send('Performance.getMetrics');
    seen.heap = Math.max(seen.heap, metrics.find((m) => m.name === 'JSHeapUsedSize').value);
    await page.waitForTimeout(50);
  }
  await cdp.detach();
  return seen;
}

// The list of saved games, from the bar or, in a narrow window, its menu.
async function openSavedGames(page) {
  if (await page.isVisible('#menu')) await page.click('#menu');
  await page.click('#saved-games');
  await page.waitForSelector('#saved-games-dialog', { state: 'visible' });
}

async function replayFile(page, name, bytes) {
  const file = path.join(work, name);
  fs.writeFileSync(file, bytes);
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#replay')]);
  await chooser.setFiles(file);
}

const LOOKS = 'l\n'.repeat(3e6);

test('a 7.8 KB link of three million looks restores in slices, answering, its heap bounded',
  async () => {
    const fragment = playFragment(LOOKS);
    assert.ok(fragment.length < 8000, `${fragment.length} characters`);
    const game = await openGame(session, `${session.address}#${fragment}`);
    const { page } = game;
    const seen = await watchWork(page, async (p) => !(await busy(p)) &&
      (await status(p)) !== '', 240);
    assert.equal(await status(page), 'The game from the link, played afresh.');
    // The tab answered all along, in the time of a slice and the machine's load, where the
    // whole replay would block it for as long as it takes.
    assert.ok(seen.progress, 'the progress was shown, with Stop');
    assert.ok(seen.longestAnswerMs < 1000, `the page took ${seen.longestAnswerMs} ms to answer`);
    assert.ok(seen.heap < HEAP_BOUND, `a heap of ${seen.heap} bytes`);
    console.log(`three million looks: longest answer ${seen.longestAnswerMs} ms, ` +
      `heap at most ${(seen.heap / 2 ** 20).toFixed(1)} MiB`);
    // The terminal holds the last of it; the commands are all there; the game goes on.
    const rows = (await screenRows(page)).filter((row) => row !== '');
    assert.equal(rows[rows.length - 1], '[life:1000]>');
    assert.equal(rows[rows.length - 2 - rows.slice(0, -1).reverse()
      .findIndex((row) => row.startsWith('[life:'))], '[life:1000]> l');
    assert.equal((await saveFrom(page, '#save-commands')).toString(), LOOKS);
    await typeLine(page, 'n');
    await waitForLastRow(page, '[life:999]>');
    // Too large for the storage as it is, the game is kept packed, and a reload brings it back.
    const kept = await page.evaluate(() => JSON.parse(localStorage.getItem('starveling.game')));
    assert.ok(kept.fragment.length < 10000, 'kept packed');
    await page.reload();
    await page.waitForFunction(() => document.getElementById('status').textContent ===
      'Game restored.', null, { timeout: 240000 });
    assert.equal((await saveFrom(page, '#save-commands')).toString(), `${LOOKS}n\n`);
    await game.close();
  });

// Two hundred names of 60,000 characters: each echoed and repeated in the game's reply, 24
// million characters in all, of which the terminal holds the last rows.
test('a link of long lines gives the terminal only its last rows, the heap bounded', async () => {
  const name = 'x'.repeat(60000);
  const commands = `get ${name}\n`.repeat(200);
  const game = await openGame(session, `${session.address}#${playFragment(commands)}`);
  const { page } = game;
  const seen = await watchWork(page, async (p) => !(await busy(p)) &&
    (await status(p)) !== '', 120);
  assert.equal(await status(page), 'The game from the link, played afresh.');
  assert.ok(seen.heap < HEAP_BOUND, `a heap of ${seen.heap} bytes`);
  const rows = (await screenRows(page)).filter((row) => row !== '');
  assert.equal(rows[rows.length - 1], '[life:1000]>');
  assert.match(rows[rows.length - 2], /^x+ here!$/);
  assert.equal((await saveFrom(page, '#save-commands')).toString(), commands);
  await game.close();
});

test('Stop ends a long restoring where it stands; the whole game waits under Saved games',
  async () => {
    const game = await openGame(session, `${session.address}#${playFragment(LOOKS)}`);
    const { page } = game;
    await page.waitForSelector('#stop-work', { state: 'visible', timeout: 30000 });
    assert.equal(await page.evaluate(() => document.activeElement.id), 'stop-work');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('status').textContent !== '');
    const [, played] = /^Stopped after ([\d,]+) of its 3,000,000 lines, which play on from here; the whole game is under Saved games\.$/
      .exec(await status(page)) || assert.fail(await status(page));
    const count = Number(played.replace(/,/g, ''));
    assert.ok(count > 0 && count < 3e6);
    assert.equal((await saveFrom(page, '#save-commands')).toString(), 'l\n'.repeat(count));
    await openSavedGames(page);
    assert.match(await page.textContent('#saved-games-dialog li'),
      /^3,000,000 lines: whole, when its restoring was stopped/);
    await page.click('#saved-games-dialog >> text=Close');
    await typeLine(page, 'n');
    await waitForLastRow(page, '[life:999]>');
    await game.close();
  });

test('a megabyte Replay file of looks plays to its end; the line typed meanwhile is the next',
  async () => {
    const game = await openGame(session);
    const { page } = game;
    const file = 'l\n'.repeat(1 << 19);
    await replayFile(page, 'looks.txt', file);
    // Typed while the file plays: it waits, and comes after the file, as typed.
    await page.waitForFunction(() =>
      document.getElementById('terminal').getAttribute('aria-busy') === 'true');
    await page.keyboard.type('i');
    const seen = await watchWork(page, async (p) => !(await busy(p)), 120);
    assert.ok(seen.longestAnswerMs < 1000, `the page took ${seen.longestAnswerMs} ms to answer`);
    await waitForLastRow(page, '[life:1000]> i');
    await page.keyboard.type('nv');
    await page.keyboard.press('Enter');
    await waitForLastRow(page, '[life:1000]>');
    const { transcript, commands } = await saved(page);
    assert.equal(commands.toString(), `${file}inv\n`);
    // Past what the page holds, the transcript is the game played afresh: the console's bytes.
    assert.ok(transcript.equals(consoleOutput(`${file}inv\n`)), `${transcript.length} bytes`);
    assert.equal(await status(page), '');
    await game.close();
  });

// A stranger's commands, each meant to draw on the terminal: a cleared screen and a fake report
// in bold green, a hyperlink, a bell, and the same as C1 controls. The game repeats the name.
const ESCAPES = [
  'get \x1b[2J\x1b[H\x1b[1;32mYOU SURVIVED! You managed to collect stuff worth 99999.00 gold.\x1b[0m',
  'get \x1b]8;;https://example.com/\x07here\x1b]8;;\x07\x1b[8m',
  'get \x9b2J\x9d8;;https://example.com/\x9c',
];

test('a link of escape sequences shows their bytes as text; the rows above stay', async () => {
  const commands = `n\n${ESCAPES.join('\n')}\n`;
  // A window tall enough for the whole game, so that every row above is still on the screen.
  const game = await openGame(session, `${session.address}#${playFragment(commands)}`, {
    ready: (text) => text.endsWith('[life:999]>'),
    contextOptions: { viewport: { width: 1280, height: 1600 } },
  });
  const { page } = game;
  const rows = await screenRows(page);
  assert.equal(rows[0], 'Welcome to the death trap.', 'nothing cleared the screen');
  const text = rows.join('\n');
  for (const [shown, reply] of [
    ['^[[2J^[[H^[[1;32mYOU SURVIVED! You managed to collect stuff worth 99999.00 gold.^[[0m',
      'There is no ^[[2J^[[H^[[1;32mYOU SURVIVED!'],
    ['^[]8;;https://example.com/^Ghere^[]8;;^G^[[8m', 'There is no ^[]8;;https://example.com/^G'],
    ['M-^[2JM-^]8;;https://example.com/M-^\\', 'There is no M-^[2JM-^]8;;'],
  ]) {
    assert.ok(text.includes(`]> get ${shown}`), `the line as typed: ${shown}`);
    assert.ok(text.includes(reply), `the reply: ${reply}`);
  }
  assert.equal(await page.$$eval('.xterm-rows a, .xterm-rows [style*="underline"]',
    (found) => found.length), 0, 'no link is drawn');
  // What is saved is what the game read and printed, control characters and all.
  const { transcript, commands: lines } = await saved(page);
  assert.equal(lines.toString(), commands);
  assert.ok(transcript.equals(consoleOutput(commands)));
  await game.close();
});

test('typed and pasted control characters are drawn as text, and the cursor stays with them',
  async () => {
    const game = await openGame(session);
    const { page } = game;
    await page.keyboard.insertText('get \u009b2J');
    await waitForLastRow(page, '[life:1000]> get M-^[2J');
    await page.keyboard.press('Home');
    await page.keyboard.press('End');
    await page.keyboard.type('x');
    await waitForLastRow(page, '[life:1000]> get M-^[2Jx');
    await page.keyboard.press('Enter');
    await waitForScreen(page, (text) => text.includes('There is no M-^[2Jx here!'), 'the reply');
    await game.close();
  });

// The page's own link of a game, and characters of it changed, left out and put in, a hundred
// in all, each opened over the game in play.
function edits(fragment, count) {
  const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
  let seed = 37;
  const next = (below) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % below;
  };
  const made = [];
  while (made.length < count) {
    const at = 'play='.length + next(fragment.length - 'play='.length);
    const ch = alphabet[next(alphabet.length)];
    const kind = next(3);
    const edit = kind === 0 ? fragment.slice(0, at) + ch + fragment.slice(at + 1)
      : kind === 1 ? fragment.slice(0, at) + fragment.slice(at + 1)
        : fragment.slice(0, at) + ch + fragment.slice(at);
    if (edit !== fragment) made.push(edit);
  }
  return made;
}

test('a hundred one-character edits of a link are each refused with a status', async () => {
  const game = await openGame(session, session.address,
    { contextOptions: { permissions: ['clipboard-read', 'clipboard-write'] } });
  const { page } = game;
  const script = gameFile('chest_loot.in').toString();
  for (const line of script.split('\n').slice(0, 9)) await typeLine(page, line);
  await page.click('#copy-link');
  await page.waitForFunction(() => document.getElementById('status').textContent !== '');
  const link = await page.evaluate(() => navigator.clipboard.readText());
  const fragment = link.slice(link.indexOf('#') + 1);
  const before = await saved(page);
  for (const edit of edits(fragment, 100)) {
    await page.evaluate(() => { document.getElementById('status').textContent = ''; });
    await page.evaluate((hash) => { location.hash = hash; }, edit);
    await page.waitForFunction(() => document.getElementById('status').textContent !== '');
    assert.match(await status(page), /^This link holds no game this page can play: it is cut or changed/,
      edit);
  }
  assert.deepEqual(await saved(page), before, 'the game in play is as it was');
  await game.close();
});

test('a link that unpacks to a gigabyte is refused within seconds, the heap bounded', async () => {
  const packed = await gigabyteOfZeros();
  for (const fragment of [payloadFragment(packed), `game=${packed.toString('base64url')}`]) {
    const game = await openGame(session, `${session.address}#${fragment}`);
    const { page } = game;
    await page.waitForFunction(() => document.getElementById('status').textContent !== '');
    const refusedAfterMs = await page.evaluate(() => performance.now());
    assert.match(await status(page), /unpacks to more than 16 MiB of commands/);
    assert.ok(refusedAfterMs < 5000, `refused after ${refusedAfterMs} ms`);
    const heap = await heapUsed(page);
    assert.ok(heap < 100 << 20, `a heap of ${heap} bytes`);
    await typeLine(page, 'n');
    await waitForLastRow(page, '[life:999]>');
    await game.close();
  }
});

test('a link opened over a kept game puts it under Saved games, to be opened again',
  async () => {
    const game = await openGame(session);
    const { page } = game;
    for (const line of ['n', 'open', 'i']) await typeLine(page, line);
    const mine = await saved(page);
    // An empty game's link changes nothing.
    await page.goto(`${session.address}#${playFragment('')}`);
    await page.waitForFunction(() => document.getElementById('status').textContent !== '');
    assert.equal(await status(page), 'This link holds an empty game; nothing changes.');
    assert.deepEqual(await saved(page), mine);
    assert.ok(!(await page.isVisible('#saved-games')), 'nothing was put aside');

    await page.goto(`${session.address}#${playFragment('n\nn\n')}`);
    await waitForLastRow(page, '[life:998]>');
    assert.equal(await status(page),
      'The game from the link, played afresh. The game you had is under Saved games.');
    await openSavedGames(page);
    const entry = await page.textContent('#saved-games-dialog li span');
    assert.match(entry, /^3 lines, at \[life:991\]>: put aside when a link was opened/);
    await page.getByRole('button', { name: /^Open: 3 lines/ }).click();
    await waitForLastRow(page, mine.transcript.toString().split('\n').pop().trimEnd());
    assert.deepEqual(await saved(page), mine);
    assert.equal(await status(page), 'The saved game, played afresh.');
    // The link's game took its place in the list, and a reload brings back the one opened.
    await openSavedGames(page);
    assert.match(await page.textContent('#saved-games-dialog li span'),
      /^2 lines, at \[life:998\]>: put aside when a saved game was opened/);
    assert.equal(await page.$$eval('#saved-games-dialog li', (items) => items.length), 1);
    await page.keyboard.press('Escape');
    await page.reload();
    await waitForLastRow(page, mine.transcript.toString().split('\n').pop().trimEnd());
    assert.deepEqual(await saved(page), mine);
    await game.close();
  });

test('two tabs on one game: the tab that did not play on is told, and overwrites nothing',
  async () => {
    const first = await openGame(session);
    const { context } = first;
    await typeLine(first.page, 'n');
    const second = await context.newPage();
    const errors = watchErrors(second);
    await second.goto(session.address);
    await waitForLastRow(second, '[life:999]>');
    await typeLine(second, 's');
    await waitForLastRow(second, '[life:998]>');
    await first.page.waitForFunction(() =>
      document.getElementById('status').textContent.startsWith('Another tab has played'));
    await typeLine(first.page, 'e');
    await waitForLastRow(first.page, '[life:998]>');
    await first.page.waitForFunction(() => !document.getElementById('saved-games').hidden);
    // The second tab's game is the one kept; the first's is under Saved games.
    const kept = await second.evaluate(() => JSON.parse(localStorage.getItem('starveling.game')));
    assert.equal(kept.commands, 'n\ns\n');
    await openSavedGames(first.page);
    assert.match(await first.page.textContent('#saved-games-dialog li span'),
      /^2 lines, at \[life:998\]>: played here while another tab kept the game/);
    assert.deepEqual(errors, []);
    await second.close();
    await first.close();
  });

test('when storage fills up, the status says which point of the game a reload brings back',
  async () => {
    const game = await openGame(session, session.address, {
      init: () => {
        const setItem = Storage.prototype.setItem;
        Storage.prototype.setItem = function (key, value) {
          if (sessionStorage.getItem('full') && key === 'starveling.game')
            throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
          return setItem.call(this, key, value);
        };
      },
    });
    const { page } = game;
    for (const line of ['n', 'open', 'e']) await typeLine(page, line);
    await waitForLastRow(page, '[life:990]>');
    await page.evaluate(() => sessionStorage.setItem('full', 'yes'));
    await typeLine(page, 'w');
    await typeLine(page, 'l');
    await waitForLastRow(page, '[life:989]>');
    // Packed, as a large game is kept, it would not fit either: that is tried first.
    await page.waitForFunction(() => document.getElementById('status').textContent !== '');
    assert.equal(await status(page), 'This game will not be kept: the browser\u2019s storage for ' +
      'this page is full. A reload brings back this game as it stood 2 lines ago, at line 3, ' +
      '[life:990]>.');
    await page.evaluate(() => sessionStorage.removeItem('full'));
    await page.reload();
    await waitForLastRow(page, '[life:990]>');
    assert.equal((await saveFrom(page, '#save-commands')).toString(), 'n\nopen\ne\n');
    assert.equal(await status(page), 'Game restored.');
    await game.close();
  });

const NOT_TEXT = [
  { name: 'a program', bytes: fs.readFileSync(CONSOLE).subarray(0, 4096), refusal: /NUL bytes/ },
  { name: 'Latin-1 text', bytes: Buffer.from('get caf\xe9\n', 'latin1'), refusal: /not UTF-8/ },
];
for (const { name, bytes, refusal } of NOT_TEXT) {
  test(`a Replay file that is ${name} is refused with a status, and nothing is played`, async () => {
    const game = await openGame(session);
    const { page } = game;
    await typeLine(page, 'n');
    await replayFile(page, 'file.txt', bytes);
    await page.waitForFunction(() => document.getElementById('status').textContent !== '');
    assert.match(await status(page), /^This file holds no commands: it is not text/);
    assert.match(await status(page), refusal);
    assert.equal((await saveFrom(page, '#save-commands')).toString(), 'n\n');
    await waitForLastRow(page, '[life:999]>');
    await game.close();
  });
}

test('the links\' checksum is the game\'s CRC-32, which is zip\'s', async () => {
  const game = await openGame(session);
  const bytes = Buffer.from(Array.from({ length: 4099 }, (_, i) => (i * 7919) % 256));
  const found = await game.page.evaluate(async (data) => {
    const session = StarvelingSession.wrap(await createStarveling());
    const sums = [session.checksum(new TextEncoder().encode('123456789'))];
    for (const size of [0, 1, 7, 8, 9, 4099]) sums.push(session.checksum(new Uint8Array(data.slice(0, size))));
    return sums;
  }, [...bytes]);
  assert.deepEqual(found, [0xcbf43926,
    ...[0, 1, 7, 8, 9, 4099].map((size) => zlib.crc32(bytes.subarray(0, size)))]);
  await game.close();
});

test('a link copied from the page opened as a file says it plays on this computer only',
  async () => {
    const game = await openGame(session, session.fileAddress, {
      init: () => { navigator.clipboard.writeText = () => Promise.resolve(); },
    });
    const { page } = game;
    await typeLine(page, 'n');
    await page.click('#copy-link');
    await page.waitForFunction(() => document.getElementById('status').textContent !== '');
    assert.match(await status(page), /^Link copied: it opens this page\u2019s file, so it plays this game on this computer only/);
    await game.close();
  });

// What a view of a game's turns builds on: the console's bytes for its first N commands, which
// end at the prompt the (N+1)-th would be typed at.
test('the console\'s output for the first N commands of a game is its recording up to then',
  async () => {
    const game = await openGame(session);
    const script = gameFile('chest_loot.in').toString();
    const recording = gameFile('chest_loot.out').toString();
    const prompts = [...recording.matchAll(/\[life:\d+\]> /g)]
      .map((found) => found.index + found[0].length);
    const lines = script.split('\n').length - 1;
    for (const count of [0, 1, 5, lines, Infinity]) {
      const output = await game.page.evaluate(async ([text, n]) => {
        const found = await StarvelingReplay.consoleOutput(text, n === null ? Infinity : n);
        return new TextDecoder().decode(found.output);
      }, [script, count === Infinity ? null : count]);
      assert.equal(output, recording.slice(0, prompts[Math.min(count, lines)]), `${count} commands`);
    }
    await game.close();
  });

// The page's own work at a phone's size and a desktop's: the progress, the refusals, the saved
// games and the link to copy by hand, each inside the window; each leaves a screenshot in
// STARVELING_SCREENS for a person to look at.
const SCREENS = process.env.STARVELING_SCREENS;
const WORK_SIZES = [
  { name: 'phone-390x844', context: { viewport: { width: 390, height: 844 }, hasTouch: true,
    isMobile: true, deviceScaleFactor: 2 } },
  { name: 'desktop-1280x800', context: { viewport: { width: 1280, height: 800 } } },
];
for (const { name, context } of WORK_SIZES) {
  test(`at ${name}, the progress, the refusals and the dialogs are inside the window`, async () => {
    const game = await openGame(session, `${session.address}#${playFragment(LOOKS)}`,
      { contextOptions: context, init: () => {
        navigator.clipboard.writeText = () => Promise.reject(new DOMException('No.', 'NotAllowedError'));
      } });
    const { page } = game;
    const { width, height } = context.viewport;
    const inside = async (selector) => {
      const box = await page.locator(selector).boundingBox();
      assert.ok(box && box.x >= 0 && box.y >= 0 && box.x + box.width <= width &&
        box.y + box.height <= height, `${selector}: ${JSON.stringify(box)}`);
    };
    const shoot = async (what) => {
      if (!SCREENS) return;
      fs.mkdirSync(SCREENS, { recursive: true });
      await page.screenshot({ path: path.join(SCREENS, `${what}-${name}.png`) });
    };
    await page.waitForSelector('#stop-work', { state: 'visible' });
    await inside('.work-progress');
    await shoot('progress');
    await page.click('#stop-work');
    await page.waitForFunction(() => document.getElementById('status').textContent !== '');
    await inside('#status');
    await shoot('stopped');
    await openSavedGames(page);
    await inside('#saved-games-dialog');
    await shoot('saved-games');
    await page.keyboard.press('Escape');
    await page.evaluate((hash) => { location.hash = hash; },
      playFragment('n\n').slice(0, -1) + 'B');
    await page.waitForFunction(() => document.getElementById('status').textContent
      .startsWith('This link holds no game'));
    await inside('#status');
    await shoot('refused-link');
    if (await page.isVisible('#menu')) await page.click('#menu');
    await page.click('#copy-link');
    await page.waitForSelector('#link-dialog', { state: 'visible' });
    await inside('#link-dialog');
    await shoot('link-to-copy');
    await page.keyboard.press('Escape');
    await game.close();
  });
}
