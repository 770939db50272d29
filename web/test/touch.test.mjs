// The page in headless Chromium, played by touch as on a phone: past the
// splash and the title, the first help swiped through, a balloon tapped and a
// bill taken, the stocking menu opened and closed with the browser's Back;
// then a reload brings the save back, and with the network gone the page
// opens from its offline cache and plays on.
//
// Time away is the page going hidden while its clock moves on: the page's
// Date.now is shifted by what the test adds, as a phone's clock moves while
// the game is in the background. The test waits for states, never for times.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startServer, launch, phonePage, state, waitState, toPage, runNative } from './harness.mjs';
import { PNG } from 'pngjs';
import { readPng, compare, looksDrawn } from './images.mjs';

const OUT = process.env.ODEN_WEB_SHOTS || path.resolve(import.meta.dirname, '../../build-web/shots');

// Installed before the page's own scripts: a shift-able clock and a hidden flag.
function instrument() {
  const realNow = Date.now.bind(Date);
  Date.now = () => realNow() + Number(localStorage.getItem('oden-test-shift') || 0);
  let hidden = false;
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
  window.odenTestHide = (h) => { hidden = h; document.dispatchEvent(new Event('visibilitychange')); };
}

async function away(page, seconds) {
  await page.evaluate((s) => {
    window.odenTestHide(true);
    localStorage.setItem('oden-test-shift', String(Number(localStorage.getItem('oden-test-shift') || 0) + s * 1000));
    window.odenTestHide(false);
  }, seconds);
}

async function tap(page, x, y) {
  const p = toPage(x, y);
  await page.touchscreen.tap(p.x, p.y);
}

async function swipe(page, x1, y1, x2, y2, steps = 8) {
  const a = toPage(x1, y1), b = toPage(x2, y2);
  await page.touchscreen.touchStart(a.x, a.y);
  for (let i = 1; i <= steps; ++i)
    await page.touchscreen.touchMove(a.x + ((b.x - a.x) * i) / steps, a.y + ((b.y - a.y) * i) / steps);
  await page.touchscreen.touchEnd();
}

// Taps until the state says the tap was taken (a fading screen ignores early ones).
async function tapUntil(page, x, y, ok, what) {
  for (let i = 0; i < 400; ++i) {
    const s = await state(page);
    if (ok(s)) return s;
    await tap(page, x, y);
    await new Promise((r) => setTimeout(r, 150));
  }
  throw new Error('no tap took: ' + what + '\n' + JSON.stringify(await state(page)) + '\n' + page.log.slice(-20).join('\n'));
}

// The stocking button; a notice that comes up meanwhile (a guest seated by the
// absence finishing his fade) is closed first, as a player would.
async function openStocking(page, what) {
  for (let i = 0; i < 400; ++i) {
    const s = await state(page);
    if (s.currentMenu === 1) return s;
    if (s.windowShown) await tap(page, 0, -352);
    else await tap(page, -216, -366);
    await new Promise((r) => setTimeout(r, 150));
  }
  throw new Error('no tap took: ' + what + '\n' + JSON.stringify(await state(page)) + '\n' + page.log.slice(-20).join('\n'));
}

// A screenshot once the screen has settled (drawn, and a fade over: three in a
// row nearly the same, so a page that stalls for a moment mid-fade is not taken
// for one that has finished).
async function shot(page, name) {
  fs.mkdirSync(OUT, { recursive: true });
  const file = path.join(OUT, name);
  let prev = null, png = null, still = 0;
  for (let i = 0; i < 120; ++i) {
    png = readPng(await page.screenshot());
    const drawn = looksDrawn(png);
    if (prev && drawn.colours > 200 && drawn.topShare < 0.5 && compare(prev, png).far < png.width * png.height * 0.01)
      ++still;
    else
      still = 0;
    if (still >= 2) break;
    prev = png;
    await new Promise((r) => setTimeout(r, 250));
  }
  fs.writeFileSync(file, PNG.sync.write(png));
  const drawn = looksDrawn(png);
  assert.ok(drawn.colours > 200 && drawn.topShare < 0.5, `${name} looks blank: ${JSON.stringify(drawn)}`);
  return png;
}

async function intoTheStall(page) {
  await page.waitForFunction(() => window.odenTiming && window.odenTiming.rest, { timeout: 120000 });
  await waitState(page, (s) => s.scene === 'splash' || s.scene === 'title', 'the splash');
  await tapUntil(page, 0, 0, (s) => s.scene === 'title', 'past the splash');
  await waitState(page, (s) => s.platformMessages.includes('ShowSplash'), 'the title');
  return tapUntil(page, 0, 0, (s) => s.scene === 'game', 'past the title');
}

