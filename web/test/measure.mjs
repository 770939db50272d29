// The page's figures, in headless Chromium from localhost: bytes (gzip -9, as
// a static server with gzip sends them) before the first frame and in all,
// time to the splash's first frame (median of 5 fresh loads), the frame time
// at the stall, the WebAssembly heap at its peak.
//   node measure.mjs      (after scripts/web.sh build)
import { startServer, launch, phonePage, state, waitState, toPage } from './harness.mjs';

const srv = await startServer();
const { browser, close } = await launch();
const median = (a) => a.slice().sort((x, y) => x - y)[a.length >> 1];
const gz = new Map();
const SKIP_BYTES = process.env.ODEN_MEASURE_FRAMES_ONLY;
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
