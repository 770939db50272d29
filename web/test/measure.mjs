// The page's figures, in headless Chromium from localhost: bytes (gzip -9, as
// a static server with gzip sends them) before the first frame and in all,
// time to the splash's first frame (median of 5 fresh loads), the frame time
// at the stall, the WebAssembly heap at its peak; then bench-stall's frame in
// the page (?bench=stall) and natively, taken in turn, and their ratio.
//   node measure.mjs      (after scripts/web.sh build and the native bench-stall)
//   ODEN_MEASURE_STALL_ONLY=1 node measure.mjs   only the stall, native and page
//   ODEN_MEASURE_ROUNDS=N (5), ODEN_NATIVE_BENCH=path/to/bench-stall
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { startServer, launch, phonePage, state, waitState, toPage } from './harness.mjs';

const srv = await startServer();
const { browser, close } = await launch();
const median = (a) => a.slice().sort((x, y) => x - y)[a.length >> 1];
const gz = new Map();
const STALL_ONLY = process.env.ODEN_MEASURE_STALL_ONLY;
const SKIP_BYTES = process.env.ODEN_MEASURE_FRAMES_ONLY || STALL_ONLY;
const spread = (a, f = (x) => x.toFixed(2)) => `median ${f(median(a))} (${f(Math.min(...a))} to ${f(Math.max(...a))})`;

