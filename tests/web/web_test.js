// The web tests: the programs in headless Chromium, through the site scripts/web.sh builds,
// against the native programs run headless.
//
//   node --experimental-websocket tests/web/web_test.js --site DIR --bin DIR CASE...
//
// CASE: demo:NAME (the program's demo script, or tests/web/scripts/NAME.script where the demo
// waits on real time; every shot compared with the native run's), keys (a table of keys sent as
// real page key events read back as the native program reads them from the script's keys),
// mouse, stdin (iterated_maps answering its prompts typed into the page), close (the page's close
// control ends a program, which closes cleanly); example:NAME (the example's page through
// tests/web/scripts/example-NAME.script, against the native build of the example, example_NAME in
// the --examples folder); time:NAME (a measurement, not a test: the time between two shots in the
// page and natively). Exits 77 (skipped) when the site or Chromium is missing.
// LUMIVEX_WEB_KEEP=DIR keeps both pictures of a shot that differs.
'use strict';

const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Browser } = require('./chromium.js');
const { comparePixels } = require('./png.js');

const root = path.resolve(__dirname, '..', '..');
const args = process.argv.slice(2);
const option = (name) => {
  const i = args.indexOf(name);
  if (i < 0) return undefined;
  const value = args[i + 1];
  args.splice(i, 2);
  return value;
};
const site = path.resolve(option('--site') || path.join(root, 'build-web', 'site'));
const bin = path.resolve(option('--bin') || path.join(root, 'build', 'bin'));
const keyEcho = path.resolve(option('--key-echo') || path.join(root, 'build', 'tests', 'key_echo'));
const examples = path.resolve(option('--examples') || path.join(root, 'build', 'tests'));
const ticks = '2026';

function skip(reason) {
  console.log('skipped: ' + reason);
  process.exit(77);
}

function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(root, 'scripts', 'web_serve.py'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    server.stdout.once('data', (chunk) => resolve({ server, url: String(chunk).trim() }));
    server.on('exit', (code) => reject(new Error('the server ended: ' + code)));
  });
}

function scriptOf(name) {
  const own = path.join(__dirname, 'scripts', name + '.script');
  return fs.existsSync(own) ? { file: own, url: 'tests/' + name + '.script' } : { file: path.join(root, 'scripts', 'demos', name + '.script'), url: 'demos/' + name + '.script' };
}

// The demo's standard input (scripts/demos/NAME.input), or null.
function demoInput(name) {
  const file = path.join(root, 'scripts', 'demos', name + '.input');
  return fs.existsSync(file) ? fs.readFileSync(file) : null;
}

// Runs a native program headless with a script; returns its shots (file name to bytes) and when
// each was written (shotTimes, milliseconds). The program runs in a folder of its own, so files
// it writes itself are not taken for shots.
function runNative(name, scriptText, input, program = path.join(bin, name)) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'lumivex-web-native-'));
  const script = path.join(work, 'run.script');
  fs.writeFileSync(script, scriptText.split('@OUT@').join(work));
  fs.mkdirSync(path.join(work, 'cwd'));
  const started = process.hrtime.bigint();
  const run = spawnSync(program, [], {
    env: { ...process.env, LUMIVEX_BACKEND: 'headless', LUMIVEX_SCRIPT: script, LUMIVEX_TICKS: ticks },
    input: Buffer.from(input || ''), timeout: 240000, cwd: path.join(work, 'cwd'),
  });
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  if (run.status !== 0) throw new Error(`native ${name} ended with ${run.status} ${run.signal || ''}: ${run.stderr}`);
  const shots = {}, shotTimes = {};
  for (const file of fs.readdirSync(work)) {
    if (!file.endsWith('.png')) continue;
    shots[file] = fs.readFileSync(path.join(work, file));
    shotTimes[file] = fs.statSync(path.join(work, file)).mtimeMs;
  }
  fs.rmSync(work, { recursive: true, force: true });
  return { shots, shotTimes, stdout: String(run.stdout), seconds };
}

async function openPage(context, query, timeoutMs = 30000) {
  const page = await context.browser.newPage();
  await page.goto(context.url + query);
  await page.waitFor('window.lumivex && window.lumivex.opened', timeoutMs, 'the canvas to open');
  return page;
}

