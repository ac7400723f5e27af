// The game's icon, drawn here rather than fetched: the 4 × 4 board, the
// marker's cell with its +, and the marker's row, the first player's line,
// lit. Written as PNG (RGBA) at any size; `maskable` fills the whole square
// and keeps the board inside the safe zone that a launcher may crop to.
//
//   node icon.cjs SIZE [maskable] > icon.png

'use strict';

const zlib = require('zlib');

const kColours = {
  background: [0x1b, 0x1d, 0x1e],
  cell: [0xe8, 0xe6, 0xe3],
  line: [0xf3, 0xc9, 0x8b],
  marker: [0xd9, 0x6a, 0x1e],
  plus: [0xfd, 0xfc, 0xf8],
};
const kMarker = { row: 1, column: 2 };

// How much of the point (x, y), in units of the icon's side, each shape
// covers: a rounded rectangle, and the bars of the +.
function insideRoundedRect(x, y, left, top, size, radius) {
  if (x < left || y < top || x > left + size || y > top + size) return false;
  const cx = Math.min(Math.max(x, left + radius), left + size - radius);
  const cy = Math.min(Math.max(y, top + radius), top + size - radius);
  return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2;
}

// The colour at (x, y), or null outside the icon.
function colourAt(x, y, maskable) {
  const inset = maskable ? 0 : 0.02;
  const outer = 1 - 2 * inset;
  if (!maskable && !insideRoundedRect(x, y, inset, inset, outer, 0.18)) return null;
  // The board: within the middle 80 % (the safe zone of a maskable icon)
  // or a little more where the icon is not cropped.
  const board = maskable ? 0.62 : 0.76;
  const origin = (1 - board) / 2;
  const pitch = board / 4;
  const gap = pitch * 0.12;
  const column = Math.floor((x - origin) / pitch);
  const row = Math.floor((y - origin) / pitch);
  if (row < 0 || row > 3 || column < 0 || column > 3) return kColours.background;
  const left = origin + column * pitch + gap / 2;
  const top = origin + row * pitch + gap / 2;
  const cell = pitch - gap;
  if (!insideRoundedRect(x, y, left, top, cell, cell * 0.18)) return kColours.background;
  if (row === kMarker.row && column === kMarker.column) {
    const u = (x - left) / cell - 0.5;
    const v = (y - top) / cell - 0.5;
    const bar = 0.09;
    const arm = 0.3;
    const plus = (Math.abs(u) <= bar && Math.abs(v) <= arm) || (Math.abs(v) <= bar && Math.abs(u) <= arm);
    return plus ? kColours.plus : kColours.marker;
  }
  return row === kMarker.row ? kColours.line : kColours.cell;
}

// RGBA rows, each point the mean of 4 × 4 samples, so that edges are
// smooth.
function draw(size, maskable) {
  const kSamples = 4;
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let py = 0; py < size; ++py) {
    const rowStart = py * (size * 4 + 1);
    rows[rowStart] = 0; // no filter
    for (let px = 0; px < size; ++px) {
      const sum = [0, 0, 0, 0];
      for (let sy = 0; sy < kSamples; ++sy) {
        for (let sx = 0; sx < kSamples; ++sx) {
          const colour = colourAt((px + (sx + 0.5) / kSamples) / size, (py + (sy + 0.5) / kSamples) / size, maskable);
          if (colour === null) continue;
          sum[0] += colour[0];
          sum[1] += colour[1];
          sum[2] += colour[2];
          sum[3] += 255;
        }
      }
      const count = kSamples * kSamples;
      const alpha = sum[3] / count;
      const at = rowStart + 1 + px * 4;
      for (let channel = 0; channel < 3; ++channel) {
        rows[at + channel] = alpha === 0 ? 0 : Math.round(sum[channel] / (sum[3] / 255));
      }
      rows[at + 3] = Math.round(alpha);
    }
  }
  return rows;
}

const kCrcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = kCrcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

// The icon as PNG bytes: the same bytes for the same size, always.
function iconPng(size, maskable) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8; // bits a channel
  header[9] = 6; // RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(draw(size, maskable), { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

if (require.main === module) {
  const [size, maskable] = process.argv.slice(2);
  process.stdout.write(iconPng(Number(size), maskable === 'maskable'));
}

module.exports = { iconPng };
