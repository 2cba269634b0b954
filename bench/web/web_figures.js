// web_figures.js -- the web build's figures, medians of several runs in headless
// Chromium: first paint after navigation (the demonstration's first picture)
// against a bare page that starts a worker and paints a canvas, and the same
// for a page of the runtime alone (its floor); a key's way
// from keydown to the changed canvas, in milliseconds and in animation frames;
// the drawing paths in WebAssembly (node, headless) against the same paths
// native; the pages' files gzipped.
//   node web_figures.js WEB_PAGES NATIVE_DRAW_PATHS
'use strict';
const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const s = require('../../tests/web/page_support');

const [pages, nativeDraw] = process.argv.slice(2);
const median = (v) => v.slice().sort((a, b) => a - b)[Math.floor(v.length / 2)];
const RUNS = 7;

// The moment the canvas is painted with the program's first picture, the one
// it shows while it waits for its first key.  The window's frames before it
// are blank or show the screen half drawn, so the page's canvas calls are
// watched (the page itself runs unchanged): each frame put into the canvas is
// kept with the moment its paint returned, and once the paints have stopped
// for a while, the first picture is the first frame equal to the last one.
function watchPaints() {
  const proto = CanvasRenderingContext2D.prototype;
  const putImageData = proto.putImageData, drawImage = proto.drawImage;
  let image = null;
  window.paints = [];
  proto.putImageData = function (...args) { image = args[0]; return putImageData.apply(this, args); };
  proto.drawImage = function (...args) {
    const result = drawImage.apply(this, args);
    if (image) window.paints.push({ at: performance.now(), image });
    image = null;
    return result;
  };
  window.firstPicture = () => {
    const paints = window.paints, last = paints[paints.length - 1];
    if (!last || performance.now() - last.at < 500) return 0;
    const same = (a, b) => a.data.length === b.data.length && a.data.every((v, i) => v === b.data[i]);
    return paints.find((p) => same(p.image, last.image)).at;
  };
}

// Both pages are timed from navigation start to the moment their paint call
// returns, each load on a fresh context (nothing cached), the two pages in
// turn so that both see the same moments of a busy machine.  The medians.
async function firstPaints(browser, base, pages) {
  const times = pages.map(() => []);
  for (let i = 0; i < RUNS; ++i) {
    for (let k = 0; k < pages.length; ++k) {
      const context = await browser.newContext({ viewport: { width: 1400, height: 800 } });
      if (pages[k].setup) await context.addInitScript(pages[k].setup);
      const p = await context.newPage();
      await p.goto(`${base}${pages[k].page}`);
      times[k].push(await s.until(() => p.evaluate(pages[k].probe)));
      await context.close();
    }
  }
  return times.map(median);
}

async function keyToCanvas(browser, base) {
  const p = await s.openPage(browser, base, 'tests/web/pages/keyprint.html', 'VUR_ARGS=textwin');
  await s.shown(p);
  await p.page.evaluate(() => {
    window.frame = 0;
    const count = () => { ++window.frame; requestAnimationFrame(count); };
    requestAnimationFrame(count);
    document.getElementById('vur-ime').addEventListener('keydown', () => {
      window.keyAt = performance.now();
      window.keyFrame = window.frame;
      window.paintsBefore = Module.vurFrames;
    }, true);
  });
  const ms = [], frames = [];
  for (let i = 0; i < 15; ++i) {
    await p.page.keyboard.press('KeyA');
    await s.until(() => p.page.evaluate(() => Module.vurFrames > window.paintsBefore));
    const [d, f] = await p.page.evaluate(() => [Module.vurLastPaint - window.keyAt, Module.vurLastPaintFrame - window.keyFrame]);
    ms.push(d);
    frames.push(f);
    await new Promise((r) => setTimeout(r, 50));
  }
  await p.context.close();
  return [median(ms), median(frames)];
}

function drawPaths(command, cwd) {
  const rounds = [];
  for (let i = 0; i < 3; ++i) {
    const run = spawnSync(command[0], command.slice(1), { cwd, encoding: 'utf8', timeout: 300000,
                                                          env: Object.assign({}, process.env, { VUR_BACKEND: 'headless' }) });
    rounds.push(Object.fromEntries(run.stdout.trim().split('\n').map((l) => l.split(' ')).map(([k, v]) => [k, +v])));
  }
  const out = {};
  for (const k of Object.keys(rounds[0])) out[k] = median(rounds.map((r) => r[k]));
  return out;
}

(async () => {
  s.requireTools('chromium');
  const server = await s.serve(false);
  let browser = null;
  try {
    browser = await s.launch('chromium');
    const [vur, bare, floor] = await firstPaints(browser, server.base, [
      { page: 'demo/vur_demo.html', probe: () => window.firstPicture(), setup: watchPaints },
      { page: 'bench/web/bare.html', probe: () => window.firstPaint },
      { page: 'bench/web/runtime_floor.html', probe: () => window.firstPaint },
    ]);
    console.log(`first paint after navigation: demonstration ${vur.toFixed(0)} ms, bare page ${bare.toFixed(0)} ms, ` +
                `ratio ${(vur / bare).toFixed(2)} (goal: at most 1.5); the runtime's floor ` +
                `(bench/web/runtime_floor.c) ${floor.toFixed(0)} ms, ${(floor / bare).toFixed(2)} x the bare page`);
    const [ms, frames] = await keyToCanvas(browser, server.base);
    console.log(`keydown to changed canvas: ${ms.toFixed(1)} ms, ${frames} animation frames after the keydown's ` +
                `(goal: at most 1)`);
  } finally {
    if (browser) await browser.close();
    server.stop();
  }
  const wasm = drawPaths([process.execPath, '--no-experimental-fetch', 'draw_paths.js'], path.join(pages, 'bench/web'));
  const native = drawPaths([nativeDraw], path.dirname(nativeDraw));
  for (const k of Object.keys(native))
    console.log(`${k}: wasm ${wasm[k]} ns, native ${native[k]} ns, ratio ${(wasm[k] / native[k]).toFixed(2)} (goal: at most 2)`);
  for (const f of ['demo/vur_demo.wasm', 'demo/vur_demo.js', 'demo/vur_demo.worker.js', 'demo/vur_demo.data']) {
    const bytes = fs.readFileSync(path.join(pages, f));
    console.log(`${f}: ${bytes.length} bytes, ${zlib.gzipSync(bytes, { level: 9 }).length} gzipped`);
  }
})();
