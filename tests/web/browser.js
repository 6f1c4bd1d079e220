// The page in a browser, behind one small API that every group uses the
// same way in Chromium and in Firefox: both driven by puppeteer-core,
// Chromium over its DevTools protocol, Firefox over WebDriver BiDi.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { check } = require('./checks');

const puppeteer = require(path.join(process.env.MIDIBAS_MODULES, 'puppeteer-core'));

const PAGE = 'file://' + process.env.MIDIBAS_PAGE;
const OUT = process.env.MIDIBAS_OUT;
const WIDE = { width: 1280, height: 800 };

// The MIME types of the page's downloads, saved without asking.
const TYPES = 'audio/midi,text/plain,audio/wav,application/octet-stream';

const executables = { chromium: '/usr/bin/chromium', firefox: '/usr/bin/firefox-esr' };

function launch(name, scratch) {
  const downloadPath = path.join(scratch, 'downloads');
  fs.mkdirSync(downloadPath);
  if (name === 'chromium') {
    return puppeteer.launch({
      browser: 'chrome',
      executablePath: executables.chromium,
      headless: true,
      userDataDir: path.join(scratch, 'profile'),
      defaultViewport: WIDE,
      downloadBehavior: { policy: 'allow', downloadPath: downloadPath },
      args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        '--autoplay-policy=no-user-gesture-required'],
    }).then((b) => [b, downloadPath]);
  }
  // Firefox's profile saves every download into the folder without a
  // dialog and lets a click start the page's audio.
  return puppeteer.launch({
    browser: 'firefox',
    executablePath: executables.firefox,
    headless: true,
    defaultViewport: WIDE,
    extraPrefsFirefox: {
      'browser.download.dir': downloadPath,
      'browser.download.folderList': 2,
      'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false,
      'browser.helperApps.neverAsk.saveToDisk': TYPES,
      'browser.download.manager.showWhenStarting': false,
      'browser.download.alwaysOpenPanel': false,
      'browser.download.start_downloads_in_tmp_dir': false,
      'media.autoplay.default': 0,
      'media.autoplay.block-webaudio': false,
    },
  }).then((b) => [b, downloadPath]);
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Starts the browser named (chromium or firefox) on the page, ready.
async function open(name) {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'midibas-' + name + '-'));
  const [browser, downloadPath] = await launch(name, scratch);
  const page = (await browser.pages())[0] || await browser.newPage();
  // (Firefox's first tab keeps its window's size unless told.)
  await page.setViewport(WIDE);
  const requests = [];
  page.on('request', (q) => requests.push(q.url()));
  page.on('pageerror', (e) => check(false, 'the page threw: ' + (e.message || e)));
  await page.goto(PAGE);
  const t = new Tab(name, browser, page, scratch, downloadPath, requests);
  await t.waitFor(() => document.body.dataset.state === 'ready');
  return t;
}

class Tab {
  constructor(name, browser, page, scratch, downloadPath, requests) {
    this.browser = name;     // 'chromium' or 'firefox'
    this.page = page;        // puppeteer's page, for what this API lacks
    this.url = PAGE;
    this.requests = requests;
    this.b = browser;
    this.scratch = scratch;
    this.downloadPath = downloadPath;
  }

  async close() {
    await this.b.close();
    fs.rmSync(this.scratch, { recursive: true, force: true });
  }

  // ---- Reading the page ----

  evaluate(fn, ...args) { return this.page.evaluate(fn, ...args); }
  waitFor(fn, timeout, ...args) {
    return this.page.waitForFunction(fn, { timeout: timeout || 30000, polling: 50 }, ...args);
  }
  state() { return this.evaluate(() => document.body.dataset.state); }
  text(sel) { return this.page.$eval(sel, (e) => e.textContent); }
  value(sel) { return this.page.$eval(sel, (e) => e.value); }
  data(sel, key) { return this.page.$eval(sel, (e, k) => e.dataset[k], key); }
  eval(sel, fn, ...args) { return this.page.$eval(sel, fn, ...args); }
  evalAll(sel, fn, ...args) { return this.page.$$eval(sel, fn, ...args); }
  count(sel) { return this.page.$$eval(sel, (l) => l.length); }

  // Waits until the page has run the chain on what it was given.
  async settled() {
    await this.waitFor(() => document.body.dataset.state !== 'busy', 120000);
    return this.state();
  }

  // ---- Acting on it as a user would ----

  // A file chosen in the file control.
  async load(name, bytes) {
    const dir = fs.mkdtempSync(path.join(this.scratch, 'upload-'));
    const file = path.join(dir, name);
    fs.writeFileSync(file, bytes);
    const input = await this.page.$('#file');
    // Emptied first, so that the same file again is a change.
    await input.evaluate((e) => { e.value = ''; });
    await input.uploadFile(file);
    await input.dispose();
    const state = await this.settled();
    fs.rmSync(dir, { recursive: true, force: true });
    return state;
  }

