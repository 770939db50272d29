// The offline cache: every file of one build, fetched as a whole on install,
// under the build's version. A new build installs beside the old one and
// takes over only when no page of the old one is open, then drops it, so a
// page never mixes files of two builds. The save lives in IndexedDB and is
// not touched here.
'use strict';
const VERSION = '@VERSION@';
const CACHE = 'oden-stall-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const files = await (await fetch('files.json', { cache: 'no-store' })).json();
    const cache = await caches.open(CACHE);
    // addAll stores all or nothing; no-cache revalidates what the page just fetched.
    await cache.addAll(['./', ...files].map((f) => new Request(f, { cache: 'no-cache' })));
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys())
      if (key.startsWith('oden-stall-') && key !== CACHE) await caches.delete(key);
    // The first install serves the page that installed it (nothing older is in use).
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(req, { ignoreSearch: true });
    return hit || fetch(req);
  })());
});
