// What the page keeps of a game: a reload and a closed tab bring it back, New game forgets it,
// storage that is full, denied or absent leaves the game playing unkept; and the link that
// Copy link makes, played in another browser, and links that hold no game.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { test, before, after } = require('node:test');
const {
  startBrowser, openGame, watchErrors, screenRows, waitForScreen, waitForLastRow, download, typeLine, isOver,
  gameFile,
} = require('./browser.js');

let session;
before(async () => { session = await startBrowser(); });
after(async () => { await session.close(); });

async function saved(page) {
  return {
    transcript: (await download(page, '#save-transcript')).body.toString('latin1'),
    commands: (await download(page, '#save-commands')).body.toString('latin1'),
  };
}

const README_UNPACK =
  'import base64, sys, zlib; d = sys.argv[1].split("#play=")[1].split("&")[0]\n' +
  'b = base64.urlsafe_b64decode(d + "=" * (-len(d) % 4)); c = zlib.decompress(b[6:], -15)\n' +
  'assert b[0] == 2 and zlib.crc32(b[:2] + b[6:]) == int.from_bytes(b[2:6], "big"), "spoilt"\n' +
  'sys.stdout.buffer.write(c)';

const status = (page) => page.textContent('#status');

// Opens the page again in the same browser context, where its storage is, and waits for the
// screen to end as it did.
async function reopen(context, address, lastRow) {
  const page = await context.newPage();
  const errors = watchErrors(page);
  await page.goto(address);
  await waitForLastRow(page, lastRow);
  return { page, errors };
}

test('a reload and a closed tab bring the game back; New game forgets it', async () => {
  const game = await openGame(session);
  const { page, context } = game;
  for (const text of ['n', 'open', 'i']) await typeLine(page, text);
  await page.keyboard.type('half');
  const before = await saved(page);
  assert.equal(before.commands, 'n\nopen\ni\n');
  const prompt = before.transcript.slice(before.transcript.lastIndexOf('\n') + 1);

  await page.reload();
  // The half-typed line is back on the line, unplayed.
  await waitForLastRow(page, prompt + 'half');
  assert.deepEqual(await saved(page), before);
  assert.equal(await status(page), 'Game restored.');
  await page.keyboard.press('Control+U');
  // The status speaks beside the button that leaves the restored game.
  assert.ok(await page.evaluate(() =>
    document.getElementById('status').nextElementSibling.id === 'new-game'));
  await typeLine(page, 'l');
  assert.equal(await status(page), '', 'the news is old once the game goes on');
  await page.close();

  const again = await reopen(context, session.address, prompt.trimEnd());
  assert.equal((await saved(again.page)).commands, 'n\nopen\ni\nl\n');
  await again.page.click('#new-game');
  await waitForLastRow(again.page, '[life:1000]>');
  await again.page.reload();
  await waitForLastRow(again.page, '[life:1000]>');
  assert.equal(await status(again.page), '');
  assert.equal((await saved(again.page)).commands, '');
  assert.deepEqual(again.errors, []);
  await game.close();
});

test('a long game comes back whole: its transcript all of it, the screen as it was', async () => {
  const game = await openGame(session);
  const { page } = game;
  // The long replay's first 1,500 lines, more than the terminal is given back.
  const script = fs.readFileSync(process.env.STARVELING_REPLAY_COMMANDS, 'utf8').split('\n')
    .slice(0, 1500).map((line) => line + '\n').join('');
  const file = path.join(os.tmpdir(), `starveling-long-${process.pid}.txt`);
  fs.writeFileSync(file, script);
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#replay')]);
  await chooser.setFiles(file);
  // The replay's steps have cost life by its end. The terminal draws every row of it, some
  // tens of thousands, which a busy machine takes a while over. The file goes once it has been
  // read: the browser reads it after the choice, and one removed before is not there to read.
  await waitForScreen(page, (text) => /\[life:99\d\]>$/.test(text), 'the end of the replay', 40);
  fs.rmSync(file);
  const before = await saved(page);
  assert.equal(before.commands, script);
  const rows = (await screenRows(page)).join('\n');
  await page.reload();
  await waitForLastRow(page, rows.trimEnd().split('\n').pop());
  assert.deepEqual(await saved(page), before);
  assert.equal((await screenRows(page)).join('\n'), rows);
  await game.close();
});

