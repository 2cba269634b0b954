// page_test.js -- Vur programs in real browsers: the demonstration's pictures,
// keys and characters, the input method's committed text, the pointer, the
// menu and message boxes, the program's ends, closing pages and a host without
// the two headers, each compared with the same program on the headless backend.
//   node page_test.js CASE chromium|firefox
// Settings (tests/web/CMakeLists.txt): VUR_WEB_PAGES (the web build's pages),
// VUR_PLAYWRIGHT, VUR_SOURCE_DIR, VUR_NATIVE_DEMO, VUR_NATIVE_KEYPRINT.
'use strict';
const assert = require('assert');
const path = require('path');
const s = require('./page_support');

const env = process.env;
const [caseName, browserName] = process.argv.slice(2);
const demoPage = 'demo/vur_demo.html', keyprintPage = 'tests/web/pages/keyprint.html';
const endsPage = 'tests/web/pages/ends.html';
const codes = (lines) => lines.filter((l) => l.startsWith('code ') || l.startsWith('box '));

// Where screen pixel (x, y) is on the page, in CSS pixels.
async function at(page, x, y) {
  const box = await page.locator('#vur-canvas').boundingBox();
  return [box.x + (x + 0.5) * box.width / 640, box.y + (y + 0.5) * box.height / 240];
}

async function screenEquals(page, picture, what) {
  let last = null;
  const same = await s.until(async () => {
    last = await s.readScreen(page);
    return last.blurred === 0 && s.differences(last.pixels, picture.pixels) === 0;
  }, 30);
  assert.ok(same, `${what}: ${last.blurred} screen pixels not one colour, ` +
                  `${s.differences(last.pixels, picture.pixels)} differ from the headless picture`);
  return last;
}

// The codes the page's program printed, once there are at least as many as the
// desktop gave and the last is the Escape (27) that each case presses last (a
// loaded machine may take long: the limit only bounds a hang).
async function printed(p, expected) {
  await s.until(() => {
    const got = codes(p.lines);
    return got.length >= expected.length && got[got.length - 1].startsWith('code 27 ');
  }, 60);
  return codes(p.lines);
}

// The keys of the table that a script names (all but the modifiers, Caps Lock and
// the two input method keys), by script name and KeyboardEvent.code.
const keys = [['-', 'Minus'], ['[', 'BracketLeft'], [']', 'BracketRight'], ['\\', 'Backslash'],
              ['PageUp', 'PageUp'], ['PageDown', 'PageDown'], ['Left', 'ArrowLeft'], ['Up', 'ArrowUp'],
              ['Right', 'ArrowRight'], ['Down', 'ArrowDown'], ['Home', 'Home'], ['End', 'End'], ['Insert', 'Insert'],
              ['Delete', 'Delete'], ['Return', 'Enter'], ['Tab', 'Tab'], ['Escape', 'Escape'],
              ['BackSpace', 'Backspace'], ['Space', 'Space']];
for (let c = 97; c <= 122; ++c) keys.push([String.fromCharCode(c), 'Key' + String.fromCharCode(c - 32)]);
for (let d = 0; d <= 9; ++d) keys.push([String(d), 'Digit' + d]);
for (let f = 1; f <= 12; ++f) keys.push(['F' + f, 'F' + f]);
const modifiers = [['', ''], ['Shift+', 'Shift+'], ['Ctrl+', 'Control+'], ['Shift+Ctrl+', 'Shift+Control+']];