// bench-stall's summary natively: update and draw medians, in ms.
function nativeStall() {
  const bin = process.env.ODEN_NATIVE_BENCH || path.resolve(import.meta.dirname, '../../build/bench-stall');
  const out = execFileSync(bin, ['--summary'], { env: { ...process.env, ODEN_BENCH_NO_CALLGRIND: '1' }, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  const up = /update: median ([\d.]+) us/.exec(out), dr = /draw: +median ([\d.]+) ms/.exec(out);
  const what = /(\d+) guests, (\d+) balloons/.exec(out);
  if (!up || !dr) throw new Error('bench-stall said: ' + out);
  return { update: up[1] / 1000, draw: +dr[1], guests: +what[1], balloons: +what[2] };
}

// The same scene in the page, on the canvas: update, draw and SDL's present apart.
async function pageStall(browser) {
  const page = await phonePage(browser);
  try {
    await page.goto(srv.url + '?bench=stall');
    await page.waitForFunction(() => window.odenBenchResult, { timeout: 120000, polling: 200 });
    return await page.evaluate(() => window.odenBenchResult);
  } finally {
    await page.close();
  }
}
try {
  const firsts = [];
  let before = 0, largest = [];
  for (let i = 0; i < (SKIP_BYTES ? 0 : 5); ++i) {
    const ctx = await browser.createBrowserContext();
    const page = await ctx.newPage();
    await page.setViewport({ width: 640, height: 1136, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
    const from = srv.sent.length;
    await page.goto(srv.url);
    await page.waitForFunction(() => window.odenTiming && window.odenTiming.rest, { timeout: 60000 });
    const t = await page.evaluate(() => ({
      first: window.odenTiming.firstFrame,
      early: performance.getEntriesByType('resource').filter((e) => e.responseEnd <= window.odenTiming.firstFrame).map((e) => new URL(e.name).pathname.slice(1)),
    }));
    firsts.push(t.first);
    for (const s of srv.sent.slice(from)) gz.set(s.path, s.gzip);
    before = gz.get('index.html') + t.early.reduce((n, p) => n + (gz.get(p) || 0), 0);
    await ctx.close();
  }
  if (!SKIP_BYTES) {
    const all = [...gz.entries()].filter(([p]) => !p.startsWith('scripts/'));
    largest = all.sort((a, b) => b[1] - a[1]).slice(0, 5);
    const total = all.reduce((n, [, b]) => n + b, 0);
    console.log(`first frame: median ${median(firsts).toFixed(0)} ms of ${firsts.map((f) => f.toFixed(0)).join(', ')}`);
    console.log(`bytes before the first frame (gzip): ${before}`);
    console.log(`bytes of every file the game fetches (gzip), all before any purchase: ${total}`);
    console.log('largest: ' + largest.map(([p, b]) => `${p} ${b}`).join(', '));
  }

  // bench-stall's frame, natively and in the page, in turn.
  const rounds = +(process.env.ODEN_MEASURE_ROUNDS || 5);
  const nat = [], web = [];
  for (let i = 0; i < rounds; ++i) {
    nat.push(nativeStall());
    web.push(await pageStall(browser));
  }
  const col = (a, k) => a.map((r) => (typeof k === 'function' ? k(r) : r[k]));
  const webFrame = col(web, (r) => r.update + r.draw + r.present), natFrame = col(nat, (r) => r.update + r.draw);
  console.log(`stall frame in the page (bench-stall's scene: ${web[0].guests} guests, ${web[0].balloons} balloons, 640x1136 canvas), ms over ${web[0].frames} frames, ${rounds} runs:`);
  console.log(`  update ${spread(col(web, 'update'))}, draw ${spread(col(web, 'draw'))}, canvas copy ${spread(col(web, 'present'))}`);
  console.log(`  frame (all three) ${spread(webFrame)}`);
  console.log(`native bench-stall in the same run (${nat[0].guests} guests, ${nat[0].balloons} balloons, offscreen), ms:`);
  console.log(`  update ${spread(col(nat, 'update'), (x) => x.toFixed(3))}, draw ${spread(col(nat, 'draw'))}, frame ${spread(natFrame)}`);
  const ratios = webFrame.map((w, i) => w / natFrame[i]);
  console.log(`page / native, frame against frame in each run: ${spread(ratios)}`);
  if (STALL_ONLY) process.exit(0);

  // Frames at the stall: a stall with guests and balloons after absences.
  const page = await phonePage(browser);
  await page.evaluateOnNewDocument(() => {
    window.odenFrameTimes = [];
    const hook = () => {
      if (!window.Module || window.Module.odenTimed) return setTimeout(hook, 5);
      const m = window.Module;
      m.odenTimed = true;
      const post = m.postMainLoop;
      m.preMainLoop = () => { m.odenT0 = performance.now(); };
      m.postMainLoop = () => { window.odenFrameTimes.push(performance.now() - m.odenT0); post(); };
    };
    hook();
  });
  await page.goto(srv.url + '?seed=20240601');
  await page.waitForFunction(() => window.odenTiming && window.odenTiming.rest, { timeout: 60000 });
  const tap = (x, y) => page.touchscreen.tap(toPage(x, y).x, toPage(x, y).y);
  for (let i = 0; i < 200 && (await state(page)).scene !== 'game'; ++i) { await tap(0, 0); await new Promise((r) => setTimeout(r, 150)); }
  await waitState(page, (s) => s.currentMenu === 9, 'the help');
  await page.keyboard.press('Escape');
  await waitState(page, (s) => s.currentMenu === 0 && s.potTime > 0, 'the help closed');
  let s;
  for (let i = 0; i < 30; ++i) {
    await page.evaluate(() => { window.Module._oden_background(1); window.Module._oden_background(0); });
    await new Promise((r) => setTimeout(r, 1500));
    s = await state(page);
    if (s.seated >= 3 && s.balloons >= 10) break;
    await tap(0, -352);
  }
  await page.evaluate(() => { window.odenFrameTimes = []; });
  await new Promise((r) => setTimeout(r, 4000));
  const times = await page.evaluate(() => window.odenFrameTimes);
  s = await state(page);
  const heap = await page.evaluate(() => window.Module.HEAP8.buffer.byteLength);
  console.log(`stall frame in the page (update and draw, ${s.seated} guests, ${s.balloons} balloons): median ${median(times).toFixed(2)} ms over ${times.length} frames`);
  console.log(`WebAssembly heap at its peak (it only grows): ${(heap / 1048576).toFixed(1)} MB`);
} finally {
  await close();
  await srv.stop();
}
