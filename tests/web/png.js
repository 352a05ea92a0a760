// A small PNG reader for comparing shots: 8-bit grey, RGB, palette and RGBA images, not
// interlaced (what the library writes), to RGBA pixels.
'use strict';

const zlib = require('zlib');

function decodePng(buffer) {
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  if (buffer.length < 8 || !buffer.subarray(0, 8).equals(signature)) throw new Error('not a PNG');
  let offset = 8, width = 0, height = 0, depth = 0, type = 0, interlace = 0;
  let palette = null;
  const data = [];
  while (offset + 8 <= buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const kind = buffer.toString('latin1', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    offset += 12 + length;
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      type = body[9];
      interlace = body[12];
    } else if (kind === 'PLTE') {
      palette = body;
    } else if (kind === 'IDAT') {
      data.push(body);
    } else if (kind === 'IEND') {
      break;
    }
  }
  const channels = { 0: 1, 2: 3, 3: 1, 6: 4 }[type];
  if (depth !== 8 || channels === undefined || interlace !== 0) {
    throw new Error(`unsupported PNG: depth ${depth}, colour type ${type}, interlace ${interlace}`);
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? rows[y * stride + x - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = a;
      else if (filter === 2) predictor = b;
      else if (filter === 3) predictor = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rows[y * stride + x] = (line[x] + predictor) & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; i++) {
    let r, g, b, alpha = 255;
    if (type === 0) r = g = b = rows[i];
    else if (type === 2) [r, g, b] = [rows[i * 3], rows[i * 3 + 1], rows[i * 3 + 2]];
    else if (type === 3) [r, g, b] = [palette[rows[i] * 3], palette[rows[i] * 3 + 1], palette[rows[i] * 3 + 2]];
    else [r, g, b, alpha] = [rows[i * 4], rows[i * 4 + 1], rows[i * 4 + 2], rows[i * 4 + 3]];
    rgba[i * 4] = r;
    rgba[i * 4 + 1] = g;
    rgba[i * 4 + 2] = b;
    rgba[i * 4 + 3] = alpha;
  }
  return { width, height, rgba };
}

// How many pixels of two PNG files differ, and the largest difference of a channel between them
// (count Infinity when their sizes differ).
function comparePixels(first, second) {
  const a = decodePng(first), b = decodePng(second);
  if (a.width !== b.width || a.height !== b.height) return { count: Infinity, largest: 255 };
  let count = 0, largest = 0;
  for (let i = 0; i < a.width * a.height; i++) {
    if (a.rgba.readUInt32LE(i * 4) === b.rgba.readUInt32LE(i * 4)) continue;
    count++;
    for (let c = 0; c < 4; c++) largest = Math.max(largest, Math.abs(a.rgba[i * 4 + c] - b.rgba[i * 4 + c]));
  }
  return { count, largest };
}

module.exports = { decodePng, comparePixels };
