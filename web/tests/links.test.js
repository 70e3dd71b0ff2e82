// The readers of what strangers give the page, in node, where thousands of inputs take seconds:
// links made and read back, every one-character edit of a link, links changed at random, a
// deflate bomb, commands files that are not text, and what is drawn of control characters.
// These readers are the page's JavaScript, so this stands where a fuzz target stands for the
// game's own readers.
'use strict';

const assert = require('node:assert/strict');
const zlib = require('node:zlib');
const { test } = require('node:test');
const links = require('../links.js');
const shown = require('../shown.js');
const { playFragment, payloadFragment, gigabyteOfZeros } = require('./made-links.js');

// The game's CRC-32 is zip's, which node's zlib has too; the browser tests hold the two equal.
const checksum = (parts) => zlib.crc32(Buffer.concat(parts.map((part) => Buffer.from(part))));
const read = (fragment) => links.readFragment(fragment, checksum);
const NO_GAME = /^This link holds no game this page can play: .+/;
const CHANGED = /^This link holds no game this page can play: it is cut or changed/;
const BASE64URL = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';

const GAMES = [
  { name: 'a few lines', game: { commands: 'n\nopen\ni\n', ended: false } },
  { name: 'ended', game: { commands: 'n\nopen\ni\n', ended: true } },
  { name: 'nothing but ended', game: { commands: '', ended: true } },
  { name: 'beyond ASCII, and control characters', game: {
    commands: 'drop é€\nget \u{1f600}\nl\x1b[2J\x07\n\x9b31m\n', ended: false } },
  { name: 'half a megabyte of looks', game: { commands: 'l\n'.repeat(1 << 18), ended: false } },
];

test('a link made is read back as the game it was made of', async () => {
  for (const { name, game } of GAMES) {
    const fragment = await links.fragmentOf(game, checksum);
    assert.match(fragment, /^play=[A-Za-z0-9_-]+$/, name);
    const found = await read(fragment);
    assert.deepEqual(found.game, game, name);
  }
});

test('links made elsewhere by the format, and of 1.1.0, open; others are refused, each saying why',
  async () => {
    const packed = zlib.deflateRawSync(Buffer.from('n\nopen\n')).toString('base64url');
    const cases = [
      { fragment: playFragment('n\nopen\n'), game: { commands: 'n\nopen\n', ended: false } },
      { fragment: playFragment('n\n', { flags: 1 }), game: { commands: 'n\n', ended: true } },
      { fragment: `game=${packed}`, game: { commands: 'n\nopen\n', ended: false } },
      { fragment: `game=${packed}&ended`, game: { commands: 'n\nopen\n', ended: true } },
      { fragment: playFragment('n\n', { crc: 0 }), refusal: /checksum does not match/ },
      { fragment: playFragment('n\n', { flags: 2 }), refusal: CHANGED },
      { fragment: playFragment('n\n', { version: 1 }), refusal: CHANGED },
      { fragment: playFragment('n\n', { version: 3 }), refusal: /made by a newer version/ },
      { fragment: 'play=' + Buffer.concat([Buffer.from([2, 0]), Buffer.alloc(4),
        zlib.deflateRawSync(Buffer.from([0x6c, 0xff, 0x0a]))]).toString('base64url'),
      refusal: /checksum/ },
      { fragment: `game=${zlib.deflateRawSync(Buffer.from([0x6c, 0xff, 0x0a])).toString('base64url')}`,
        refusal: /commands are not text/ },
      { fragment: 'play=', refusal: CHANGED },
      { fragment: 'game=', refusal: CHANGED },
      { fragment: `${playFragment('n\n')}&play=x`, refusal: CHANGED },
      { fragment: `${playFragment('n\n')}&who=me`, refusal: CHANGED },
      { fragment: `game=${packed}&ended=no`, refusal: CHANGED },
      { fragment: 'top', refusal: CHANGED },
      { fragment: '', nothing: true },
    ];
    for (const { fragment, game, refusal, nothing } of cases) {
      const found = await read(fragment);
      if (game) assert.deepEqual(found.game, game, fragment);
      if (refusal) {
        assert.equal(found.game, undefined, fragment);
        assert.match(found.refusal, NO_GAME, fragment);
        assert.match(found.refusal, refusal, fragment);
      }
      if (nothing) assert.deepEqual(found, {});
    }
  });

// Every link a character away from one made: another character in each place, one left out,
// one put in. None may open, since none is the link that was made.
function oneCharacterEdits(fragment) {
  const edits = [];
  for (let at = 'play='.length; at <= fragment.length; at++) {
    for (const ch of BASE64URL) {
      if (at < fragment.length && ch !== fragment[at])
        edits.push(fragment.slice(0, at) + ch + fragment.slice(at + 1));
      edits.push(fragment.slice(0, at) + ch + fragment.slice(at));
    }
    if (at < fragment.length) edits.push(fragment.slice(0, at) + fragment.slice(at + 1));
  }
  return edits;
}