test('a game that ended comes back ended, its report on screen and New game offered',
  async () => {
    const game = await openGame(session);
    const { page } = game;
    await typeLine(page, 'n');
    await page.keyboard.press('Control+D');
    const before = await saved(page);
    const last = before.transcript.trimEnd().split('\n').pop();
    await page.reload();
    await waitForLastRow(page, last);
    assert.ok(await isOver(page));
    assert.equal(await page.evaluate(() => document.activeElement.id), 'new-game');
    assert.match(await status(page), /^Game restored\. The game is over/);
    assert.deepEqual(await saved(page), before);
    await game.close();
  });

// Storage as private windows and blocked sites have it: each keeps the game from being kept.
const STORAGE_FAULTS = [
  { name: 'denied', message: /will not be kept: the browser does not let this page keep/,
    init: () => Object.defineProperty(window, 'localStorage', {
      get() { throw new DOMException('The operation is insecure.', 'SecurityError'); },
    }) },
  { name: 'full', message: /will not be kept: the browser\u2019s storage for this page is full/,
    init: () => {
      Storage.prototype.setItem = () => {
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      };
    } },
  { name: 'absent', message: /will not be kept: this browser keeps nothing for this page/,
    init: () => Object.defineProperty(window, 'localStorage', { value: null }) },
];

for (const { name, message, init } of STORAGE_FAULTS) {
  test(`storage ${name}: the status says the game will not be kept, and play goes on`,
    async () => {
      const game = await openGame(session, session.address, { init });
      const { page } = game;
      await typeLine(page, 'n');
      await waitForLastRow(page, '[life:999]>');
      await page.selectOption('#theme', 'light');
      assert.equal((await saved(page)).commands, 'n\n');
      assert.match(await status(page), message);
      await game.close();
    });
}

// Copy link, and what the clipboard then holds.
async function copiedLink(page) {
  await page.click('#copy-link');
  await page.waitForFunction(() => document.getElementById('status').textContent !== '');
  assert.match(await status(page), /^Link copied/);
  return page.evaluate(() => navigator.clipboard.readText());
}

const CLIPBOARD = { permissions: ['clipboard-read', 'clipboard-write'] };

