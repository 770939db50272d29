// The page around the game: checks, the save's file system, one tab at a
// time, the canvas's size, the back key, the background, sound, reminders and
// the offline cache. The game itself is oden-stall.js/.wasm; its files come
// in two packages, first.data (the splash) and rest.data (everything else).
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const script = params.get('script');
  // ?bench=stall: bench-stall's frame measured on the canvas; like a script, no save.
  const bench = params.get('bench');
  const apart = script || bench;
  const cover = document.getElementById('cover');
  const message = document.getElementById('message');
  const bar = document.querySelector('#bar > div');
  const canvas = document.getElementById('canvas');
  const DESIGN_W = 640, DESIGN_H = 1136;
  const timing = (window.odenTiming = { start: performance.now() });

  function fail(text) {
    message.textContent = text;
    document.getElementById('bar').classList.add('hidden');
    cover.classList.remove('hidden');
    window.odenFailed = text;
  }
  function progress(fraction) {
    bar.style.width = Math.round(100 * Math.min(1, fraction)) + '%';
  }

  // Letterboxed in portrait; the frame has the canvas's device pixels, so it is
  // sharp on a high-density screen (and 640 x 1136 at 1:1).
  function fit() {
    const h = Math.min(innerHeight, (innerWidth * DESIGN_H) / DESIGN_W);
    const w = (h * DESIGN_W) / DESIGN_H;
    canvas.style.setProperty('width', w + 'px', 'important');
    canvas.style.setProperty('height', h + 'px', 'important');
    return [w, h];
  }
  const [cssW, cssH] = fit();
  addEventListener('resize', fit);
  const dpr = window.devicePixelRatio || 1;
  const frameW = Math.max(160, Math.round(cssW * dpr)), frameH = Math.max(284, Math.round(cssH * dpr));

  function storageWorks() {
    return new Promise((resolve) => {
      try {
        const probe = indexedDB.open('oden-probe');
        probe.onsuccess = () => { probe.result.close(); resolve(true); };
        probe.onerror = () => resolve(false);
      } catch (e) {
        resolve(false);
      }
    });
  }

  // One tab plays: the save is one file, and two copies would write over each other.
  function holdTheSave() {
    if (!navigator.locks) return Promise.resolve(true);
    return new Promise((resolve) => {
      navigator.locks.request('oden-stall-save', { ifAvailable: true }, (lock) => {
        resolve(!!lock);
        // Held for the page's life.
        return lock ? new Promise(() => {}) : undefined;
      });
    });
  }

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = src;
      s.onload = resolve;
      s.onerror = () => reject(new Error('cannot load ' + src));
      document.body.appendChild(s);
    });
  }

  let syncing = false, syncAgain = false;
  // The save's folder into IndexedDB; one sync at a time, the last change always written.
  function syncSave() {
    const FS = window.Module && Module.FS;
    if (!FS || apart) return;
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.log('save: cannot write to IndexedDB: ' + err);
      else window.odenSyncs = (window.odenSyncs || 0) + 1;
      if (syncAgain) { syncAgain = false; syncSave(); }
    });
  }

  function goBackground(hidden) {
    if (!window.Module || !Module.calledRun || apart) return;
    Module._oden_background(hidden ? 1 : 0);
    if (hidden) syncSave();
  }

  // Reminders: logged, and shown as notifications while the page is hidden if the player allows them.
  const reminders = new Map();
  function remind(tag, seconds, title, text) {
    clearTimeout(reminders.get(tag));
    if (window.Notification && Notification.permission === 'default') Notification.requestPermission();
    reminders.set(tag, setTimeout(() => {
      reminders.delete(tag);
      if (document.hidden && window.Notification && Notification.permission === 'granted')
        new Notification(title, { body: text, icon: 'icon-192.png', tag: 'oden-' + tag });
      else console.log('reminder (tag ' + tag + ') due: ' + text);
    }, seconds * 1000));
  }

  async function start() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function')
      return fail('这个浏览器不支持 WebAssembly，无法运行游戏。');
    if (!apart && !(await storageWorks()))
      return fail('这个浏览器不能保存游戏（存储不可用，可能是隐私模式）。');
    if (!apart && !(await holdTheSave()))
      return fail('游戏已经在另一个标签页里打开了。请关掉这一页，回到那边继续。');
    if ('serviceWorker' in navigator && !apart)
      navigator.serviceWorker.register('sw.js').catch((e) => console.log('no offline cache: ' + e));

    let frames = 0;
    const args = ['--size', frameW + 'x' + frameH];
    // A fixed random source (for tests); the clock is the device's.
    if (params.get('seed')) args.push('--seed', params.get('seed'));
    window.Module = {
      canvas,
      arguments: [],
      // The game waits for the rest of its files after its first frame.
      odenHold: true,
      print: (t) => console.log(t),
      printErr: (t) => console.log(t),
      setStatus: (t) => {
        const m = /\((\d+(\.\d+)?)\/(\d+)\)/.exec(t);
        if (m) progress(m[1] / m[3]);
      },
      preRun: [() => {
        const FS = Module.FS;
        FS.mkdir('/save');
        if (apart) return;
        FS.mount(Module.IDBFS, {}, '/save');
        Module.addRunDependency('save');
        FS.syncfs(true, (err) => {
          if (err) console.log('save: cannot read IndexedDB: ' + err);
          Module.removeRunDependency('save');
        });
      }],
      onRuntimeInitialized: () => {
        timing.runtime = performance.now();
        if (script) return runScript();
        if (bench) return loadRest().then(() => { cover.classList.add('hidden'); Module.callMain(['--bench', bench]); });
        Module.callMain(args);
      },
      postMainLoop: () => {
        if (apart) return;
        if (frames++ === 0) {
          timing.firstFrame = performance.now();
          cover.classList.add('hidden');
          loadRest().catch(() => fail('游戏文件下载失败，请检查网络后刷新。'));
        }
        if (Module._oden_save_changed()) syncSave();
      },
      odenReminder: remind,
      odenCancelReminder: (tag) => { clearTimeout(reminders.get(tag)); reminders.delete(tag); },
      odenEnded: () => {
        syncSave();
        fail('游戏已经结束。刷新页面可以重新开始。');
      },
      odenScriptDone: (rc) => { window.odenScriptResult = rc; },
      odenBenchDone: (r) => { window.odenBenchResult = r; },
    };

    if (script) {
      // A script on the virtual clock, headless, as the native runner plays it.
      const text = await (await fetch('scripts/' + encodeURIComponent(script))).text();
      Module.preRun.push(() => {
        Module.FS.mkdir('/run');
        Module.FS.writeFile('/run/' + script, text);
        Module.FS.chdir('/run');
      });
    }
    // The loader of rest.data writes all its files in one go once they have
    // arrived; the font is one of them.
    async function loadRest() {
      await loadScript('rest.js');
      while (!Module.FS.analyzePath('/res/custom-fonts/NotoSansCJKsc-Medium.otf').exists)
        await new Promise((r) => setTimeout(r, 10));
      Module.odenHold = false;
      timing.rest = performance.now();
    }
    async function runScript() {
      // The rest of the files first: a script runs headless from its first frame.
      await loadRest();
      const a = ['--script', '/run/' + script];
      for (const k of ['seed', 'clock']) if (params.get(k)) a.push('--' + k, params.get(k));
      Module.callMain(a);
    }

    await loadScript('first.js');
    await loadScript('oden-stall.js');
  }

  // The browser's Back is the game's back key and never leaves the page.
  history.replaceState({ oden: 'base' }, '');
  history.pushState({ oden: 'game' }, '');
  addEventListener('popstate', () => {
    history.pushState({ oden: 'game' }, '');
    if (window.Module && Module.calledRun && !apart) Module._oden_back();
  });
  document.addEventListener('visibilitychange', () => goBackground(document.hidden));
  addEventListener('pagehide', () => goBackground(true));
  addEventListener('pageshow', (e) => { if (e.persisted) goBackground(false); });

  // Browsers start sound only after a gesture: the first touch resumes it,
  // where the music was.
  const wake = () => {
    const ctx = window.Module && Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state !== 'running') ctx.resume();
    canvas.focus();
  };
  for (const ev of ['pointerdown', 'touchstart', 'keydown']) addEventListener(ev, wake, { capture: true });

  start().catch((e) => fail('游戏无法启动：' + e.message));
})();