async function waitForExit(page, timeoutMs) {
  await page.waitFor('window.lumivex && window.lumivex.exitStatus !== undefined', timeoutMs, 'the program to end');
  return page.evaluate('window.lumivex.exitStatus');
}

const failures = [];
function check(condition, message) {
  if (!condition) {
    failures.push(message);
    console.log('FAIL: ' + message);
  }
}

// A program's demo (or the test's own script), in the page and natively: the same shots.
async function demo(context, name) {
  const script = scriptOf(name);
  const input = demoInput(name);
  await compareShots(context, name, script.url, input, runNative(name, fs.readFileSync(script.file, 'utf8'), input));
}

// An example's page through the test's script for it, against the example built natively. The
// text example's antialiased edges may differ by one grey level on a few pixels: FreeType's
// arithmetic is done in 32-bit longs in WebAssembly and 64-bit ones natively (measured: 6 pixels
// of 307,200, one level each).
async function example(context, name) {
  const file = path.join(__dirname, 'scripts', `example-${name}.script`);
  const native = runNative(name, fs.readFileSync(file, 'utf8'), null, path.join(examples, 'example_' + name));
  await compareShots(context, name, `tests/example-${name}.script`, null, native, name === 'text' ? 1 : 0);
}

// Every shot of the page the same as the native one: the same PNG bytes, or the same pixels, or
// (with a tolerance) no channel of any pixel further off than that.
async function compareShots(context, name, scriptUrl, input, native, tolerance = 0) {
  const query = `${name}.html?script=${scriptUrl}&ticks=${ticks}` + (input ? `&stdin=demos/${name}.input` : '');
  const started = Date.now();
  const page = await openPage(context, query);
  const status = await waitForExit(page, 240000);
  const seconds = (Date.now() - started) / 1000;
  const shots = await page.evaluate('window.lumivex.shots');
  await page.close();
  check(status === 0, `${name}: the page's program ended with ${status}`);
  check(JSON.stringify(Object.keys(shots).sort()) === JSON.stringify(Object.keys(native.shots).sort()),
    `${name}: shots ${Object.keys(shots).sort()} in the page, ${Object.keys(native.shots).sort()} natively`);
  for (const [file, bytes] of Object.entries(native.shots)) {
    if (!(file in shots)) continue;
    const web = Buffer.from(shots[file], 'base64');
    if (web.equals(bytes)) {
      console.log(`${name}: ${file} identical`);
      continue;
    }
    // The same picture may still be written differently; the pixels tell.
    const { count, largest } = comparePixels(web, bytes);
    console.log(`${name}: ${file} differs in ${count} pixels, by up to ${largest} in a channel`);
    check(count === 0 || largest <= tolerance,
      `${name}: ${file} differs from the native shot in ${count} pixels, by up to ${largest} in a channel`);
    if (count > 0 && process.env.LUMIVEX_WEB_KEEP) {
      fs.writeFileSync(path.join(process.env.LUMIVEX_WEB_KEEP, 'web-' + file), web);
      fs.writeFileSync(path.join(process.env.LUMIVEX_WEB_KEEP, 'native-' + file), bytes);
    }
  }
  console.log(`${name}: ${seconds.toFixed(2)} s in the page, ${native.seconds.toFixed(2)} s natively`);
}

