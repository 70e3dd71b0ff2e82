// Links as the page's format has them, written by the tests themselves: a version byte, a byte
// of flags, the CRC-32 of those two and the compressed commands, then the commands compressed
// by raw deflate, in base64url after `play=`.
'use strict';

const zlib = require('node:zlib');

// Options: ended, or the flags byte itself, the version and the checksum, to make them wrong.
function playFragment(commands, { ended = false, flags = ended ? 1 : 0, version = 2, crc } = {}) {
  const packed = zlib.deflateRawSync(Buffer.from(commands));
  return payloadFragment(packed, { flags: Buffer.from([flags]), version, crc });
}

function payloadFragment(packed, { flags = Buffer.from([0]), version = 2, crc } = {}) {
  const header = Buffer.alloc(6);
  header[0] = version;
  header[1] = flags[0];
  header.writeUInt32BE(crc ?? zlib.crc32(Buffer.concat([header.subarray(0, 2), packed])), 2);
  return 'play=' + Buffer.concat([header, packed]).toString('base64url');
}

// A gigabyte of zeros, compressed a megabyte at a time: about a megabyte.
function gigabyteOfZeros() {
  const zeros = Buffer.alloc(1 << 20);
  const parts = [];
  const deflate = zlib.createDeflateRaw({ level: 9 });
  deflate.on('data', (part) => parts.push(part));
  for (let megabyte = 0; megabyte < 1024; megabyte++) deflate.write(zeros);
  return new Promise((resolve) => deflate.end(() => resolve(Buffer.concat(parts))));
}

module.exports = { playFragment, payloadFragment, gigabyteOfZeros };
