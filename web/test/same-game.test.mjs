// The page plays tests/scripts/playthrough.txt on the virtual clock with the
// same script player as the native runner: the closing dump must be the same
// bytes, and every shot the same picture. Same but for rounding: SDL's
// blending of translucent pixels has MMX/SSE paths natively and only its C
// path in WebAssembly, and the two round differently; the pixels under
// translucent layers come out up to a few levels apart (5 at most so far, in
// the guests' picture, where balloons, glows and text lie on one another).
// Nothing else may differ.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startServer, launch, phonePage, runNative } from './harness.mjs';
import { readPng, compare } from './images.mjs';

const SEED = '20240601', CLOCK = '1767225600';
const ROUNDING = 6;

test('playthrough.txt in the page ends as the native run does, shot for shot', { timeout: 900000 }, async () => {
  const native = runNative();
  const srv = await startServer();
  const { browser, close } = await launch();
  try {
    const page = await phonePage(browser);
    await page.goto(`${srv.url}?script=playthrough.txt&seed=${SEED}&clock=${CLOCK}`);
    await page.waitForFunction(() => window.odenScriptResult !== undefined, { timeout: 800000, polling: 500 });
    const rc = await page.evaluate(() => window.odenScriptResult);
    assert.equal(rc, 0, 'the script failed in the page:\n' + page.log.slice(-30).join('\n'));
    const files = await page.evaluate(() => {
      const FS = window.Module.FS, out = {};
      for (const f of FS.readdir('/run')) {
        if (!/\.(png|json)$/.test(f)) continue;
        const bytes = FS.readFile('/run/' + f);
        let s = '';
        for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        out[f] = btoa(s);
      }
      return out;
    });
    const nativeFiles = fs.readdirSync(native).filter((f) => /\.(png|json)$/.test(f)).sort();
    assert.deepEqual(Object.keys(files).sort(), nativeFiles);
    assert.equal(Buffer.from(files['state.json'], 'base64').toString(), fs.readFileSync(path.join(native, 'state.json'), 'utf8'));
    const report = [], wrong = [];
    const keep = process.env.ODEN_WEB_SHOTS && path.join(process.env.ODEN_WEB_SHOTS, 'playthrough');
    if (keep) fs.mkdirSync(keep, { recursive: true });
    for (const f of nativeFiles.filter((n) => n.endsWith('.png'))) {
      const bytes = Buffer.from(files[f], 'base64');
      if (keep) fs.writeFileSync(path.join(keep, f), bytes);
      const c = compare(readPng(bytes), readPng(path.join(native, f)), ROUNDING);
      report.push(`${f}: ${c.differ} of ${c.total} pixels differ, ${c.far} by more than ${ROUNDING} levels`);
      if (!c.sameSize || c.far !== 0) wrong.push(f);
    }
    console.log(report.join('\n'));
    assert.deepEqual(wrong, [], 'pictures not the same as the native ones:\n' + report.join('\n'));
  } finally {
    await close();
    await srv.stop();
  }
});