// Keys: each entry a script key as the native program gets it, and the page key events of the
// same key (modifiers as DevTools counts them: Alt 1, Ctrl 2, Shift 8).
const K = (key, code, keyCode, text) => ({ key, code, keyCode, text });
const keyTable = [
  ['a', [K('a', 'KeyA', 65, 'a')], 0],
  ['A', [K('A', 'KeyA', 65, 'A')], 8],
  ['Ctrl+a', [K('a', 'KeyA', 65)], 2],
  ['Alt+x', [K('x', 'KeyX', 88)], 1],
  ['z', [K('z', 'KeyZ', 90, 'z')], 0],
  ['7', [K('7', 'Digit7', 55, '7')], 0],
  ['*', [K('*', 'Digit8', 56, '*')], 8],
  ['+', [K('+', 'Equal', 187, '+')], 8],
  ['-', [K('-', 'Minus', 189, '-')], 0],
  ['/', [K('/', 'Slash', 191, '/')], 0],
  ['Escape', [K('Escape', 'Escape', 27)], 0],
  ['Enter', [K('Enter', 'Enter', 13, '\r')], 0],
  ['Space', [K(' ', 'Space', 32, ' ')], 0],
  ['Backspace', [K('Backspace', 'Backspace', 8)], 0],
  ['Tab', [K('Tab', 'Tab', 9)], 0],
  ['Up', [K('ArrowUp', 'ArrowUp', 38)], 0],
  ['Down', [K('ArrowDown', 'ArrowDown', 40)], 0],
  ['Left', [K('ArrowLeft', 'ArrowLeft', 37)], 0],
  ['Right', [K('ArrowRight', 'ArrowRight', 39)], 0],
  ['Ctrl+Up', [K('ArrowUp', 'ArrowUp', 38)], 2],
  ['Home', [K('Home', 'Home', 36)], 0],
  ['End', [K('End', 'End', 35)], 0],
  ['PageUp', [K('PageUp', 'PageUp', 33)], 0],
  ['PageDown', [K('PageDown', 'PageDown', 34)], 0],
  ['Insert', [K('Insert', 'Insert', 45)], 0],
  ['Delete', [K('Delete', 'Delete', 46)], 0],
  ['F1', [K('F1', 'F1', 112)], 0],
  ['Shift+F1', [K('F1', 'F1', 112)], 8],
  ['Ctrl+F1', [K('F1', 'F1', 112)], 2],
  ['Alt+F1', [K('F1', 'F1', 112)], 1],
  ['F10', [K('F10', 'F10', 121)], 0],
  ['F12', [K('F12', 'F12', 123)], 0],
  ['KP5', [K('Clear', 'Numpad5', 12)], 0],  // without Num Lock
  ['KP*', [K('*', 'NumpadMultiply', 106, '*')], 0],
  ['KP+', [K('+', 'NumpadAdd', 107, '+')], 0],
  ['KP-', [K('-', 'NumpadSubtract', 109, '-')], 0],
  ['KP/', [K('/', 'NumpadDivide', 111, '/')], 0],
  ['Shift+Ctrl+F1', [K('F1', 'F1', 112)], 10],
];

const modifierKeys = [[8, K('Shift', 'ShiftLeft', 16)], [2, K('Control', 'ControlLeft', 17)], [1, K('Alt', 'AltLeft', 18)]];

async function pressKey(page, events, modifiers) {
  // The modifiers go down first and up last, as fingers press them.
  let held = 0;
  for (const [bit, key] of modifierKeys) {
    if (modifiers & bit) {
      held |= bit;
      await page.key('keyDown', { ...key, modifiers: held });
    }
  }
  for (const event of events) {
    await page.key('keyDown', { ...event, modifiers });
    await page.key('keyUp', { ...event, modifiers, text: undefined });
  }
  for (const [bit, key] of modifierKeys.slice().reverse()) {
    if (modifiers & bit) {
      held &= ~bit;
      await page.key('keyUp', { ...key, modifiers: held });
    }
  }
}

// The codes read between two "-" lines of key_echo's output, one list a key.
function codesByKey(output) {
  const groups = [];
  let current = null;
  for (const line of output.split('\n')) {
    if (line === '-') {
      if (current !== null) groups.push(current.join(' '));
      current = [];
    } else if (line !== '' && current !== null) {
      current.push(line);
    }
  }
  return groups;
}

