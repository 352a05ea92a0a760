// Headless Chromium driven through its DevTools protocol (node's own WebSocket, no packages):
// start it, open a page, evaluate expressions until a condition holds, send real key and mouse
// events. Run node with --experimental-websocket.
'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

function chromiumPath() {
  for (const candidate of [process.env.LUMIVEX_CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser']) {
    if (candidate && fs.existsSync(candidate)) return candidate;
  }
  throw new Error('no Chromium found (set LUMIVEX_CHROMIUM)');
}

class Browser {
  static async launch() {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lumivex-chromium-'));
    const child = spawn(chromiumPath(), [
      '--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run',
      '--no-default-browser-check', '--disable-extensions', '--remote-debugging-port=0',
      '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
      '--disable-backgrounding-occluded-windows', `--user-data-dir=${profile}`, 'about:blank',
    ], { stdio: ['ignore', 'ignore', 'pipe'] });
    const endpoint = await new Promise((resolve, reject) => {
      let text = '';
      const timer = setTimeout(() => reject(new Error('Chromium did not start:\n' + text)), 30000);
      child.stderr.on('data', (chunk) => {
        text += chunk;
        const match = /DevTools listening on (ws:\/\/\S+)/.exec(text);
        if (match) {
          clearTimeout(timer);
          resolve(match[1]);
        }
      });
      child.on('exit', () => reject(new Error('Chromium ended:\n' + text)));
    });
    const browser = new Browser(child, profile);
    await browser.connect(endpoint);
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
  }

  connect(endpoint) {
    return new Promise((resolve, reject) => {
      this.socket = new WebSocket(endpoint);
      this.socket.onopen = resolve;
      this.socket.onerror = (event) => reject(new Error('DevTools connection failed: ' + event.message));
      this.socket.onmessage = (event) => {
        const message = JSON.parse(event.data);
        if (message.id !== undefined && this.pending.has(message.id)) {
          const { resolve: done, reject: fail } = this.pending.get(message.id);
          this.pending.delete(message.id);
          if (message.error) fail(new Error(JSON.stringify(message.error)));
          else done(message.result);
        } else if (message.method) {
          for (const listener of this.listeners) listener(message);
        }
      };
    });
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.socket.send(JSON.stringify(message));
    });
  }

  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId, targetId);
    await page.send('Runtime.enable');
    await page.send('Page.enable');
    // Room for a whole 800 x 600 canvas and the page around it.
    await page.send('Emulation.setDeviceMetricsOverride', { width: 1280, height: 1024, deviceScaleFactor: 1, mobile: false });
    return page;
  }

  async close() {
    try {
      await this.send('Browser.close');
    } catch (error) {
      // already gone
    }
    await new Promise((resolve) => {
      if (this.child.exitCode !== null) resolve();
      else this.child.on('exit', resolve);
      setTimeout(() => { this.child.kill('SIGKILL'); resolve(); }, 5000);
    });
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.consoleLines = [];
    browser.listeners.push((message) => {
      if (message.sessionId !== sessionId) return;
      if (message.method === 'Runtime.consoleAPICalled') {
        this.consoleLines.push(message.params.args.map((a) => a.value).join(' '));
      } else if (message.method === 'Runtime.exceptionThrown') {
        this.consoleLines.push('exception: ' + JSON.stringify(message.params.exceptionDetails.exception?.description || message.params.exceptionDetails.text));
      }
    });
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  async goto(url) {
    await this.send('Page.navigate', { url });
  }

  async evaluate(expression) {
    const result = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (result.exceptionDetails) throw new Error('page: ' + JSON.stringify(result.exceptionDetails));
    return result.result.value;
  }

  // Evaluates until the value is truthy; fails after timeoutMs with what the page said.
  async waitFor(expression, timeoutMs = 60000, what = expression) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      let value;
      try {
        value = await this.evaluate(expression);
      } catch (error) {
        value = undefined;
      }
      if (value) return value;
      if (Date.now() > end) {
        const state = await this.evaluate('JSON.stringify({status: document.getElementById("lumivex-status")?.textContent, error: window.lumivex?.error, output: window.lumivex?.output?.slice(-2000)})').catch(() => '');
        throw new Error(`timed out waiting for ${what}; page: ${state}; console: ${this.consoleLines.slice(-20).join('\n')}`);
      }
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }

  // A real key event: type keyDown (with text for printable keys) or keyUp. modifiers: Alt 1,
  // Ctrl 2, Meta 4, Shift 8.
  async key(type, { key, code, keyCode, text, modifiers = 0, location = 0 }) {
    const params = { type, key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode, modifiers, location };
    if (type === 'keyDown' && text !== undefined) {
      params.text = text;
      params.unmodifiedText = text;
    } else if (type === 'keyDown') {
      params.type = 'rawKeyDown';
    }
    await this.send('Input.dispatchKeyEvent', params);
  }

  async mouse(type, x, y, { button = 'none', buttons = 0, modifiers = 0, deltaY = 0, clickCount = 0 } = {}) {
    await this.send('Input.dispatchMouseEvent', { type, x, y, button, buttons, modifiers, deltaX: 0, deltaY, clickCount });
  }

  async close() {
    await this.browser.send('Target.closeTarget', { targetId: this.targetId });
  }
}

module.exports = { Browser };
