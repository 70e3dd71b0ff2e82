// What the page takes from strangers, read and refused here: the link that carries a game, and
// the commands file given to Replay. Both are bounded before anything is played, and every way
// one can be wrong ends in a refusal that says so, never an exception.
//
// A link's fragment is `play=` and the game in base64url: a version byte (2), a byte of flags
// (1 when the input was ended after the commands, no other bit set), the CRC-32 of every byte
// but its own, big-endian, then the commands file's text compressed by raw deflate. The checksum
// tells a link cut or changed from the one made: raw deflate alone has none, and most of its
// bytes changed still unpack to some other game. Its place and what it covers stay in later
// versions, so that a link changed is told from a link newer than this page. It is of the
// bytes as the link carries them, not of the commands they unpack to, because the last byte of
// a deflate stream has bits that unpacking never reads, so that a checksum of the commands
// would let the link's last character change unseen. Links of 1.1.0, `game=` with the
// compressed text alone and `&ended`, still open.
'use strict';

const StarvelingLinks = (function () {
  // A game unpacks to no more than this: a game of a thousand steps and two hundred looks around
  // each is a megabyte. Unpacking stops as soon as it passes this; a file longer is not read.
  const COMMANDS_LIMIT = 16 * 1024 * 1024;
  const VERSION = 2;
  const ENDED = 1;
  const HEADER = 6;
  // The unpacking is fed this much at a time, and what a piece unpacks to is taken before the
  // next goes in: deflate makes at most about a thousand times its size of one piece.
  const PIECE = 1024;
  // The fragment's names besides the game that a link may carry.
  const OTHER_PARAMETERS = ['turn'];

  const NO_GAME = 'This link holds no game this page can play';
  const CHANGED = `${NO_GAME}: it is cut or changed (its checksum does not match).`;
  const BROKEN = `${NO_GAME}: it is cut or changed.`;
  const TOO_LONG = `${NO_GAME}: it unpacks to more than 16 MiB of commands.`;
  const NOT_TEXT = `${NO_GAME}: its commands are not text.`;
  const NEWER = `${NO_GAME}: it was made by a newer version of this page.`;

  const encoder = new TextEncoder();

  function toBase64Url(bytes) {
    let text = '';
    for (let at = 0; at < bytes.length; at += 0x8000)
      text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  // The bytes, or null: only the one spelling that encodes them, so that no character of a
  // link can change and leave the same bytes, in its last character's spare bits or elsewhere.
  function fromBase64Url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return toBase64Url(bytes) === text ? bytes : null;
  }

  async function compress(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // Unpacks raw deflate a piece at a time: { bytes }, { tooLong } past COMMANDS_LIMIT (the
  // rest never unpacked), or { broken } for data that is no whole deflate stream.
  async function inflate(packed) {
    const stream = new DecompressionStream('deflate-raw');
    const writer = stream.writable.getWriter();
    const reader = stream.readable.getReader();
    const feeding = (async () => {
      for (let at = 0; at < packed.length; at += PIECE) {
        await writer.ready;
        await writer.write(packed.subarray(at, at + PIECE));
      }
      await writer.close();
    })().catch(() => {});
    const parts = [];
    let size = 0;
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        size += value.length;
        if (size > COMMANDS_LIMIT) {
          await reader.cancel().catch(() => {});
          return { tooLong: true };
        }
        parts.push(value);
      }
    } catch {
      return { broken: true };
    }
    await feeding;
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return { bytes };
  }

  function decodeText(bytes) {
    try {
      return new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
    } catch {
      return null;
    }
  }

  // The fragment of the link that plays this game ({ commands, ended }); `checksum(parts)` is
  // the game's CRC-32 of the parts' bytes one after another.
  async function fragmentOf(game, checksum) {
    const commands = encoder.encode(game.commands);
    const flags = new Uint8Array([game.ended ? ENDED : 0]);
    const packed = await compress(commands);
    const crc = checksum([new Uint8Array([VERSION]), flags, packed]);
    const bytes = new Uint8Array(HEADER + packed.length);
    bytes[0] = VERSION;
    bytes[1] = flags[0];
    new DataView(bytes.buffer).setUint32(2, crc);
    bytes.set(packed, HEADER);
    return 'play=' + toBase64Url(bytes);
  }

  // The game in a fragment (without its '#'): { game, parameters } or { refusal }, or {} for
  // a fragment that is empty. Any other fragment is a link, cut or changed if not a whole one.
  async function readFragment(fragment, checksum) {
    if (fragment === '') return {};
    let parameters;
    try {
      parameters = new URLSearchParams(fragment);
    } catch {
      return { refusal: BROKEN };
    }
    const names = [...parameters.keys()];
    if (names.length !== new Set(names).size) return { refusal: BROKEN };
    if (parameters.has('game')) return readOldLink(parameters, names);
    if (!parameters.has('play') || names.some((name) => name !== 'play' &&
      !OTHER_PARAMETERS.includes(name))) return { refusal: BROKEN };
    const bytes = fromBase64Url(parameters.get('play'));
    if (!bytes || bytes.length < HEADER) return { refusal: BROKEN };
    if (checksum([bytes.subarray(0, 2), bytes.subarray(HEADER)]) !==
      new DataView(bytes.buffer).getUint32(2)) return { refusal: CHANGED };
    if (bytes[0] > VERSION) return { refusal: NEWER };
    if (bytes[0] !== VERSION || (bytes[1] & ~ENDED) !== 0) return { refusal: BROKEN };
    const unpacked = await inflate(bytes.subarray(HEADER));
    if (unpacked.tooLong) return { refusal: TOO_LONG };
    if (unpacked.broken) return { refusal: BROKEN };
    const commands = decodeText(unpacked.bytes);
    if (commands === null) return { refusal: NOT_TEXT };
    return { game: { commands, ended: bytes[1] === ENDED }, parameters };
  }

  // A link of 1.1.0: the compressed commands alone, and `ended` when the input was ended.
  async function readOldLink(parameters, names) {
    if (names.some((name) => name !== 'game' && name !== 'ended' &&
      !OTHER_PARAMETERS.includes(name))) return { refusal: BROKEN };
    if (parameters.has('ended') && parameters.get('ended') !== '') return { refusal: BROKEN };
    const packed = fromBase64Url(parameters.get('game'));
    if (!packed || packed.length === 0) return { refusal: BROKEN };
    const unpacked = await inflate(packed);
    if (unpacked.tooLong) return { refusal: TOO_LONG };
    if (unpacked.broken) return { refusal: BROKEN };
    const commands = decodeText(unpacked.bytes);
    if (commands === null) return { refusal: NOT_TEXT };
    return { game: { commands, ended: parameters.has('ended') }, parameters };
  }

  const FILE_TOO_LONG = 'This file is too long to replay: it holds more than 16 MiB of commands.';
  const FILE_NOT_TEXT = 'This file holds no commands: it is not text';

  // A commands file given to Replay: { text } or { refusal }. Text is UTF-8 without NUL bytes,
  // as every commands file the game or an editor writes is.
  async function readCommandsFile(file) {
    if (file.size > COMMANDS_LIMIT) return { refusal: FILE_TOO_LONG };
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch {
      return { refusal: 'This file could not be read.' };
    }
    if (bytes.length > COMMANDS_LIMIT) return { refusal: FILE_TOO_LONG };
    if (bytes.includes(0)) return { refusal: `${FILE_NOT_TEXT} (it holds NUL bytes).` };
    const text = decodeText(bytes);
    if (text === null) return { refusal: `${FILE_NOT_TEXT} (it is not UTF-8).` };
    return { text: text.charCodeAt(0) === 0xfeff ? text.slice(1) : text };
  }

  return { COMMANDS_LIMIT, fragmentOf, readFragment, readCommandsFile, toBase64Url };
}());

if (typeof module !== 'undefined') module.exports = StarvelingLinks;
