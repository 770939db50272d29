// Pictures compared pixel by pixel.
import fs from 'node:fs';
import { PNG } from 'pngjs';

export function readPng(bytesOrPath) {
  const buf = typeof bytesOrPath === 'string' ? fs.readFileSync(bytesOrPath) : bytesOrPath;
  return PNG.sync.read(buf);
}

// How many pixels differ at all, and how many by more than `tolerance` in a channel.
export function compare(a, b, tolerance = 24) {
  if (a.width !== b.width || a.height !== b.height)
    return { sameSize: false, differ: Infinity, far: Infinity, total: a.width * a.height };
  let differ = 0, far = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    let d = 0;
    for (let c = 0; c < 3; ++c) d = Math.max(d, Math.abs(a.data[i + c] - b.data[i + c]));
    if (d > 0) ++differ;
    if (d > tolerance) ++far;
  }
  return { sameSize: true, differ, far, total: a.width * a.height };
}

// Not blank: many colours, and no one colour covering most of the picture.
export function looksDrawn(png) {
  const counts = new Map();
  for (let i = 0; i < png.data.length; i += 16) {
    const k = (png.data[i] >> 3) << 10 | (png.data[i + 1] >> 3) << 5 | (png.data[i + 2] >> 3);
    counts.set(k, (counts.get(k) || 0) + 1);
  }
  const top = Math.max(...counts.values());
  return { colours: counts.size, topShare: top / (png.data.length / 16) };
}
