// vur_page.js -- the page side of the web backend (src/platform/web), on the
// page's own thread: settings from the URL query, the canvas of the screen, the
// menu bar and message boxes as page elements, keys, text and the pointer into
// the program, and the program's end.  Workers load this script too; there it
// does nothing.  Under node (the tests) the program runs on the headless
// backend, with the VUR_* settings of node's environment, the host's files
// under /host, and the command text from VUR_ARGS.  Written for the script
// minifier of Debian's emscripten: no destructuring, no spread.

// Calls use(pointer) with text as a C string in the program's memory.
function vurWithString(text, use) {
  const n = lengthBytesUTF8(text) + 1, p = Module._malloc(n);
  stringToUTF8(text, p, n);
  use(p);
  Module._free(p);
}

// The runtime calls no main: the program starts on a worker of its own, with
// its command text.
function vurStart(args) { vurWithString(args || '', (p) => Module._vur_web_start(p)); }

if (typeof document === 'undefined' && typeof process === 'object' && !Module.ENVIRONMENT_IS_PTHREAD) (function () {
  const settings = {};
  for (const key in process.env) if (key.startsWith('VUR_')) settings[key] = process.env[key];
  Module.preRun = [].concat(Module.preRun || [], () => {
    for (const key in settings) ENV[key] = settings[key];
    FS.mkdir('/host');
    FS.mount(NODEFS, { root: '/' }, '/host');
  });
  Module.onRuntimeInitialized = () => vurStart(settings.VUR_ARGS);
})();
if (typeof document !== 'undefined') (function () {
  const $ = (id) => document.getElementById(id);
  const status = $('vur-status');

  // Threads need SharedArrayBuffer, which a page has only when its host sends
  // Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy: require-corp.
  if (!self.crossOriginIsolated || typeof SharedArrayBuffer === 'undefined') {
    status.className = 'vur-no-threads';
    status.textContent = 'This program cannot run here: the page is not cross-origin isolated, so it has no ' +
      'SharedArrayBuffer for its threads. Its host must send the headers ' +
      '"Cross-Origin-Opener-Policy: same-origin" and "Cross-Origin-Embedder-Policy: require-corp".';
    throw new Error('vur: the page is not cross-origin isolated');
  }

  // The module that the page's shell began to compile while this script loaded
  // (shell.html) is instantiated here, in place of the runtime's own fetch and
  // compile, which would begin only now.  Where the shell's compile failed (a
  // host that does not send .wasm as application/wasm), the module is fetched
  // again and compiled from its bytes.
  if (Module.vurCompiling && !Module.instantiateWasm) {
    const url = Module.vurModuleUrl;
    const compiled = Module.vurCompiling.catch(() =>
      fetch(url, { credentials: 'same-origin' }).then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b)));
    Module.instantiateWasm = (imports, receive) => {
      compiled.then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
        .catch((e) => abort('the program\'s module could not be loaded: ' + e));
      return {};
    };
  }

  // Settings: VUR_* from the URL query (or Module.vurSettings given by a page of
  // one's own) become the program's environment; VUR_ZOOM is the page's too.
  const settings = Object.assign({}, Module.vurSettings || {});
  new URLSearchParams(location.search).forEach((value, key) => {
    if (key.startsWith('VUR_')) settings[key] = value;
  });
  Module.preRun = [].concat(Module.preRun || [], () => {
    for (const key in settings) ENV[key] = settings[key];
  });
  // The page's font goes into the program's memory before the program starts,
  // and its text reads it there (vur_web_page_font, glyph_font.cpp): opened as
  // a file, it would be copied on this thread just when the first frames are
  // painted here, with the program's thread waiting for the copy.
  function handFont() {
    if (settings.VUR_FONT || !Module._vur_web_page_font) return;
    const found = FS.analyzePath('/vur/font.ttf');
    const node = found.exists ? found.object : null;
    if (!node || !node.contents || !node.usedBytes) return;
    const n = node.usedBytes, p = Module._malloc(n);
    if (!p) return;
    HEAPU8.set(node.contents.subarray(0, n), p);
    Module._vur_web_page_font(p, n);
  }
  Module.onRuntimeInitialized = () => {
    if (Module.vurEndEarlyStart) Module.vurEndEarlyStart();
    handFont();
    vurStart(settings.VUR_ARGS);
  };

  const canvas = $('vur-canvas');
  const ime = $('vur-ime');
  const context = canvas.getContext('2d');
  const offscreen = document.createElement('canvas');
  const offscreenContext = offscreen.getContext('2d');
  const zoomSetting = parseInt(settings.VUR_ZOOM || '1', 10);
  const zoom = zoomSetting >= 1 && zoomSetting <= 8 ? zoomSetting : 1;
  let width = 640, height = 240, framePending = false, presentedAgain = false, ended = false, boxId = -1;
  let opened = false; // the program has opened its screen: the canvas has a surface to show

  // Whole device pixels per screen pixel: the zoom times the device pixel ratio
  // rounded to a whole number, so every screen pixel is the same square.
  function layout() {
    const scale = zoom * Math.max(1, Math.round(window.devicePixelRatio || 1));
    canvas.width = width * scale;
    canvas.height = height * scale;
    canvas.style.width = (canvas.width / (window.devicePixelRatio || 1)) + 'px';
    canvas.style.height = (canvas.height / (window.devicePixelRatio || 1)) + 'px';
    offscreen.width = width;
    offscreen.height = height;
    paint();
  }

  // presented: a frame the program asked for (the figures time those).
  function paint(presented) {
    const p = Module._vur_web_frame();
    if (!p) return;
    const size = Module._vur_web_frame_size() >> 2;
    const w = HEAP32[size], h = HEAP32[size + 1];
    offscreenContext.putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.slice(p, p + w * h * 4)), w, h), 0, 0);
    context.imageSmoothingEnabled = false;
    context.drawImage(offscreen, 0, 0, canvas.width, canvas.height);
    Module.vurFrames = (Module.vurFrames || 0) + 1;
    if (presented === true) {
      Module.vurLastPaint = performance.now();
      Module.vurLastPaintFrame = window.frame;
    }
  }

  const takeText = (p) => { const t = UTF8ToString(p); if (p) Module._free(p); return t; };

  function closeMenus() {
    for (const m of document.querySelectorAll('.vur-popup.open')) m.classList.remove('open');
  }
  let currentItems = null;

  // What the window thread asks of the page (web_backend.cpp).
  Module.vurPage = {
    open(hwnd, w, h, title) {
      width = w; height = h;
      opened = true;
      document.title = takeText(title);
      layout();
      status.textContent = '';
    },
    addPopup(text) {
      const label = takeText(text);
      const popup = document.createElement('div');
      popup.className = 'vur-popup';
      const button = document.createElement('button');
      button.textContent = label.replace(/&(.)/, '$1');
      button.onclick = (e) => { const open = popup.classList.contains('open'); closeMenus();
                                if (!open) popup.classList.add('open'); e.stopPropagation(); };
      currentItems = document.createElement('div');
      currentItems.className = 'vur-items';
      popup.append(button, currentItems);
      $('vur-menubar').append(popup);
    },
    addItem(id, text) {
      if (!text) { currentItems.append(document.createElement('hr')); return; }
      const item = document.createElement('button');
      item.textContent = takeText(text).replace(/&(.)/, '$1');
      item.dataset.command = id;
      item.onclick = (e) => { closeMenus(); e.stopPropagation(); Module._vur_web_menu(id); ime.focus(); };
      currentItems.append(item);
    },
    show(visible) { canvas.style.visibility = visible ? 'visible' : 'hidden'; if (visible) ime.focus(); },
    title(text) { document.title = takeText(text); },
    resize(w, h) { width = w; height = h; layout(); },
    // The first present after a frame is painted at once (the browser shows it
    // at its next frame); those that follow wait for that animation frame, so
    // the canvas is painted at most about once a frame.
    presented() {
      if (framePending) { presentedAgain = true; return; }
      paint(true);
      framePending = true;
      requestAnimationFrame(() => {
        framePending = false;
        if (presentedAgain) { presentedAgain = false; paint(true); }
      });
    },
    closed() { canvas.style.visibility = 'hidden'; },
    messageBox(caption, text, id) {
      boxId = id;
      $('vur-box-caption').textContent = takeText(caption);
      $('vur-box-text').textContent = takeText(text);
      $('vur-box').classList.add('open');
      $('vur-box-ok').focus();
    },
    imeOpen(open) { Module.vurImeOpen = !!open; },
    imeCursor(left, top, right, bottom) {
      // The hidden text field that takes the input method's composition sits at
      // the text cursor, so that the candidate window opens beside it.
      const scale = canvas.getBoundingClientRect().width / width;
      if (left < 0) { left = 0; top = height - 16; bottom = height; }
      ime.style.left = (left * scale) + 'px';
      ime.style.top = (top * scale) + 'px';
      ime.style.height = Math.max(1, (bottom - top) * scale) + 'px';
    },
  };

  $('vur-box-ok').onclick = () => {
    $('vur-box').classList.remove('open');
    if (boxId >= 0) Module._vur_web_box_answer(boxId);
    boxId = -1;
    ime.focus();
  };
  document.addEventListener('click', closeMenus);
  window.addEventListener('resize', () => { if (opened && !ended) layout(); });

  // KeyboardEvent.code to the virtual key of the layer's key table, and
  // whether it is the table's second key of that virtual key (a keypad twin, the
  // right-hand modifier).
  const keys = {
    PageUp: [0x21], PageDown: [0x22], End: [0x23], Home: [0x24], ArrowLeft: [0x25], ArrowUp: [0x26],
    ArrowRight: [0x27], ArrowDown: [0x28], Insert: [0x2D], Delete: [0x2E], Convert: [0x1C], NonConvert: [0x1D],
    Enter: [0x0D], NumpadEnter: [0x0D, 1], Tab: [0x09], Escape: [0x1B], Backspace: [0x08], Space: [0x20],
    ShiftLeft: [0x10], ShiftRight: [0x10, 1], ControlLeft: [0x11], ControlRight: [0x11, 1], AltLeft: [0x12],
    AltRight: [0x12, 1], CapsLock: [0x14], NumLock: [0x90], ScrollLock: [0x91], Pause: [0x13],
    Minus: [0xBD], BracketLeft: [0xDB], BracketRight: [0xDD], Backslash: [0xDC],
    NumpadMultiply: [0x6A], NumpadAdd: [0x6B], NumpadSubtract: [0x6D], NumpadDecimal: [0x6E], NumpadDivide: [0x6F],
  };
  for (let i = 0; i < 26; ++i) keys['Key' + String.fromCharCode(65 + i)] = [65 + i];
  for (let i = 0; i < 10; ++i) { keys['Digit' + i] = [48 + i]; keys['Numpad' + i] = [0x60 + i]; }
  for (let i = 1; i <= 12; ++i) keys['F' + i] = [0x6F + i];

  const composing = (e) => e.isComposing || e.keyCode === 229;
  function onKey(e, down) {
    if (ended || boxId >= 0 || composing(e)) return;
    const key = keys[e.code];
    if (!key) return;
    const character = Array.from(e.key).length === 1 ? e.key.codePointAt(0) : 0;
    if (Module._vur_web_key(down, key[0], key[1] || 0, e.shiftKey, e.ctrlKey, e.altKey, character)) {
      e.preventDefault();
      if (down && character >= 0x80 && !e.ctrlKey && !e.altKey) sendText(e.key);
    }
  }
  const sendText = (text) => vurWithString(text, (p) => Module._vur_web_text(p));
  ime.addEventListener('keydown', (e) => onKey(e, 1));
  ime.addEventListener('keyup', (e) => onKey(e, 0));
  // Only committed text reaches the program: the composition's end, or text
  // inserted without one.
  ime.addEventListener('compositionend', (e) => { if (!ended && e.data) sendText(e.data); ime.value = ''; });
  ime.addEventListener('input', (e) => {
    if (!ended && e.inputType === 'insertText' && !e.isComposing && e.data) sendText(e.data);
    if (!e.isComposing) ime.value = '';
  });

  // The left button, captured from press to release so that a release outside
  // the canvas still arrives (in screen pixels, beyond the screen as it is).
  function pointer(kind, e) {
    if (ended || boxId >= 0) return;
    const r = canvas.getBoundingClientRect();
    const x = Math.floor((e.clientX - r.left) * width / r.width), y = Math.floor((e.clientY - r.top) * height / r.height);
    Module._vur_web_pointer(kind, x, y, e.shiftKey, e.ctrlKey);
  }
  canvas.addEventListener('pointerdown', (e) => {
    if (e.button !== 0) return;
    canvas.setPointerCapture(e.pointerId);
    pointer(0, e);
    e.preventDefault();
    ime.focus();
  });
  canvas.addEventListener('pointermove', (e) => pointer(1, e));
  canvas.addEventListener('pointerup', (e) => { if (e.button === 0) pointer(2, e); });
  canvas.addEventListener('mousedown', (e) => e.preventDefault()); // keeps the focus in the text field

  // The end: the page says the program ended and with which status.
  function ended_with(text) {
    ended = true;
    canvas.style.visibility = 'hidden';
    status.className = 'vur-ended';
    status.textContent = text;
    Module.vurEnded = text;
  }
  Module.onExit = (code) => { Module.vurStatus = code; ended_with('The program ended with status ' + code + '.'); };
  Module.onAbort = (what) => ended_with('The program stopped: ' + what);
  window.addEventListener('pagehide', () => { if (!ended && Module._vur_web_close) Module._vur_web_close(); });
})();