test('by touch: help, a balloon, a bill, a menu and Back; the save across a reload and offline', { timeout: 900000 }, async () => {
  const native = runNative();
  const srv = await startServer();
  const { browser, close } = await launch();
  try {
    const page = await phonePage(browser);
    await page.evaluateOnNewDocument(instrument);
    await page.goto(srv.url + '?seed=20240601');
    await page.waitForFunction(() => window.odenTiming && window.odenTiming.rest, { timeout: 120000 });
    await waitState(page, (s) => s.scene === 'splash' || s.scene === 'title', 'the splash');
    await tapUntil(page, 0, 0, (s) => s.scene === 'title', 'past the splash');
    await waitState(page, (s) => s.platformMessages.includes('ShowSplash'), 'the title');
    const title = await shot(page, 'title.png');
    let s = await tapUntil(page, 0, 0, (st) => st.scene === 'game', 'past the title');

    // The first start's help, paged by swipes to its empty last page, which closes it.
    s = await waitState(page, (st) => st.currentMenu === 9, 'the help');
    for (let i = 0; i < 8 && (await state(page)).currentMenu === 9; ++i) {
      await swipe(page, 240, 0, -240, 0);
      await new Promise((r) => setTimeout(r, 700));
    }
    s = await waitState(page, (st) => st.currentMenu === 0 && st.uiState === 0 && st.firstPlay === 0, 'the help closed');
    assert.ok(s.potTime > 10000, 'closing the help fills the first pot');
    const stall = await shot(page, 'stall.png');

    // Guests come while the page is away; a floating balloon is tapped.
    let collected = s.textsCollected;
    for (let round = 0; round < 40 && s.textsCollected === collected; ++round) {
      await away(page, 40);
      s = await waitState(page, (st) => st.uiState === 0 || st.windowShown, 'back from away');
      if (s.windowShown) { await tap(page, 0, -352); continue; }
      for (const [x, y] of s.balloonsAt.slice(0, 3)) await tap(page, x, y);
      await new Promise((r) => setTimeout(r, 400));
      s = await state(page);
    }
    assert.ok(s.textsCollected > collected, 'a tapped balloon adds to the collection');

    // A bill: rounds of an absence, swipes over the balloons, taps on the
    // counter where bills and notices wait.
    for (let round = 0; round < 40 && s.money === 0; ++round) {
      await away(page, 40);
      for (const [k, y] of [340, 270, 200, 130, 60, -10, -80].entries())
        await (k % 2 ? swipe(page, 250, y, -270, y, 4) : swipe(page, -270, y, 250, y, 4));
      await new Promise((r) => setTimeout(r, 1300));
      for (let i = 0; i < 5; ++i) {
        await tap(page, 0, -352);
        await new Promise((r) => setTimeout(r, 400));
      }
      s = await state(page);
    }
    assert.ok(s.money > 0, 'a bill was taken');
    s = await tapUntil(page, 0, -352, (st) => st.uiState === 0 && !st.windowShown, 'notices closed');

    // The stocking menu, closed with the browser's own Back, which stays on the page.
    s = await openStocking(page, 'the stocking menu');
    await new Promise((r) => setTimeout(r, 800));
    const menu = await shot(page, 'menu.png');
    const url = page.url();
    await page.goBack();
    s = await waitState(page, (st) => st.currentMenu === 0, 'the menu closed by Back');
    assert.equal(page.url(), url, 'Back stays on the page');

    // Reload: the save comes back from IndexedDB.
    // Hidden, the game saves and the page writes the save to IndexedDB.
    const syncs = await page.evaluate(() => window.odenSyncs || 0);
    await page.evaluate(() => window.odenTestHide(true));
    await page.waitForFunction((n) => (window.odenSyncs || 0) > n, { timeout: 60000 }, syncs);
    const kept = await state(page);
    await page.reload();
    s = await intoTheStall(page);
    // The stall's record is read as its scene comes in.
    s = await waitState(page, (st) => st.guestsMet > 0 || st.potTime > 0, 'the record read');
    assert.equal(s.money, kept.money, 'the money came back');
    // The time the reload took is an absence, applied at once: more guests may have come.
    assert.ok(s.guestsMet >= kept.guestsMet && s.textsCollected >= kept.textsCollected,
      `the guests and their texts came back: ${s.guestsMet} met, ${s.textsCollected} texts`);
    assert.equal(s.firstPlay, 0, 'no first start again');

    // A second tab on the same save says so and does not play.
    const second = await phonePage(browser);
    await second.goto(srv.url);
    await second.waitForFunction(() => window.odenFailed, { timeout: 60000 });
    assert.match(await second.evaluate(() => window.odenFailed), /另一个标签页/);
    assert.equal(await second.evaluate(() => !!(window.Module && window.Module.calledRun)), false, 'the second tab runs no game');
    await second.close();

    // Offline: the server stopped, the page from its service worker's cache.
    await page.waitForFunction(async () => !!(await navigator.serviceWorker.ready).active, { timeout: 60000 });
    await srv.stop();
    await page.setOfflineMode(true);
    const sentBefore = srv.sent.length;
    await page.reload();
    s = await intoTheStall(page);
    s = await waitState(page, (st) => st.guestsMet > 0 || st.potTime > 0, 'the record read offline');
    assert.equal(srv.sent.length, sentBefore, 'nothing came from the server');
    assert.equal(s.money, kept.money, 'offline, the same save');
    s = await tapUntil(page, 0, -352, (st) => st.uiState === 0 && !st.windowShown, 'notices closed offline');
    s = await openStocking(page, 'the stocking menu offline');
    await page.goBack();
    await waitState(page, (st) => st.currentMenu === 0, 'the menu closed offline');

    // The browser's pictures against the native ones of the same screens.
    const pairs = [['title.png', title], ['stall.png', stall], ['stocking.png', menu]];
    for (const [name, png] of pairs) {
      const c = compare(png, readPng(path.join(native, name)));
      console.log(`${name}: ${c.far} of ${c.total} pixels differ by more than 24 from the native shot (${c.differ} at all)`);
      assert.ok(c.sameSize, name + ': another size');
    }
    // The title shows the same picture; only its animated parts may differ.
    const t = compare(title, readPng(path.join(native, 'title.png')));
    assert.ok(t.far < t.total * 0.05, `title: ${t.far} pixels far from the native title`);
  } finally {
    await close();
    await srv.stop().catch(() => {});
  }
});