const cases = {
  // Both pictures, at zoom 1 and 3 and at device pixel ratio 2: every screen
  // pixel a square of one colour, equal to the headless picture.  The second
  // picture's stamp is made with the C library's rand(), whose numbers differ
  // between C libraries: its reference is the web build's demonstration run
  // headless by node; the first picture is also the native headless one.
  async DemoPicturesEqualTheHeadlessOnes(browser, server) {
    const d = s.scratch();
    const native = s.runNative(env.VUR_NATIVE_DEMO, `snap ${d}/native.png; key Return; key Return`);
    assert.strictEqual(native.status, 0, native.stderr);
    const headless = s.runNodeHeadless(demoPage,
                                       `snap /host${d}/first.png; key Return; snap /host${d}/second.png; key Return`);
    assert.strictEqual(headless.status, 0, headless.stderr);
    const first = s.readPng(path.join(d, 'first.png')), second = s.readPng(path.join(d, 'second.png'));
    assert.strictEqual(s.differences(first.pixels, s.readPng(path.join(d, 'native.png')).pixels), 0,
                       'the web build\'s first picture differs from the native one');
    for (const [zoom, ratio] of [[1, 1], [3, 1], [1, 2]]) {
      const what = `zoom ${zoom}, device pixel ratio ${ratio}`;
      const p = await s.openPage(browser, server.base, demoPage, `VUR_ZOOM=${zoom}`, { deviceScaleFactor: ratio });
      const shown = await screenEquals(p.page, first, what + ', the first picture');
      assert.strictEqual(shown.scale, zoom * ratio, what);
      assert.strictEqual(Math.round(shown.cssWidth), 640 * zoom, what);
      assert.strictEqual(await p.page.title(), 'VUR for Win32');
      await p.page.keyboard.press('Enter');
      await screenEquals(p.page, second, what + ', the second picture');
      await p.context.close();
    }
  },

  // Every key of the table above with Shift and Ctrl, and typed characters,
  // give the codes the headless backend gives.
  async KeysAndCharactersGiveTheDesktopCodes(browser, server) {
    const script = [];
    for (const [m] of modifiers) for (const [k] of keys) script.push(`key ${m}${k}`);
    script.push('text aZ~!\u3042\u6f22\uff5e', 'key Escape');
    const native = s.runNative(env.VUR_NATIVE_KEYPRINT, script.join('; ') + '; close');
    const expected = codes(native.lines);
    const p = await s.openPage(browser, server.base, keyprintPage);
    await s.shown(p);
    for (const [, m] of modifiers) for (const [, code] of keys) await p.page.keyboard.press(m + code);
    await p.page.keyboard.insertText('aZ~!\u3042\u6f22\uff5e');
    await p.page.keyboard.press('Escape');
    const got = await printed(p, expected);
    assert.deepStrictEqual(got, expected);
    assert.ok(expected.length > keys.length * modifiers.length / 2, `the desktop gave only ${expected.length} codes`);
  },

  // A composition through the input method, its field at the text cursor:
  // nothing reaches the program until it is committed; then its characters, as
  // code page 932 codes, in order.
  async ACommittedCompositionReachesTheProgramInOrder(browser, server) {
    const native = s.runNative(env.VUR_NATIVE_KEYPRINT, 'text \u6f22\u5b57\u2460; key Escape; close', ['textwin']);
    const expected = codes(native.lines);
    const p = await s.openPage(browser, server.base, keyprintPage, 'VUR_ARGS=textwin&VUR_ZOOM=2');
    await s.shown(p);
    // The text field that takes the composition, so the candidate window too,
    // is at the cursor of the text window written last: keyprint's "> " leaves
    // it at screen pixel (216, 104) on a line 12 high.
    const field = await s.until(async () => {
      const [canvas, ime] = [await p.page.locator('#vur-canvas').boundingBox(), await p.page.locator('#vur-ime').boundingBox()];
      const at = [(ime.x - canvas.x) / 2, (ime.y - canvas.y) / 2, ime.height / 2];
      return at[0] === 216 && at[1] === 104 && at[2] === 12 ? at : null;
    }, 10);
    assert.ok(field, 'the composition field is not at the text cursor');
    await p.page.focus('#vur-ime');
    const cdp = await p.context.newCDPSession(p.page);
    await cdp.send('Input.imeSetComposition', { text: '\u304b\u3093', selectionStart: 2, selectionEnd: 2 });
    await cdp.send('Input.imeSetComposition', { text: '\u304b\u3093\u3058', selectionStart: 3, selectionEnd: 3 });
    await cdp.send('Input.insertText', { text: '\u6f22\u5b57\u2460' });
    await p.page.keyboard.press('Escape');
    assert.deepStrictEqual(await printed(p, expected), expected);
  },

  // A click on the button, a drag in the region with move codes, and a press on
  // the button released outside the canvas; the button's highlight while pressed.
  async ClicksAndDragsGiveTheDesktopCodesWithTheHighlight(browser, server) {
    const d = s.scratch();
    const native = s.runNative(env.VUR_NATIVE_KEYPRINT,
                               `click 140 80; press 320 70; move 350 85; release 360 90; press 140 80; ` +
                               `snap ${d}/pressed.png; move 700 80; release 700 80; snap ${d}/released.png; ` +
                               `key Escape; close`);
    const expected = codes(native.lines).map((l) => l.replace(/ -?\d+ -?\d+$/, ''));
    const p = await s.openPage(browser, server.base, keyprintPage);
    await s.shown(p);
    const mouse = p.page.mouse;
    await mouse.click(...(await at(p.page, 140, 80)));
    await mouse.move(...(await at(p.page, 320, 70)));
    await mouse.down();
    await mouse.move(...(await at(p.page, 350, 85)));
    await mouse.move(...(await at(p.page, 360, 90)));
    await mouse.up();
    await mouse.move(...(await at(p.page, 140, 80)));
    await mouse.down();
    await screenEquals(p.page, s.readPng(path.join(d, 'pressed.png')), 'the button pressed');
    await mouse.move(...(await at(p.page, 700, 80)));
    await mouse.up();
    await screenEquals(p.page, s.readPng(path.join(d, 'released.png')), 'released outside the canvas');
    await p.page.keyboard.press('Escape');
    // The moves a browser reports between two points differ from a script's one
    // step: the codes are compared without repeated move codes and positions.
    const got = (await printed(p, expected)).map((l) => l.replace(/ -?\d+ -?\d+$/, ''));
    const squeeze = (list) => list.filter((l, i) => !(l === 'code 702' && list[i - 1] === 'code 702'));
    assert.deepStrictEqual(squeeze(got), squeeze(expected));
  },

  // The menu bar's Help, About: a box with the desktop's caption and text; the
  // Program menu's Stop; a message box the program opens, answered OK.
  async MenuAboutAndAMessageBoxShowTheDesktopTexts(browser, server) {
    // The headless backend writes each box as "[caption] text" on standard error.
    const native = s.runNative(env.VUR_NATIVE_DEMO, 'menu 103; menu 101; key Return; key Return');
    const p = await s.openPage(browser, server.base, demoPage);
    await s.shown(p);
    assert.deepStrictEqual(await p.page.locator('.vur-popup > button').allTextContents(), ['Program', 'Help']);
    for (const [menu, item] of [['Help', 'About'], ['Program', 'Stop']]) {
      await s.clickText(p.page, '.vur-popup > button', menu);
      await s.clickText(p.page, '.vur-items button', item);
      await p.page.waitForSelector('#vur-box.open');
      const shown = `[${await p.page.textContent('#vur-box-caption')}] ${await p.page.textContent('#vur-box-text')}\n`;
      assert.ok(native.stderr.includes(shown), `${shown} is not among the desktop's boxes: ${native.stderr}`);
      await s.clickText(p.page, '#vur-box-ok', 'OK');
      await p.page.waitForSelector('#vur-box', { state: 'hidden' });
    }
    const expected = codes(s.runNative(env.VUR_NATIVE_KEYPRINT, 'key F8; key Escape; close', ['box']).lines);
    const k = await s.openPage(browser, server.base, keyprintPage, 'VUR_ARGS=box');
    await s.shown(k);
    await k.page.keyboard.press('F8');
    await k.page.waitForSelector('#vur-box.open');
    assert.strictEqual(await k.page.textContent('#vur-box-caption'), 'Vur Debug Message');
    await s.clickText(k.page, '#vur-box-ok', 'OK');
    await k.page.keyboard.press('Escape');
    assert.deepStrictEqual(await printed(k, expected), expected);
    assert.ok(expected.includes('box 1'), expected.join(' '));
  },

  // main returning, exit(n) and the menu's Exit: the page says the program
  // ended and its status, exit processing ran, and no worker is left.
  async EachEndShowsItsStatusAndLeavesNoWorker(browser, server) {
    for (const [end, status] of [['r', 5], ['x', 3], ['menu', 0]]) {
      const p = await s.openPage(browser, server.base, endsPage);
      await s.until(() => p.lines.includes('ready'));
      if (end === 'menu') {
        await s.clickText(p.page, '.vur-popup > button', 'Program');
        await s.clickText(p.page, '.vur-items button', 'Exit');
      } else {
        await p.page.keyboard.press(end === 'r' ? 'KeyR' : 'KeyX');
      }
      const text = await s.until(async () => p.page.evaluate(() => Module.vurEnded));
      assert.strictEqual(text, `The program ended with status ${status}.`, end);
      assert.strictEqual(await p.page.textContent('#vur-status'), text);
      // The console's lines come on their own way from the page, perhaps after
      // the end was read: wait for the line.
      assert.ok(await s.until(() => p.lines.includes('atexit')), `${end}: exit processing did not run: ${p.lines}`);
      if (browserName === 'chromium') assert.strictEqual(await s.until(() => workerCount(p.page).then((n) => n === 0)), true);
      await p.context.close();
    }
  },

  // A hundred pages closed at random moments of their start leave no worker.
  async AHundredPageClosesAtRandomMomentsLeaveNoWorker(browser, server) {
    const context = await browser.newContext();
    const cdp = await browser.newBrowserCDPSession();
    for (let i = 0; i < 100; ++i) {
      const page = await context.newPage();
      page.goto(`${server.base}${keyprintPage}`).catch(() => {});
      await new Promise((r) => setTimeout(r, Math.random() * 600));
      await page.close();
    }
    const left = await s.until(async () => {
      const { targetInfos } = await cdp.send('Target.getTargets');
      const workers = targetInfos.filter((t) => t.type === 'worker' || t.type === 'page');
      return workers.length === 0 ? 'none' : null;
    }, 30);
    assert.strictEqual(left, 'none', 'workers or pages were left running');
  },

  // A host that does not send the two headers: the page says what it needs.
  async WithoutTheTwoHeadersThePageSaysWhy(browser) {
    const plain = await s.serve(true);
    try {
      const p = await s.openPage(browser, plain.base, demoPage);
      const text = await s.until(() => p.page.textContent('#vur-status').then((t) => t.includes('Cross-Origin') && t));
      assert.ok(text && text.includes('Cross-Origin-Opener-Policy: same-origin') &&
                text.includes('Cross-Origin-Embedder-Policy: require-corp'), text);
    } finally {
      plain.stop();
    }
  },
};

