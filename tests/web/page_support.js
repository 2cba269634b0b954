// page_support.js -- what the web page tests share: a server of the web build's
// pages with the two headers (tools/serve-web.py, on a free port of 127.0.0.1),
// the system's browsers driven by playwright-core, the canvas read back as
// screen pixels, PNG pictures, and runs of the same programs natively on the
// headless backend, whose codes and pictures are the reference.
'use strict';
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');

const env = process.env;
const skipped = (why) => {
  // The form GoogleTest gives a skip, so that make test lists the reason.
  console.log(`${env.VUR_TEST_NAME}: Skipped\n${why}\n[  SKIPPED ] ${env.VUR_TEST_NAME}`);
  process.exit(77);
};

function which(program) {
  const found = spawnSync('sh', ['-c', `command -v ${program}`], { encoding: 'utf8' });
  return found.status === 0 ? found.stdout.trim() : null;
}

// The browser's program: VUR_CHROMIUM / VUR_FIREFOX, or the one on PATH.
function browserProgram(name) {
  return name === 'firefox' ? env.VUR_FIREFOX || which('firefox-esr') || which('firefox')
                            : env.VUR_CHROMIUM || which('chromium');
}

function requireTools(browserName) {
  const pages = env.VUR_WEB_PAGES;
  if (!pages || !fs.existsSync(path.join(pages, 'demo/vur_demo.html')))
    skipped('the web build is missing (Debian package emscripten; make web builds it)');
  const driver = browserName === 'firefox' ? ['puppeteer-core', env.VUR_PUPPETEER] : ['playwright-core', env.VUR_PLAYWRIGHT];
  if (!fs.existsSync(path.join(driver[1] || '', 'package.json')))
    skipped(`${driver[0]} is missing (npm package ${driver[0]}; make web installs it)`);
  if (!browserProgram(browserName))
    skipped(`${browserName} is missing (Debian package ${browserName === 'firefox' ? 'firefox-esr' : 'chromium'})`);
}

// A folder of this run's own, removed when the process ends (by then the
// browser, the server and the native programs that wrote there have ended).
const scratchFolders = [];
function scratch() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vur-web-'));
  scratchFolders.push(folder);
  return folder;
}
process.on('exit', () => {
  for (const folder of scratchFolders) {
    try { fs.rmSync(folder, { recursive: true, force: true, maxRetries: 3 }); } catch (e) { /* left for the system's cleaning */ }
  }
});

// Serves the web build's pages; plain leaves the two headers out.
function serve(plain) {
  // The server ends when its standard input closes: with this process, however
  // it ends.
  const args = [path.join(env.VUR_SOURCE_DIR, 'tools/serve-web.py'), env.VUR_WEB_PAGES];
  if (plain) args.push('', '--plain');
  args.push('--while-stdin');
  const server = spawn('python3', args, { stdio: ['pipe', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve({ base: text.split('\n')[0], stop: () => server.kill() });
    });
    server.on('exit', () => reject(new Error('the page server ended')));
  });
}

// Firefox ESR is driven through WebDriver BiDi by puppeteer-core (playwright's
// Firefox protocol needs a Firefox of its own); the part of playwright's
// interface the tests use is given over it.
function asPlaywrightPage(page) {
  const keyboard = {
    async press(combo) {
      const keys = combo.split('+').map((k) => (k === 'Space' ? ' ' : k));
      for (const k of keys.slice(0, -1)) await page.keyboard.down(k);
      await page.keyboard.press(keys[keys.length - 1]);
      for (const k of keys.slice(0, -1).reverse()) await page.keyboard.up(k);
    },
    insertText: async (text) => { for (const c of Array.from(text)) await page.keyboard.sendCharacter(c); },
  };
  return {
    on: (event, f) => page.on(event, f),
    goto: (url) => page.goto(url),
    evaluate: (f, arg) => page.evaluate(f, arg),
    title: () => page.title(),
    focus: (selector) => page.focus(selector),
    keyboard,
    mouse: page.mouse,
    textContent: (selector) => page.$eval(selector, (e) => e.textContent),
    waitForSelector: (selector, options) =>
      page.waitForSelector(selector, options && options.state === 'hidden' ? { hidden: true } : { visible: true }),
    locator: (selector) => ({
      boundingBox: async () => (await page.$(selector)).boundingBox(),
      allTextContents: () => page.$$eval(selector, (all) => all.map((e) => e.textContent)),
    }),
    close: () => page.close(),
  };
}

// The browser's environment: a home of its own in a scratch folder, so that its
// profile, caches and downloads folder stay out of the user's home.
function browserEnv() {
  const home = scratch();
  return Object.assign({}, env,
                       { HOME: home, XDG_CONFIG_HOME: path.join(home, '.config'), XDG_CACHE_HOME: path.join(home, '.cache') });
}

async function launchFirefox(executablePath) {
  const puppeteer = require(env.VUR_PUPPETEER);
  const browser = await puppeteer.launch({ browser: 'firefox', executablePath, headless: true, env: browserEnv() });
  return {
    async newContext(options) {
      const context = await browser.createBrowserContext();
      return {
        async newPage() {
          const page = await context.newPage();
          const v = options.viewport || { width: 1280, height: 720 };
          await page.setViewport({ width: v.width, height: v.height, deviceScaleFactor: options.deviceScaleFactor || 1 });
          return asPlaywrightPage(page);
        },
        close: () => context.close(),
      };
    },
    close: () => browser.close(),
  };
}

