// What the browser tests share: a static server over the built site that
// records what it sends, and headless Chromium through puppeteer-core.
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { execFileSync } from 'node:child_process';
import puppeteer from 'puppeteer-core';

export const SITE = process.env.ODEN_WEB_SITE || path.resolve(import.meta.dirname, '../../build-web/site');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
  '.data': 'application/octet-stream', '.txt': 'text/plain; charset=utf-8',
};

// Serves SITE on a free localhost port. `sent` lists each response's path and
// the bytes gzip -9 makes of it, as a static server with gzip would send it.
export async function startServer() {
  const sent = [];
  const gzipped = new Map();
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    let rel = decodeURIComponent(url.pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.resolve(SITE, rel);
    if (!file.startsWith(SITE + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    const body = fs.readFileSync(file);
    if (!gzipped.has(file)) gzipped.set(file, zlib.gzipSync(body, { level: 9 }).length);
    sent.push({ path: rel, bytes: body.length, gzip: gzipped.get(file), at: Date.now() });
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache' });
    res.end(body);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const url = `http://localhost:${server.address().port}/`;
  return { url, sent, stop: () => new Promise((r) => { server.closeAllConnections(); server.close(r); }) };
}

function chromiumPath() {
  return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
}

// Headless Chromium with a fresh profile; the sandbox needs a user that is not root.
export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'oden-chromium-'));
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--mute-audio', '--autoplay-policy=no-user-gesture-required'];
  if (process.geteuid && process.geteuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, userDataDir: profile, args });
  const close = async () => { await browser.close(); fs.rmSync(profile, { recursive: true, force: true }); };
  return { browser, close };
}

// A phone-sized page at 1:1: the frame is the native 640 x 1136.
export async function phonePage(browser) {
  const page = await browser.newPage();
  await page.setViewport({ width: 640, height: 1136, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
  page.log = [];
  page.on('console', (m) => page.log.push(m.text()));
  page.on('pageerror', (e) => page.log.push('page error: ' + e.message));
  // The quit question is the page's confirm; a test that asks it answers no.
  page.on('dialog', (d) => { page.log.push('dialog: ' + d.message()); d.dismiss(); });
  return page;
}

export async function state(page) {
  return page.evaluate(() => JSON.parse(window.Module.UTF8ToString(window.Module._oden_state())));
}

// Polls the game's state until `ok` holds; the time only bounds a hang.
export async function waitState(page, ok, what, timeout = 90000) {
  const until = Date.now() + timeout;
  let s;
  while (Date.now() < until) {
    try { s = await state(page); } catch (e) { s = null; }
    if (s && ok(s)) return s;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(s)}\n${page.log.slice(-20).join('\n')}`);
}

// Design units (centre origin, y up, 640 across) to the page's pixels.
export function toPage(x, y) {
  return { x: 320 + x, y: 568 - y };
}

// The native runner's headless playthrough, with its shots and dump.
const ROOT = path.resolve(import.meta.dirname, '../..');
const NATIVE = process.env.ODEN_NATIVE || path.join(ROOT, 'build/oden-stall');
const SEED = '20240601', CLOCK = '1767225600';
export function runNative() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'oden-web-native-'));
  execFileSync(NATIVE, ['--headless', '--seed', SEED, '--clock', CLOCK, '--data-dir', path.join(dir, 'data'),
    '--script', path.join(ROOT, 'tests/scripts/playthrough.txt')],
  { cwd: dir, env: { ...process.env, SDL_AUDIODRIVER: 'dummy', SDL_VIDEODRIVER: 'dummy' }, stdio: 'ignore' });
  return dir;
}