async function workerCount(page) {
  const cdp = await page.context().newCDPSession(page);
  const { targetInfos } = await cdp.send('Target.getTargets');
  await cdp.detach();
  return targetInfos.filter((t) => t.type === 'worker').length;
}

// Cases that need Chromium's DevTools protocol, and what for.
const chromiumOnly = {
  ACommittedCompositionReachesTheProgramInOrder:
    'the input method is driven through Chromium\'s DevTools protocol (Input.imeSetComposition)',
  AHundredPageClosesAtRandomMomentsLeaveNoWorker: 'workers are counted through Chromium\'s DevTools protocol',
};

(async () => {
  if (!cases[caseName]) { console.error(`no case ${caseName}`); process.exit(2); }
  if (browserName !== 'chromium' && chromiumOnly[caseName]) s.skipped(chromiumOnly[caseName]);
  s.requireTools(browserName);
  const server = await s.serve(false);
  const browser = await s.launch(browserName);
  let failed = false;
  try {
    await cases[caseName](browser, server);
  } catch (e) {
    failed = true;
    console.error(e && e.stack || e);
  } finally {
    await browser.close().catch(() => {});
    server.stop();
  }
  console.log(failed ? '0 passed, 1 failed' : '1 passed, 0 failed');
  process.exit(failed ? 1 : 0);
})();