async function launch(browserName) {
  const executablePath = browserProgram(browserName);
  if (browserName === 'firefox') return launchFirefox(executablePath);
  const playwright = require(env.VUR_PLAYWRIGHT);
  return playwright.chromium.launch({
    executablePath, headless: true, env: browserEnv(),
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
}

// A page of a program with the console lines it printed (its standard output).
async function openPage(browser, base, page, query, contextOptions) {
  const context = await browser.newContext(Object.assign({ viewport: { width: 1400, height: 800 } }, contextOptions || {}));
  const p = await context.newPage();
  const lines = [];
  p.on('console', (m) => lines.push(m.text()));
  p.on('pageerror', (e) => lines.push('pageerror: ' + e.message));
  await p.goto(`${base}${page}${query ? '?' + query : ''}`);
  return { page: p, context, lines };
}

// Waits until the program's window is shown and the page's text field, which
// takes the keys, has the focus: the first frame is painted a moment before, and
// keys pressed in that moment reach no element of the program.
async function shown(p) {
  const ready = await until(() => p.page.evaluate(() => (Module.vurFrames || 0) > 0 &&
                                                  document.getElementById('vur-canvas').style.visibility === 'visible' &&
                                                  document.activeElement === document.getElementById('vur-ime')));
  if (!ready) throw new Error('the program\'s window was not shown with the focus in its text field');
}

// Waits until `check` gives a true value, looking every 50 ms for at most
// `seconds` (a bound on a hang, not a measure); returns the last value.
async function until(check, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const v = await check();
    if (v || Date.now() > end) return v;
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The canvas as screen pixels (0xRRGGBB), each read from its square of device
// pixels, which must be of one colour (crisp: whole multiples, no smoothing).
async function readScreen(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('vur-canvas');
    const scale = canvas.width / 640;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const pixels = new Array(640 * 240);
    let blurred = 0;
    for (let y = 0; y < 240; ++y)
      for (let x = 0; x < 640; ++x) {
        const at = (dx, dy) => { const i = ((y * scale + dy) * canvas.width + x * scale + dx) * 4;
                                 return (data[i] << 16) | (data[i + 1] << 8) | data[i + 2]; };
        const v = at(0, 0);
        if (at(scale - 1, scale - 1) !== v || at(scale - 1, 0) !== v) ++blurred;
        pixels[y * 640 + x] = v;
      }
    return { scale, pixels, blurred, cssWidth: canvas.getBoundingClientRect().width };
  });
}

// An 8-bit RGB PNG without interlace, as the headless backend writes them.
function readPng(file) {
  const bytes = fs.readFileSync(file);
  let width = 0, height = 0, idat = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at), type = bytes.toString('ascii', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') { width = body.readUInt32BE(0); height = body.readUInt32BE(4); }
    if (type === 'IDAT') idat.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat)), stride = width * 3, out = new Array(width * height);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], row = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= 3 ? row[i - 3] : 0, b = previous[i], c = i >= 3 ? previous[i - 3] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      row[i] = (row[i] + predictor) & 255;
    }
    for (let x = 0; x < width; ++x) out[y * width + x] = (row[x * 3] << 16) | (row[x * 3 + 1] << 8) | row[x * 3 + 2];
    previous = row;
  }
  return { width, height, pixels: out };
}

function differences(a, b) {
  let n = 0;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) ++n;
  return n + Math.abs(a.length - b.length);
}

// A native program on the headless backend with a script; its output lines.
function runNative(program, script, args = [], extraEnv = {}) {
  const run = spawnSync(program, args, {
    encoding: 'utf8', timeout: 60000, cwd: scratch(),
    env: Object.assign({}, process.env, { VUR_BACKEND: 'headless', VUR_SCRIPT: script }, extraEnv),
  });
  return { status: run.status, lines: run.stdout.split('\n').filter((l) => l), stderr: run.stderr };
}

// The web build's program run by node on the headless backend: the same
// program with the same C library as in the page.  Files are named under /host.
function runNodeHeadless(page, script, args = '') {
  const file = path.join(env.VUR_WEB_PAGES, page.replace(/\.html$/, '.js'));
  const run = spawnSync(process.execPath, ['--no-experimental-fetch', path.basename(file)], {
    encoding: 'utf8', timeout: 60000, cwd: path.dirname(file),
    env: Object.assign({}, process.env, { VUR_SCRIPT: script, VUR_ARGS: args }),
  });
  return { status: run.status, lines: run.stdout.split('\n').filter((l) => l), stderr: run.stderr };
}

// Clicks the element matching `selector` whose text is `text`, as the page's
// own click would reach it.
async function clickText(page, selector, text) {
  const found = await page.evaluate(([selector, text]) => {
    const e = Array.from(document.querySelectorAll(selector)).find((e) => e.textContent === text);
    if (e) e.click();
    return !!e;
  }, [selector, text]);
  if (!found) throw new Error(`no ${selector} reads ${text}`);
}

module.exports = { runNodeHeadless, clickText, requireTools, scratch, serve, launch, openPage, shown, until, readScreen, readPng, differences,
                   runNative, skipped };