test('the copied link plays the game afresh in a fresh browser, to the same transcript',
  async () => {
    const game = await openGame(session, session.address, { contextOptions: CLIPBOARD });
    const { page } = game;
    for (const text of ['n', 'open', 'get awesome fur leggings', 'i', 'drop é€']) {
      await typeLine(page, text);
    }
    const before = await saved(page);
    const link = await copiedLink(page);
    assert.match(link, /^http:\/\/127\.0\.0\.1:\d+\/#play=[A-Za-z0-9_-]+$/);
    const prompt = before.transcript.slice(before.transcript.lastIndexOf('\n') + 1);

    const other = await openGame(session, link,
      { ready: (text) => text.endsWith(prompt.trimEnd()) });
    assert.deepEqual(await saved(other.page), before);
    assert.equal(await status(other.page), 'The game from the link, played afresh.');
    assert.ok(!other.page.url().includes('#'), 'a reload brings back the kept game, not the link');
    await typeLine(other.page, 'l');
    await other.close();
    // The README's way of turning a link back into a commands file, for the console program.
    const unpacked = execFileSync('python3', ['-c', README_UNPACK, link]).toString('latin1');
    assert.equal(unpacked, before.commands);
    await game.close();
  });

test('a link made elsewhere, of a game whose input was ended, plays to its recording',
  async () => {
    // The commands of a recorded game, deflated and in base64url as any program would.
    const script = gameFile('chest_loot.in');
    const packed = zlib.deflateRawSync(script).toString('base64url');
    const recording = gameFile('chest_loot.out').toString('latin1');
    const last = recording.trimEnd().split('\n').pop();
    const game = await openGame(session, `${session.address}#game=${packed}&ended`,
      { ready: (text) => text.endsWith(last) });
    assert.deepEqual(await saved(game.page),
      { transcript: recording, commands: script.toString('latin1') });
    assert.ok(await isOver(game.page));
    await game.close();
  });

const zipped = (bytes) => zlib.deflateRawSync(bytes).toString('base64url');
const BROKEN_LINKS = [
  { name: 'not base64url', fragment: 'game=n%0Aopen!' },
  { name: 'no deflate stream', fragment: `game=${Buffer.from('n\nopen\n').toString('base64url')}` },
  { name: 'cut short', fragment: `game=${zipped(gameFile('chest_loot.in')).slice(0, 40)}` },
  { name: 'not UTF-8', fragment: `game=${zipped(Buffer.from([0x6c, 0xff, 0x0a]))}` },
  { name: 'unpacking past the limit', fragment: `game=${zipped(Buffer.alloc(20 << 20, 'l\n'))}` },
  { name: 'empty', fragment: 'game=' },
];

for (const { name, fragment } of BROKEN_LINKS) {
  test(`a link ${name} says it holds no game, and a new game plays`, async () => {
    const game = await openGame(session, `${session.address}#${fragment}`);
    const { page } = game;
    assert.match(await status(page), /^This link holds no game this page can play/);
    await typeLine(page, 'n');
    await waitForLastRow(page, '[life:999]>');
    await game.close();
  });
}

test('a broken link opened over a game in progress leaves the game as it was', async () => {
  const game = await openGame(session);
  const { page } = game;
  await typeLine(page, 'n');
  await page.evaluate(() => { location.hash = 'game=AAAA'; });
  await page.waitForFunction(() => document.getElementById('status').textContent !== '');
  assert.match(await status(page), /^This link holds no game/);
  assert.equal((await saved(page)).commands, 'n\n');
  await game.close();
});

test('links changed at random give a game or a refusal, never an error', async () => {
  const game = await openGame(session);
  const { page } = game;
  const packed = zlib.deflateRawSync(gameFile('chest_loot.in'));
  // A fixed stream of changes: bytes flipped, cut, doubled, so that a failure can be rerun.
  let seed = 12345;
  const next = (below) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % below;
  };
  const fragments = [];
  for (let round = 0; round < 300; round++) {
    const bytes = Buffer.from(packed);
    for (let flips = 1 + next(4); flips > 0; flips--) bytes[next(bytes.length)] ^= 1 << next(8);
    const changed = next(3) === 0 ? bytes.subarray(0, next(bytes.length))
      : next(2) === 0 ? Buffer.concat([bytes, bytes]) : bytes;
    fragments.push(`game=${changed.toString('base64url')}`);
  }
  const outcomes = await page.evaluate(async (all) => {
    const game = StarvelingSession.wrap(await createStarveling());
    const checksum = (parts) => game.checksum(new Uint8Array(parts.flatMap((part) => [...part])));
    const found = [];
    for (const fragment of all) {
      const linked = await StarvelingLinks.readFragment(fragment, checksum);
      found.push(linked.game ? typeof linked.game.commands : `refusal: ${linked.refusal}`);
    }
    return found;
  }, fragments);
  for (const outcome of outcomes)
    assert.match(outcome, /^(string|refusal: This link holds no game this page can play: .+)$/);
  assert.ok(outcomes.some((outcome) => outcome !== 'string'), 'some changes are refused');
  await game.close();
});

test('where the clipboard is refused, the link is shown to be copied by hand, and plays the game',
  async () => {
    const game = await openGame(session, session.address, {
      init: () => {
        navigator.clipboard.writeText = () =>
          Promise.reject(new DOMException('Write permission denied.', 'NotAllowedError'));
      },
    });
    const { page } = game;
    await typeLine(page, 'n');
    await page.click('#copy-link');
    await page.waitForFunction(() => document.getElementById('status').textContent !== '');
    assert.match(await status(page), /would not copy the link: it is shown to be copied by hand/);
    const link = await page.inputValue('#link-dialog textarea');
    assert.match(link, /#play=[A-Za-z0-9_-]+$/);
    assert.equal(await page.evaluate(() => document.getSelection().toString() ||
      document.activeElement.value.slice(document.activeElement.selectionStart,
        document.activeElement.selectionEnd)), link, 'the link is selected, to be copied');
    assert.ok(!page.url().includes('#'), 'the address bar keeps the page\u2019s own address');
    await page.click('#link-dialog button');
    await page.click('#terminal');
    await typeLine(page, 'l');
    const other = await openGame(session, link, { ready: (text) => text.endsWith('[life:999]>') });
    assert.equal((await download(other.page, '#save-commands')).body.toString('utf8'), 'n\n');
    await other.close();
    await game.close();
  });