async function keys(context) {
  let script = 'wait opens 1\n';
  for (const [name] of keyTable) script += `wait idle\nkey ${name}\n`;
  script += 'wait idle\nclose\n';
  const native = codesByKey(runNative('key_echo', script, null, keyEcho).stdout);
  const page = await openPage(context, 'key_echo.html');
  for (let i = 0; i < keyTable.length; i++) {
    const [, events, modifiers] = keyTable[i];
    await page.waitFor(`window.lumivex.output.split('\\n').filter((l) => l === '-').length >= ${i + 1}`, 20000, `the codes of ${keyTable[i - 1]?.[0]}`);
    await pressKey(page, events, modifiers);
  }
  await page.waitFor(`window.lumivex.output.split('\\n').filter((l) => l === '-').length >= ${keyTable.length + 1}`, 20000, 'the last key');
  const web = codesByKey(await page.evaluate('window.lumivex.output'));
  for (let i = 0; i < keyTable.length; i++) {
    check(web[i] === native[i], `key ${keyTable[i][0]}: the page gives [${web[i]}], a native window [${native[i]}]`);
  }
  console.log(`keys: ${keyTable.length} keys compared`);
  await page.close();
}

// The page's point of canvas pixel (x, y): whole CSS pixels (events carry no fractions) inside
// that pixel.
async function pagePoint(page, x, y) {
  return page.evaluate(`(() => { const c = document.getElementById('lumivex-canvas'); const b = c.getBoundingClientRect();
    return [Math.ceil(b.left + ${x} * b.width / c.width), Math.ceil(b.top + ${y} * b.height / c.height)]; })()`);
}

async function mouse(context) {
  const page = await openPage(context, 'key_echo.html');
  const cases = [[0, 0, 0], [123, 45, 1], [639, 479, 2], [320, 240, 0]];
  let expected = 0;
  for (const [x, y, buttons] of cases) {
    const [px, py] = await pagePoint(page, x, y);
    await page.mouse('mouseMoved', px, py);
    if (buttons) await page.mouse('mousePressed', px, py, { button: buttons === 1 ? 'left' : 'right', buttons, clickCount: 1 });
    await pressKey(page, [K('m', 'KeyM', 77, 'm')], 0);
    expected++;
    const line = await page.waitFor(`window.lumivex.output.split('\\n').filter((l) => l.startsWith('m '))[${expected - 1}]`, 20000, 'the mouse line');
    check(line === `m ${x} ${y} ${buttons}`, `mouse at (${x}, ${y}) with buttons ${buttons}: the program read "${line}"`);
    if (buttons) await page.mouse('mouseReleased', px, py, { button: buttons === 1 ? 'left' : 'right', buttons: 0, clickCount: 1 });
  }
  // The wheel reports the pointer in screen pixels: two turns 10 and 7 canvas pixels apart read
  // 10 and 7 screen pixels apart.
  const wheelReadings = [];
  for (const [x, y] of [[100, 50], [110, 57]]) {
    const [px, py] = await pagePoint(page, x, y);
    await page.mouse('mouseWheel', px, py, { deltaY: -100 });
    await pressKey(page, [K('m', 'KeyM', 77, 'm')], 0);
    expected++;
    const line = await page.waitFor(`window.lumivex.output.split('\\n').filter((l) => l.startsWith('m '))[${expected - 1}]`, 20000, 'the mouse line');
    wheelReadings.push(line.split(' ').map(Number));
  }
  const [[, x0, y0], [, x1, y1]] = wheelReadings;
  check(x1 - x0 === 10 && y1 - y0 === 7, `wheel: the program read (${x0}, ${y0}) and (${x1}, ${y1})`);
  console.log(`mouse: ${cases.length} places and 2 wheel turns compared`);
  await page.close();
}