  // A file dropped on the page: the drag's events with the file in their
  // data, as the browser sends them for a file dragged in from outside.
  async drop(sel, name, bytes, type) {
    await this.evaluate((sel, name, data, type) => {
      const file = new File([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))], name, { type: type });
      const moved = new DataTransfer();
      moved.items.add(file);
      const target = document.querySelector(sel);
      const send = (kind) => target.dispatchEvent(new DragEvent(kind,
        { bubbles: true, cancelable: true, dataTransfer: moved }));
      send('dragenter');
      send('dragover');
      window.midibasDragging = document.body.classList.contains('dragging');
      send('drop');
    }, sel, name, Buffer.from(bytes).toString('base64'), type || 'audio/midi');
    return this.settled();
  }

  async fill(sel, value) {
    await this.page.$eval(sel, (e, v) => {
      e.focus();
      e.value = v;
      e.dispatchEvent(new Event('input', { bubbles: true }));
    }, value);
  }

  // Typed into a field by the keyboard, over what it held.
  async type(sel, text) {
    await this.page.$eval(sel, (e) => { e.focus(); e.select(); });
    await this.page.keyboard.press('Backspace');
    await this.page.keyboard.type(text);
  }

  // What the keyboard is on: its element's id, else its tag, and its
  // data-channel when it is a row of the table.
  focused() {
    return this.evaluate(() => {
      const e = document.activeElement;
      return e ? (e.id || e.tagName.toLowerCase()) + (e.dataset.channel ? ' ' + e.dataset.channel : '') : '';
    });
  }

  async setChecked(sel, on) {
    await this.page.$eval(sel, (e, on) => { if (e.checked !== on) e.click(); }, on);
  }

  async select(sel, value) { await this.page.select(sel, value); }
  async click(sel) { await this.page.click(sel); }
  // A click with a key held, as in ('Control', sel).
  async clickHolding(key, sel) {
    await this.page.keyboard.down(key);
    try {
      await this.page.click(sel);
    } finally {
      await this.page.keyboard.up(key);
    }
  }
  async focus(sel) { await this.page.focus(sel); }
  // A key, or keys held together as in 'Shift+Tab'.
  async press(keys) {
    const held = keys.length > 1 ? keys.split('+') : [keys];
    const key = held.pop();
    for (const k of held) await this.page.keyboard.down(k);
    await this.page.keyboard.press(key);
    for (const k of held.reverse()) await this.page.keyboard.up(k);
  }
  async viewport(width, height) { await this.page.setViewport({ width: width, height: height }); }
  async screenshot(name) {
    await this.page.screenshot({ path: path.join(OUT, this.browser + '-' + name + '.png'), fullPage: true });
  }

  // Every file the page offers, downloaded by a click on its link and
  // read from the download folder once the browser has written all of it
  // (the size the page shows beside the link).
  async downloads() {
    const files = {};
    for (const { name, size, link } of await this.offered()) {
      if (process.env.MIDIBAS_WEB_VERBOSE) console.log('  download ' + name);
      const bytes = await this.download(link, name, size);
      if (check(bytes !== null, 'the download of ' + name + ' (' + size + ' bytes) did not arrive; the folder holds: ' +
          fs.readdirSync(this.downloadPath).map((f) => f + ' ' + fs.statSync(path.join(this.downloadPath, f)).size).join(', ')))
        files[name] = bytes;
    }
    return files;
  }

  // The files the page offers: each one's name, the size shown beside
  // it and its link.
  async offered() {
    const out = [];
    for (const li of await this.page.$$('#downloads li')) {
      const [name, size] = await li.evaluate((e) => [e.querySelector('a').getAttribute('download'),
        Number(e.querySelector('.size').textContent.replace(/[^0-9]/g, ''))]);
      out.push({ name: name, size: size, link: await li.$('a') });
    }
    return out;
  }

  async download(link, name, size) {
    const dir = this.downloadPath;
    for (const f of fs.readdirSync(dir)) fs.rmSync(path.join(dir, f), { recursive: true, force: true });
    const file = path.join(dir, name);
    // Written: the file has the size the page shows (the browsers write
    // into a partial file and rename it when done), or, with no partial
    // file left, a size that has not changed for two seconds (to be
    // compared).
    let last = -1, since = 0;
    const done = () => {
      const names = fs.readdirSync(dir);
      if (!names.includes(name)) return false;
      const now = fs.statSync(file).size;
      if (now === size) return true;
      if (names.some((f) => /\.(part|crdownload)$/.test(f))) return false;
      if (now !== last) [last, since] = [now, Date.now()];
      return Date.now() - since > 2000;
    };
    // Now and then headless Chromium lets a click on a link pass without
    // starting its download, rarely twice running (a large sound, on a
    // loaded machine); a later click starts it.
    for (let attempt = 0; attempt < 4; attempt++) {
      await link.click();
      for (let waited = 0; waited < 10000 && fs.readdirSync(dir).length === 0; waited += 50) await sleep(50);
      if (fs.readdirSync(dir).length > 0) break;
    }
    for (let waited = 0; waited < 180000 && !done(); waited += 50) await sleep(50);
    if (!done()) return null;
    const bytes = fs.readFileSync(file);
    fs.rmSync(file);
    return bytes;
  }
}

module.exports = { open, PAGE, sleep, browsers: Object.keys(executables) };
