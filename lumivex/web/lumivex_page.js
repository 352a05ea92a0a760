// The page a Lumivex program runs in: it loads the program (PROGRAM.js, its module), paints the
// canvas window from the frames the library hands over, sends the keyboard, the mouse and the
// close control to the program, shows standard output and gives standard input.
//
// The address may carry: script=PATH (a script fetched from the site, run as LUMIVEX_SCRIPT,
// "@OUT@" in it naming the folder of its shots), ticks=N (LUMIVEX_TICKS), stdin=PATH (a file
// given as the whole of standard input), fps=N, screen=WxH (the virtual screen), scale=N (screen
// pixels per canvas pixel; by default the screen's whole pixel ratio).
//
// For tests, window.lumivex holds: shots (each saved picture's file name to its PNG bytes in
// base64) and shotTimes (when each was saved, in milliseconds of performance.now()), opened (true
// once a canvas window has been shown), exitStatus (the program's exit status once it has
// ended), output (what it wrote to standard output and error), and the serial, title and size
// of the window.
(function () {
  'use strict';
  const config = window.LUMIVEX_PAGE || {};
  const params = new URLSearchParams(location.search);
  const lumivex = (window.lumivex = {
    shots: {},
    shotTimes: {},
    opened: false,
    exitStatus: undefined,
    output: '',
    title: '',
    width: 0,
    height: 0,
    shown: false,
    error: undefined,
  });

  const canvas = document.getElementById('lumivex-canvas');
  const context = canvas.getContext('2d');
  const titleElement = document.getElementById('lumivex-title');
  const statusElement = document.getElementById('lumivex-status');
  const outputElement = document.getElementById('lumivex-output');
  const inputForm = document.getElementById('lumivex-input-form');
  const inputElement = document.getElementById('lumivex-input');
  const closeButton = document.getElementById('lumivex-close');

  function setStatus(text) {
    statusElement.textContent = text;
  }

  // Standard output and error, shown as they come (a prompt without a line end too).
  const decoder = new TextDecoder();
  let pendingOutput = '';
  function writeByte(byte) {
    if (byte === null || byte === undefined) return;
    pendingOutput += decoder.decode(new Uint8Array([byte & 0xff]), { stream: true });
  }
  function flushOutput() {
    if (pendingOutput === '') return;
    lumivex.output += pendingOutput;
    outputElement.textContent += pendingOutput;
    outputElement.scrollTop = outputElement.scrollHeight;
    pendingOutput = '';
  }

  function base64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }

  async function fetchText(path) {
    const response = await fetch(path);
    if (!response.ok) throw new Error(path + ': ' + response.status + ' ' + response.statusText);
    return response.text();
  }
  async function fetchBytes(path) {
    const response = await fetch(path);
    if (!response.ok) throw new Error(path + ': ' + response.status + ' ' + response.statusText);
    return new Uint8Array(await response.arrayBuffer());
  }

  // Virtual-key codes of the US layout by the key's place (KeyboardEvent.code).
  const keyCodes = {
    Escape: 0x1b, Enter: 0x0d, NumpadEnter: 0x0d, Backspace: 0x08, Tab: 0x09, Space: 0x20,
    Minus: 0xbd, Equal: 0xbb, BracketLeft: 0xdb, BracketRight: 0xdd, Backslash: 0xdc,
    Semicolon: 0xba, Quote: 0xde, Backquote: 0xc0, Comma: 0xbc, Period: 0xbe, Slash: 0xbf,
    CapsLock: 0x14, Pause: 0x13, Insert: 0x2d, Home: 0x24, PageUp: 0x21, Delete: 0x2e,
    End: 0x23, PageDown: 0x22, ArrowRight: 0x27, ArrowLeft: 0x25, ArrowDown: 0x28,
    ArrowUp: 0x26, NumLock: 0x90, NumpadDivide: 0x6f, NumpadMultiply: 0x6a,
    NumpadSubtract: 0x6d, NumpadAdd: 0x6b, ContextMenu: 0x5d, ShiftLeft: 0x10,
    ShiftRight: 0x10, ControlLeft: 0x11, ControlRight: 0x11, AltLeft: 0x12, AltRight: 0x12,
  };
  // The keypad's digits without Num Lock are the editing keys printed on them.
  const keypadEditing = [0x2d, 0x23, 0x28, 0x22, 0x25, 0x0c, 0x27, 0x24, 0x26, 0x21];

  function virtualKey(event) {
    const code = event.code || '';
    // Letters by what the layout puts on the key.
    if (event.key && event.key.length === 1 && /[a-z]/i.test(event.key)) {
      return event.key.toUpperCase().charCodeAt(0);
    }
    let match;
    if ((match = /^Key([A-Z])$/.exec(code))) return match[1].charCodeAt(0);
    if ((match = /^Digit([0-9])$/.exec(code))) return 0x30 + Number(match[1]);
    if ((match = /^F([0-9]+)$/.exec(code)) && Number(match[1]) >= 1 && Number(match[1]) <= 12) {
      return 0x70 + Number(match[1]) - 1;
    }
    // The keypad: what the key gives tells whether Num Lock is on.
    if ((match = /^Numpad([0-9])$/.exec(code))) {
      const digit = Number(match[1]);
      return /^[0-9]$/.test(event.key) ? 0x60 + digit : keypadEditing[digit];
    }
    if (code === 'NumpadDecimal') return event.key === 'Delete' ? 0x2e : 0x6e;
    return keyCodes[code] || 0;
  }

  function modifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
      (event.getModifierState && event.getModifierState('CapsLock') ? 8 : 0);
  }

  let module = null;  // the program's module once it runs
  let running = false;

  function onKey(event, pressed) {
    if (!running || event.target === inputElement) return;
    const key = virtualKey(event);
    if (key === 0 && !['Shift', 'Control', 'Alt'].includes(event.key)) return;
    module._lumivex_web_key(key, (pressed ? 1 : 0) | (event.repeat ? 2 : 0), modifiers(event));
    event.preventDefault();
  }
  document.addEventListener('keydown', (event) => onKey(event, true));
  document.addEventListener('keyup', (event) => onKey(event, false));
  window.addEventListener('blur', () => running && module._lumivex_web_blur());

  // Canvas pixels of a pointer event (the canvas may be shown larger than its pixels).
  function canvasPoint(event) {
    const box = canvas.getBoundingClientRect();
    const x = Math.floor(((event.clientX - box.left) * canvas.width) / Math.max(1, box.width));
    const y = Math.floor(((event.clientY - box.top) * canvas.height) / Math.max(1, box.height));
    return [x, y];
  }
  const buttonBits = [1, 4, 2];  // left, middle, right
  canvas.addEventListener('mousemove', (event) => {
    if (!running) return;
    const [x, y] = canvasPoint(event);
    module._lumivex_web_mouse(0, x, y, event.buttons & 7, modifiers(event), 0);
  });
  for (const [type, kind] of [['mousedown', 1], ['mouseup', 2]]) {
    canvas.addEventListener(type, (event) => {
      if (!running || event.button > 2) return;
      const [x, y] = canvasPoint(event);
      module._lumivex_web_mouse(kind, x, y, buttonBits[event.button], modifiers(event), 0);
      if (type === 'mousedown') canvas.focus({ preventScroll: true });
      event.preventDefault();
    });
  }
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  canvas.addEventListener('wheel', (event) => {
    if (!running) return;
    // 120 a notch, positive away from the user; a notch is 100 pixels or 3 lines.
    const notches = event.deltaMode === 0 ? event.deltaY / 100 : event.deltaMode === 1 ? event.deltaY / 3 : event.deltaY;
    const [x, y] = canvasPoint(event);
    module._lumivex_web_mouse(3, x, y, event.buttons & 7, modifiers(event), -notches * 120);
    event.preventDefault();
  }, { passive: false });

  closeButton.addEventListener('click', () => running && module._lumivex_web_close());

  // Standard input: a line typed in the page.
  function giveInput(bytes, end) {
    const pointer = module._malloc(Math.max(1, bytes.length));
    module.HEAPU8.set(bytes, pointer);
    module._lumivex_web_stdin(pointer, bytes.length, end ? 1 : 0);
    module._free(pointer);
  }
  inputForm.addEventListener('submit', (event) => {
    event.preventDefault();
    if (!running) return;
    const line = inputElement.value + '\n';
    inputElement.value = '';
    outputElement.textContent += line;
    lumivex.output += line;
    giveInput(new TextEncoder().encode(line), false);
  });

  // The scale: whole screen pixels per canvas pixel, so pixels stay sharp.
  const dpr = window.devicePixelRatio || 1;
  const scale = Math.max(1, Math.min(16, Number(params.get('scale')) || Math.round(dpr)));

  let serial = -1;
  let scratch = 0;  // 512 bytes of title and 3 words of window information
  let image = null;
  function paint() {
    if (module && running) {
      const info = scratch + 512;
      const now = module._lumivex_web_window(scratch, 512, info) >>> 0;
      if (now !== serial) {
        serial = now;
        const heap = module.HEAP32;
        lumivex.shown = heap[info >> 2] !== 0;
        lumivex.width = heap[(info >> 2) + 1];
        lumivex.height = heap[(info >> 2) + 2];
        lumivex.title = module.UTF8ToString(scratch);
        lumivex.serial = serial;
        if (lumivex.shown) {
          lumivex.opened = true;
          titleElement.textContent = lumivex.title;
          document.title = lumivex.title + ' - Lumivex';
          if (canvas.width !== lumivex.width || canvas.height !== lumivex.height) {
            canvas.width = lumivex.width;
            canvas.height = lumivex.height;
            image = null;
          }
          canvas.style.width = (lumivex.width * scale) / dpr + 'px';
          canvas.style.height = (lumivex.height * scale) / dpr + 'px';
          canvas.hidden = false;
          closeButton.disabled = false;
          canvas.focus({ preventScroll: true });
        } else {
          canvas.hidden = true;
          closeButton.disabled = true;
        }
      }
      const pixels = module._lumivex_web_take_frame(info);
      if (pixels !== 0) {
        const width = module.HEAP32[info >> 2];
        const height = module.HEAP32[(info >> 2) + 1];
        if (width === canvas.width && height === canvas.height) {
          // ImageData takes no shared memory: the frame is copied out.
          if (image === null) image = context.createImageData(width, height);
          image.data.set(module.HEAPU8.subarray(pixels, pixels + width * height * 4));
          context.putImageData(image, 0, 0);
        }
      }
    }
    flushOutput();
    requestAnimationFrame(paint);
  }

  async function start() {
    const program = config.program;
    setStatus('loading ' + program);
    const files = [];
    const env = {};
    const scriptPath = params.get('script');
    if (scriptPath) {
      const text = await fetchText(scriptPath);
      files.push(['/lumivex/script', new TextEncoder().encode(text.split('@OUT@').join('/out'))]);
      env.LUMIVEX_SCRIPT = '/lumivex/script';
    }
    for (const [name, variable] of [['ticks', 'LUMIVEX_TICKS'], ['fps', 'LUMIVEX_FPS'], ['screen', 'LUMIVEX_SCREEN']]) {
      if (params.get(name) !== null) env[variable] = params.get(name);
    }
    const stdinPath = params.get('stdin');
    const stdinBytes = stdinPath ? await fetchBytes(stdinPath) : null;
    for (const font of config.fonts || []) files.push(['/fonts/' + font, await fetchBytes('fonts/' + font)]);

    window.Module = {
      preRun: [function () {
        const fs = window.Module.FS;
        for (const folder of ['/lumivex', '/out', '/fonts']) fs.mkdir(folder);
        for (const [path, bytes] of files) fs.writeFile(path, bytes);
        Object.assign(window.Module.ENV, env);
      }],
      stdout: writeByte,
      stderr: writeByte,
      lumivexPictureSaved: function (path, bytes) {
        const name = path.split('/').pop();
        lumivex.shots[name] = base64(bytes);
        lumivex.shotTimes[name] = performance.now();
      },
      onRuntimeInitialized: function () {
        module = window.Module;
        scratch = module._malloc(512 + 16);
        running = true;
        setStatus('running');
        if (stdinBytes !== null) giveInput(stdinBytes, true);
      },
      onExit: function (status) {
        running = false;
        flushOutput();
        lumivex.exitStatus = status;
        setStatus('ended (status ' + status + ')');
        closeButton.disabled = true;
      },
      onAbort: function (what) {
        running = false;
        lumivex.error = String(what);
        lumivex.exitStatus = lumivex.exitStatus === undefined ? -1 : lumivex.exitStatus;
        setStatus('stopped: ' + what);
      },
    };
    const element = document.createElement('script');
    element.src = program + '.js';
    element.onerror = () => setStatus('could not load ' + program + '.js');
    document.body.appendChild(element);
    requestAnimationFrame(paint);
  }

  if (!window.crossOriginIsolated) {
    // Without it there is no shared memory, so no threads: the program cannot run.
    lumivex.error = 'not cross-origin isolated';
    setStatus('this page needs cross-origin isolation: serve it with scripts/web.sh serve');
  } else {
    start().catch((error) => {
      lumivex.error = String(error);
      setStatus('could not start: ' + error);
    });
  }
})();