test('every one-character edit of a link is refused as cut or changed', async () => {
  for (const { name, game } of GAMES.slice(0, 4)) {
    const fragment = await links.fragmentOf(game, checksum);
    for (const edit of oneCharacterEdits(fragment)) {
      const found = await read(edit);
      assert.equal(found.game, undefined, `${name}: ${edit}`);
      assert.match(found.refusal, NO_GAME, edit);
    }
  }
});

test('links changed at random, new and old, give the game, another game or a refusal', async () => {
  const game = { commands: 'n\nopen\nget all\ni\ndrop all\nla chest\nw\n', ended: false };
  const made = Buffer.from((await links.fragmentOf(game, checksum)).slice(5), 'base64url');
  const old = zlib.deflateRawSync(Buffer.from(game.commands));
  // A fixed stream of changes, so that a failure can be rerun.
  let seed = 2027;
  const next = (below) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % below;
  };
  let oldOthers = 0;
  for (let round = 0; round < 3000; round++) {
    const isOld = round % 2 === 1;
    const bytes = Buffer.from(isOld ? old : made);
    for (let flips = 1 + next(4); flips > 0; flips--) bytes[next(bytes.length)] ^= 1 << next(8);
    const changed = next(3) === 0 ? bytes.subarray(0, next(bytes.length))
      : next(2) === 0 ? Buffer.concat([bytes, bytes.subarray(next(bytes.length))]) : bytes;
    const found = await read(`${isOld ? 'game' : 'play'}=${changed.toString('base64url')}`);
    if (found.game === undefined) assert.match(found.refusal, NO_GAME);
    else if (isOld) oldOthers += found.game.commands === game.commands ? 0 : 1;
    else assert.fail(`a changed link opened: ${changed.toString('base64url')}`);
  }
  // What the checksum is for: the old links, which have none, open as other games.
  assert.ok(oldOthers > 0);
});

test('a link that unpacks to a gigabyte is refused without unpacking it', async () => {
  const packed = await gigabyteOfZeros();
  const before = process.memoryUsage();
  for (const fragment of [`game=${packed.toString('base64url')}`, payloadFragment(packed)]) {
    const found = await read(fragment);
    assert.match(found.refusal, /unpacks to more than 16 MiB/);
  }
  // Unpacking stops at the limit: what it held is the limit and a piece, never the gigabyte.
  const grown = process.memoryUsage().arrayBuffers - before.arrayBuffers;
  assert.ok(grown < 64 << 20, `${grown} bytes more held`);
});

test('a commands file that is not text is refused, and one that is plays as text', async () => {
  const cases = [
    { bytes: Buffer.from('n\nopen\n'), text: 'n\nopen\n' },
    { bytes: Buffer.from('\ufeffn\r\nl\r\n'), text: 'n\r\nl\r\n' },
    { bytes: Buffer.from('drop é€\n'), text: 'drop é€\n' },
    { bytes: Buffer.from([0x7f, 0x45, 0x4c, 0x46, 0x02, 0x01, 0x00, 0x00]), refusal: /NUL bytes/ },
    { bytes: Buffer.from('n\n\0l\n'), refusal: /NUL bytes/ },
    { bytes: Buffer.from([0x6c, 0x0a, 0xff, 0xfe, 0x0a]), refusal: /not UTF-8/ },
    { bytes: Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), refusal: /not UTF-8/ },
  ];
  for (const { bytes, text, refusal } of cases) {
    const found = await links.readCommandsFile(new Blob([bytes]));
    if (text !== undefined) assert.equal(found.text, text);
    else assert.match(found.refusal, refusal);
  }
  const long = await links.readCommandsFile(new Blob([Buffer.alloc((16 << 20) + 1, 'l\n')]));
  assert.match(long.refusal, /too long to replay: it holds more than 16 MiB/);
});

test('control characters are drawn as carets; the game\'s line feeds and tabs as they are', () => {
  const cases = [
    { text: 'There is no \x1b[2J here!\n', output: 'There is no ^[[2J here!\n',
      line: 'There is no ^[[2J here!^J' },
    { text: 'a\x07b\x7fc\x00\r', output: 'a^Gb^?c^@^M', line: 'a^Gb^?c^@^M' },
    { text: '\x9b31m\x9d8;;x\x9c', output: 'M-^[31mM-^]8;;xM-^\\' },
    { text: 'Available commands:\n\tl/look\n', output: 'Available commands:\n\tl/look\n',
      line: 'Available commands:^J^Il/look^J' },
    { text: 'é€\u00a0\u{1f600}', output: 'é€\u00a0\u{1f600}' },
  ];
  for (const { text, output, line } of cases) {
    assert.equal(shown.output(text), output);
    assert.equal(shown.line(text), line ?? output);
  }
  assert.deepEqual(['\x1b', '\x7f', '\x9b', 'a', 'é', '\u00a0'].map(shown.controlWidth),
    [2, 2, 4, -1, -1, -1]);
});