async function stdin(context) {
  // The demo's answers typed into the page's input line, one prompt at a time.
  const answers = fs.readFileSync(path.join(root, 'scripts', 'demos', 'iterated_maps.input'), 'utf8').trim().split('\n');
  const native = runNative('iterated_maps', fs.readFileSync(path.join(root, 'scripts', 'demos', 'iterated_maps.script'), 'utf8'), answers.join('\n') + '\n');
  const page = await context.browser.newPage();
  await page.goto(context.url + `iterated_maps.html?script=demos/iterated_maps.script&ticks=${ticks}`);
  for (const [i, answer] of answers.entries()) {
    // The menu (the map's number is asked without a prompt), then each prompt (which ends
    // without a line end), is on the page before the answer goes in.
    await page.waitFor(i === 0 ? "window.lumivex && window.lumivex.output.includes('7.')" : "!window.lumivex.output.endsWith('\\n')", 20000, 'a prompt');
    await page.evaluate(`(() => { const input = document.getElementById('lumivex-input'); input.focus(); input.value = ${JSON.stringify(answer)}; })()`);
    await page.key('keyDown', { key: 'Enter', code: 'Enter', keyCode: 13, text: '\r' });
    await page.key('keyUp', { key: 'Enter', code: 'Enter', keyCode: 13 });
  }
  const status = await waitForExit(page, 120000);
  const shot = await page.evaluate('window.lumivex.shots["iterated_maps.png"]');
  const output = await page.evaluate('window.lumivex.output');
  check(status === 0, `stdin: iterated_maps ended with ${status}`);
  check(shot !== undefined && Buffer.from(shot, 'base64').equals(native.shots['iterated_maps.png']), 'stdin: the orbit drawn from typed answers differs from the native one');
  for (const answer of answers) check(output.includes(answer + '\n'), `stdin: the page does not show the answer ${answer}`);
  console.log('stdin: ' + JSON.stringify(output.slice(0, 300)));
  await page.close();
}

async function close(context) {
  const page = await openPage(context, 'key_echo.html');
  const [x, y] = await page.evaluate(`(() => { const b = document.getElementById('lumivex-close').getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2]; })()`);
  await page.mouse('mousePressed', x, y, { button: 'left', buttons: 1, clickCount: 1 });
  await page.mouse('mouseReleased', x, y, { button: 'left', buttons: 0, clickCount: 1 });
  const status = await waitForExit(page, 20000);
  const state = await page.evaluate('({ shown: window.lumivex.shown, hidden: document.getElementById("lumivex-canvas").hidden, output: window.lumivex.output })');
  check(status === 0, `close: the program ended with ${status}`);
  check(/\n0\n107\n$/.test(state.output), `close: the program read ${JSON.stringify(state.output.slice(-20))}, not 0 and 107`);
  console.log('close: ended with ' + status);
  await page.close();
}

// Timing: the time between the two shots of tests/web/scripts/time-NAME.script, in the page
// and natively (from the files' times), measured the same way on both sides.
async function time(context, name) {
  const scriptFile = path.join(__dirname, 'scripts', `time-${name}.script`);
  const input = demoInput(name);
  const nativeTimes = runNative(name, fs.readFileSync(scriptFile, 'utf8'), input).shotTimes;
  const native = nativeTimes[`time-${name}-1.png`] - nativeTimes[`time-${name}-0.png`];
  const query = `${name}.html?script=tests/time-${name}.script&ticks=${ticks}` + (input ? `&stdin=demos/${name}.input` : '');
  const page = await openPage(context, query);
  await waitForExit(page, 300000);
  const times = await page.evaluate('window.lumivex.shotTimes');
  await page.close();
  const web = times[`time-${name}-1.png`] - times[`time-${name}-0.png`];
  console.log(`time ${name}: ${web.toFixed(0)} ms in the page, ${native.toFixed(0)} ms natively, ${(web / native).toFixed(2)} times`);
}

async function main() {
  if (!fs.existsSync(path.join(site, 'index.html'))) skip(`no site in ${site} (scripts/web.sh build)`);
  if (typeof WebSocket === 'undefined') skip('node has no WebSocket (run it with --experimental-websocket)');
  const { server, url } = await startServer();
  let browser;
  try {
    browser = await Browser.launch();
  } catch (error) {
    server.kill();
    skip(String(error));
  }
  const context = { browser, url };
  try {
    for (const test of args) {
      const [kind, name] = test.split(':');
      const run = { demo: () => demo(context, name), example: () => example(context, name), time: () => time(context, name), keys: () => keys(context), mouse: () => mouse(context), stdin: () => stdin(context), close: () => close(context) }[kind];
      if (!run) throw new Error('unknown case ' + test);
      await run();
    }
  } catch (error) {
    failures.push(String(error && error.stack || error));
    console.log('FAIL: ' + (error && error.stack || error));
  } finally {
    await browser.close();
    server.kill();
  }
  process.exit(failures.length === 0 ? 0 : 1);
}

main();
