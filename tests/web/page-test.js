// The web page in a real browser, judged by the command-line programs
// built in the same build folder: the page must show what they print and
// offer the files they write, byte for byte.
//   node page-test.js GROUP       (run.sh sets the environment)
// Groups: channels, downloads, generated, play, tape, side, damaged, speed
// (the last for make bench, not a test).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { chromium } = require(path.join(process.env.MIDIBAS_MODULES, 'playwright-core'));

const PAGE = 'file://' + process.env.MIDIBAS_PAGE;
const BIN = process.env.MIDIBAS_BIN;
const EXAMPLES = process.env.MIDIBAS_EXAMPLES;
const OUT = process.env.MIDIBAS_OUT;

let failures = 0;
function check(ok, what) {
  if (!ok) {
    failures++;
    console.log('FAILED: ' + what);
  }
  return ok;
}
function same(actual, expected, what) {
  const a = Buffer.isBuffer(actual) ? actual : Buffer.from(String(actual));
  const e = Buffer.isBuffer(expected) ? expected : Buffer.from(String(expected));
  if (a.equals(e)) return true;
  let at = 0;
  while (at < a.length && at < e.length && a[at] === e[at]) at++;
  const show = (b) => JSON.stringify(b.slice(Math.max(0, at - 40), at + 40).toString('latin1'));
  return check(false, what + ': differs at byte ' + at + ' of ' + a.length + ' (expected ' +
    e.length + ')\n  page: ' + show(a) + '\n  cli:  ' + show(e));
}

// ---- MIDI files, written here (not by the programs under test) ----

// A small random source, the same on every run.
function random(seed) {
  let s = seed >>> 0 || 1;
  const next = () => {
    s ^= s << 13; s >>>= 0;
    s ^= s >>> 17;
    s ^= s << 5; s >>>= 0;
    return s / 4294967296;
  };
  next.int = (lo, hi) => lo + Math.floor(next() * (hi - lo + 1));
  next.pick = (list) => list[Math.floor(next() * list.length)];
  return next;
}

function vlq(n) {
  const out = [n & 0x7f];
  while ((n = Math.floor(n / 128)) > 0) out.unshift((n & 0x7f) | 0x80);
  return out;
}
const be = (n, bytes) => Array.from({ length: bytes }, (_, i) => (n >>> (8 * (bytes - 1 - i))) & 0xff);
const ascii = (s) => Array.from(Buffer.from(s, 'latin1'));

// A standard MIDI file from tracks of {tick, data} events (data: the
// event's bytes, status first); running status where `running` says.
function smf(format, division, tracks, running) {
  const out = [Buffer.from([...ascii('MThd'), ...be(6, 4), ...be(format, 2), ...be(tracks.length, 2), ...be(division, 2)])];
  for (const events of tracks) {
    events.sort((a, b) => a.tick - b.tick);
    const body = [];
    let tick = 0, status = -1;
    for (const e of events) {
      body.push(...vlq(e.tick - tick));
      tick = e.tick;
      let data = e.data;
      if (running && data[0] < 0xf0 && data[0] === status) data = data.slice(1);
      else status = data[0] < 0xf0 ? data[0] : -1;
      for (const x of data) body.push(x);
    }
    body.push(0, 0xff, 0x2f, 0);
    out.push(Buffer.from([...ascii('MTrk'), ...be(body.length, 4)]), Buffer.from(body));
  }
  return Buffer.concat(out);
}

// A song of `channels` channels with about `notes` notes each: tempo
// changes, chords, overlaps, rests, notes far outside the table, both
// kinds of release, program changes and track names.
function song(seed, opts) {
  const r = random(seed);
  const smpte = opts.smpte;
  const fps = r.pick([24, 25, 29, 30]);
  const division = smpte ? ((256 - fps) << 8) | r.pick([40, 80, 4]) :
    opts.division || r.pick([96, 120, 192, 384, 480, 960, 1000, 37, 7]);
  const perQuarter = smpte ? 1000 : division;
  const conductor = [{ tick: 0, data: [0xff, 0x51, 3, ...be(r.int(300000, 900000), 3)] }];
  const tempoChanges = opts.tempoChanges === undefined ? r.int(0, 6) : opts.tempoChanges;
  for (let i = 0; i < tempoChanges; i++)
    conductor.push({ tick: r.int(1, perQuarter * 64), data: [0xff, 0x51, 3, ...be(r.int(200000, 1200000), 3)] });
  const tracks = [conductor];
  const list = opts.channelList || Array.from({ length: opts.channels }, (_, i) => i);
  for (const ch of list) {
    const events = [{ tick: 0, data: [0xff, 0x03, ...vlq(8), ...ascii(('Part ' + (ch + 1)).padEnd(8).slice(0, 8))] }];
    if (r() < 0.8) events.push({ tick: 0, data: [0xc0 | ch, r.int(0, 127)] });
    let t = r.int(0, perQuarter * 2), key = r.int(36, 90);
    const count = Math.max(1, Math.round(opts.notes * (0.3 + r())));
    for (let n = 0; n < count; n++) {
      const chord = r() < 0.15 ? r.int(2, 4) : 1;
      const len = r.pick([perQuarter / 8, perQuarter / 4, perQuarter / 2, perQuarter, perQuarter * 3, 1, 3]);
      key = Math.max(0, Math.min(127, key + r.int(-7, 7)));
      if (r() < 0.03) key = r.pick([5, 12, 20, 110, 118, 126]);
      for (let c = 0; c < chord; c++) {
        const k = Math.max(0, Math.min(127, key - c * r.int(3, 5)));
        const vel = r.int(1, 127);
        const end = t + Math.max(1, Math.round(len * (0.5 + r())));
        events.push({ tick: t, data: [0x90 | ch, k, vel] });
        events.push({ tick: end, data: r() < 0.5 ? [0x80 | ch, k, r.int(0, 127)] : [0x90 | ch, k, 0] });
      }
      const gap = r() < 0.1 ? perQuarter * r.int(2, 12) : r() < 0.2 ? 0 : Math.round(len * r.pick([0.5, 1, 1, 1.5]));
      t += Math.max(r() < 0.1 ? 0 : 1, Math.round(gap));
    }
    tracks.push(events);
  }
  const running = opts.running === undefined ? r() < 0.5 : opts.running;
  // Format 0: every event on one track; format 2: the tracks one after
  // another; else format 1. An RMID wrapper around it when asked.
  const format = opts.format === undefined ? 1 : opts.format;
  const file = format === 0 ? smf(0, division, [[].concat(...tracks)], running) : smf(format, division, tracks, running);
  if (!opts.rmid) return file;
  const le = (n) => Buffer.from([n & 255, (n >> 8) & 255, (n >> 16) & 255, (n >>> 24) & 255]);
  const data = Buffer.concat([Buffer.from('data'), le(file.length), file]);
  return Buffer.concat([Buffer.from('RIFF'), le(data.length + 4), Buffer.from('RMID'), data]);
}

// ---- The command-line chain ----

function tempDir() { return fs.mkdtempSync(path.join(os.tmpdir(), 'midibas-web-')); }

// The settings as midibas-prep's options.
function prepOptions(s) {
  const a = [];
  if (s.channel) a.push('--channel', String(s.channel));
  a.push('--transpose', s.transpose || 'auto');
  if (s.fold === false) a.push('--no-fold');
  if (s.unit) a.push('--unit', s.unit);
  if (s.speed) a.push('--speed', s.speed);
  if (s.from) a.push('--from', s.from);
  if (s.to) a.push('--to', s.to);
  return a;
}

function run(dir, program, args, input) {
  const r = spawnSync(path.join(BIN, program), args, { cwd: dir, input: input || '', maxBuffer: 1 << 30 });
  return { status: r.status, out: r.stdout, err: r.stderr.toString('latin1') };
}

// What the chain writes and says for a file under the settings.
function chain(name, bytes, s) {
  const dir = tempDir();
  try {
    fs.writeFileSync(path.join(dir, name), bytes);
    const list = run(dir, 'midibas-prep', ['--list', ...prepOptions(s).filter((x, i, a) => x !== '--channel' && a[i - 1] !== '--channel'), name]);
    const prep = run(dir, 'midibas-prep', [...prepOptions(s), name]);
    const c = { list: list, prep: prep, files: {} };
    if (prep.status !== 0) return c;
    const prepared = name.replace(/\.[^.]*$/, '') + '.tvc.mid';
    c.midibas = run(dir, 'midibas', [prepared], '\n');
    c.play = run(dir, 'midibas-play', s.unit ? ['--unit', s.unit] : []);
    c.tape = run(dir, 'midibas-tape', ['--wav', 'tvcsound-tape.wav']);
    for (const f of [prepared, 'tvcsound.txt', 'tvcsound.wav', 'tvcsound.cas', 'tvcsound-tape.wav'])
      if (fs.existsSync(path.join(dir, f))) c.files[f] = fs.readFileSync(path.join(dir, f));
    return c;
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// ---- The page ----

async function browser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'midibas-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    acceptDownloads: true,
    viewport: { width: 1280, height: 800 },
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--autoplay-policy=no-user-gesture-required'],
  });
  const page = context.pages()[0] || await context.newPage();
  const requests = [];
  page.on('request', (q) => requests.push(q.url()));
  page.on('pageerror', (e) => check(false, 'the page threw: ' + e.message));
  await page.goto(PAGE);
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  return {
    page, requests,
    close: async () => {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

async function settled(page) {
  await page.waitForFunction(() => document.body.dataset.state !== 'busy', null, { timeout: 120000 });
  return page.evaluate(() => document.body.dataset.state);
}

async function load(page, name, bytes) {
  await page.setInputFiles('#file', { name: name, mimeType: 'audio/midi', buffer: bytes });
  return settled(page);
}

// Puts the settings into the page's controls (channel last, as a user
// would after seeing the table).
async function set(page, s) {
  await page.fill('#transpose', s.transpose || 'auto');
  await page.setChecked('#fold', s.fold !== false);
  await page.fill('#unit', s.unit || '20');
  await page.fill('#speed', s.speed || '100');
  await page.fill('#from', s.from || '');
  await page.fill('#to', s.to || '');
  if (s.channel) await page.selectOption('#channel', String(s.channel));
  return settled(page);
}

// The files offered for the tune (the side's aside), by name.
async function downloads(page, selector) {
  const files = {};
  for (const a of await page.$$(selector || '#downloads a[download]')) {
    const name = await a.getAttribute('download');
    if (process.env.MIDIBAS_WEB_VERBOSE) console.log('  download ' + name);
    // Now and then headless Chromium lets a click on a link pass without
    // starting its download; a second click starts it.
    const click = () => Promise.all([page.waitForEvent('download', { timeout: 10000 }), a.click()]);
    let d;
    try {
      [d] = await click();
    } catch (e) {
      [d] = await click();
    }
    const failed = await d.failure();
    if (check(!failed, 'the download of ' + name + ': ' + failed))
      files[name] = fs.readFileSync(await d.path());
  }
  return files;
}

const text = (page, sel) => page.$eval(sel, (e) => e.textContent);
const lf = (s) => s.replace(/\r\n/g, '\n').replace(/\n$/, '');

// The page against the chain for one file and settings: what it says,
// the files it offers, the roll's counts.
async function compare(page, name, bytes, s, what) {
  const before = failures;
  if (process.env.MIDIBAS_WEB_VERBOSE) console.log(what);
  const c = await compareChain(page, name, bytes, s, what);
  if (failures > before) {
    // Kept for a look: the input of a case that failed.
    fs.writeFileSync(path.join(OUT, 'failed-' + name), bytes);
    console.log('  input kept in ' + path.join(OUT, 'failed-' + name) + ', settings ' + JSON.stringify(s));
  }
  return c;
}

async function compareChain(page, name, bytes, s, what) {
  const c = chain(name, bytes, s);
  const state = await page.evaluate(() => document.body.dataset.state);
  const summary = await text(page, '#summary');
  if (c.prep.status === 2) {
    check(state === 'error', what + ': a usage error leaves the page in error');
    same(summary, c.prep.err.split('\r\n')[0], what + ': the usage error in prep\'s words');
    check((await page.$$('a[download]')).length === 0, what + ': no download on a usage error');
    return c;
  }
  same(summary, lf(c.prep.err + (c.tape ? c.tape.err : '')), what + ': the summary');
  same(await text(page, '#sound-summary'), lf(c.play ? c.play.err : ''), what + ': the sound\'s summary');
  if (c.prep.status !== 0) {
    check(state === 'error', what + ': state error when prep refuses');
    check((await page.$$('a[download]')).length === 0, what + ': no download on an error');
    return c;
  }
  check(state === 'ready', what + ': state ready, not ' + state);
  const got = await downloads(page);
  same(Object.keys(got).sort().join(' '), Object.keys(c.files).sort().join(' '), what + ': the files offered');
  for (const f of Object.keys(c.files))
    if (got[f]) same(got[f], c.files[f], what + ': ' + f);
  const m = /: (\d+) notes in the line, (\d+) left out under higher ones/.exec(c.prep.err);
  const roll = await page.$eval('#roll', (e) => [e.dataset.kept, e.dataset.leftOut]);
  same(roll.join(' '), m ? m[1] + ' ' + m[2] : '?', what + ': the roll\'s counts');
  return c;
}

// The channels table against --list: a row per channel, its cells the
// line's columns, the pick marked and selected.
async function compareTable(page, c, what) {
  const rows = await page.$$eval('table#channels tbody tr', (trs) => trs.map((tr) => ({
    channel: tr.dataset.channel,
    cells: Array.from(tr.cells, (td) => td.textContent),
  })));
  const lines = c.list.out.toString('latin1').split('\r\n').slice(1).filter((l) => /^[* ] +\d/.test(l));
  same(rows.length, lines.length, what + ': table rows');
  const squeeze = (s) => s.replace(/ +/g, ' ').trim();
  let pick = '';
  lines.forEach((l, i) => {
    if (!rows[i]) return;
    const channel = /^[* ] +(\d+)/.exec(l)[1];
    if (l[0] === '*') pick = channel;
    same(rows[i].channel, channel, what + ': row ' + i + ' data-channel');
    same(squeeze(rows[i].cells.join(' ')), squeeze(l), what + ': row ' + i);
  });
  check(pick !== '', what + ': --list marks a pick');
  same(await page.$eval('select#channel', (e) => e.value), pick, what + ': the pick selected');
}

// ---- The tape sound and the side ----

// A WAV's samples (16-bit mono after a 44-byte header) and its rate.
function wavSamples(bytes) {
  const n = (bytes.length - 44) >> 1;
  const out = new Int16Array(n);
  for (let i = 0; i < n; i++) out[i] = bytes.readInt16LE(44 + 2 * i);
  return { samples: out, rate: bytes.readUInt32LE(24) };
}

const clockOf = (seconds) => {
  const s = Math.round(seconds);
  return Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');
};

// What the page's player says and plays: its kind, the buffer's length,
// rate and peak, and samples at the given places.
function played(page, at) {
  return page.evaluate((at) => {
    const p = window.midibasPlayed;
    const data = p ? p.buffer.getChannelData(0) : [];
    return p && {
      kind: p.kind, rate: p.rate, samples: p.samples, peak: p.peak,
      state: window.midibasAudio.state, player: document.body.dataset.player,
      values: at.map((i) => data[i]),
    };
  }, at);
}

const timeOf = (page, id) => page.$eval('#' + id, (e) => ({
  text: e.textContent, elapsed: Number(e.dataset.elapsed), total: Number(e.dataset.total),
}));

// The page's sound against the command line's WAV: every sample the
// page plays is the WAV's, scaled so that its peak is full scale.
async function checkPlayed(page, kind, wav, what) {
  const w = wavSamples(wav);
  let peak = 0;
  for (const v of w.samples) peak = Math.max(peak, Math.abs(v));
  const at = [];
  for (let k = 0; k < 400; k++) at.push(Math.floor((k * 7919 * 104729) % w.samples.length));
  for (let i = 0; i < w.samples.length && at.length < 440; i++) if (Math.abs(w.samples[i]) === peak) at.push(i);
  const p = await played(page, at);
  if (!check(p, what + ': something plays')) return;
  same(p.kind + ' ' + p.player + ' ' + p.state, kind + ' ' + kind + ' running', what + ': the player');
  same(p.rate + ' ' + p.samples, w.rate + ' ' + w.samples.length, what + ': rate and samples');
  check(p.peak === 1, what + ': at full scale, peak ' + p.peak);
  const off = at.filter((i, k) => Math.abs(p.values[k] - w.samples[i] / peak) > 1e-6);
  check(off.length === 0, what + ': ' + off.length + ' samples not the WAV\'s at full scale, first at ' + off[0]);
}

// ---- The groups ----

const twinkle = () => fs.readFileSync(path.join(EXAMPLES, 'twinkle.mid'));

const groups = {
  // The table and the pick, the roll's counts, the summary; the page at
  // two sizes; no request beyond the page itself.
  async channels(b) {
    const { page } = b;
    check(await load(page, 'twinkle.mid', twinkle()) === 'ready', 'twinkle loads');
    await page.screenshot({ path: path.join(OUT, 'page.png'), fullPage: true });
    const c = await compare(page, 'twinkle.mid', twinkle(), {}, 'twinkle');
    await compareTable(page, c, 'twinkle');
    const sixteen = song(16, { channels: 16, notes: 60 });
    await load(page, 'sixteen.mid', sixteen);
    const c16 = await compare(page, 'sixteen.mid', sixteen, {}, 'sixteen');
    await compareTable(page, c16, 'sixteen');
    // With a fixed transpose the table and its pick follow it.
    await set(page, { transpose: '-24' });
    await compareTable(page, chain('sixteen.mid', sixteen, { transpose: '-24' }), 'sixteen at -24');
    // The keyboard alone takes a channel: a row focused, Enter.
    await page.focus('table#channels tbody tr:nth-child(3)');
    await page.keyboard.press('Enter');
    await settled(page);
    const third = await page.$eval('table#channels tbody tr:nth-child(3)', (tr) => tr.dataset.channel);
    same(await page.$eval('select#channel', (e) => e.value), third, 'Enter on a row takes its channel');
    await compare(page, 'sixteen.mid', sixteen, { transpose: '-24', channel: third }, 'sixteen, row by keyboard');
    // Readable at phone size: nothing wider than the window.
    await page.setViewportSize({ width: 390, height: 800 });
    const wide = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    check(wide <= 0, 'at 390 px the page is ' + wide + ' px wider than the window');
    await page.setViewportSize({ width: 1280, height: 800 });
    check(b.requests.every((u) => u === PAGE), 'requests beyond the page: ' + b.requests.filter((u) => u !== PAGE).join(' '));
  },

  // Channel, transpose, speed and the rest changed on twinkle: every file
  // downloaded and compared.
  async downloads(b) {
    const { page } = b;
    await load(page, 'twinkle.mid', twinkle());
    const cases = [
      {},
      { channel: '2' },
      { channel: '2', transpose: '-12' },
      { channel: '1', transpose: '7', speed: '150' },
      { speed: '61.5' },
      { unit: '17.5', speed: '80' },
      { channel: '2', fold: false, transpose: '-30' },
      { from: '0:10', to: '30.5' },
      { channel: '10' },
      { to: '5', from: '9' },
      { transpose: 'up' },
    ];
    for (const s of cases) {
      await load(page, 'twinkle.mid', twinkle());  // back to the automatic pick
      await set(page, s);
      await compare(page, 'twinkle.mid', twinkle(), s, 'twinkle ' + JSON.stringify(s));
    }
  },

  // Generated files of every kind under many settings, and a large one.
  async generated(b) {
    const { page } = b;
    const r = random(Number(process.env.MIDIBAS_WEB_SEED || 2026));
    const count = Number(process.env.MIDIBAS_WEB_CASES || 14);
    for (let i = 0; i < count; i++) {
      const opts = {
        channels: r.int(1, 5), notes: r.int(5, 300), smpte: i % 7 === 3,
        format: i % 5 === 1 ? 0 : i % 5 === 2 ? 2 : 1, rmid: i % 9 === 4,
      };
      const bytes = song(100 + i, opts);
      const name = 'gen' + i + '.mid';
      await load(page, name, bytes);
      const s = {
        transpose: r.pick(['auto', 'auto', '0', '-12', '5', '-40']),
        fold: r() < 0.8,
        unit: r.pick(['20', '20', '17.5', '33.3', '1', '7.25']),
        speed: r.pick(['100', '100', '137.5', '73', '250', '12.5']),
      };
      if (r() < 0.3) s.from = String(r.int(0, 8));
      if (r() < 0.3) s.to = r.pick(['0:20', '1:05.5', '45']);
      await set(page, s);
      await compare(page, name, bytes, s, name + ' ' + JSON.stringify(s));
    }
    const big = song(7, { channels: 16, notes: 14000, tempoChanges: 40, division: 383 });
    check(big.length > 1500000, 'the large file is ' + big.length + ' bytes');
    // (Units short enough to keep its sound under the 500 MB a browser
    // hands over in one download.)
    await load(page, 'large.mid', big);
    const fast = { unit: '6', speed: '190' };
    await set(page, fast);
    await compare(page, 'large.mid', big, fast, 'large.mid');
    const five = { channel: '5', speed: '317', unit: '9.5', transpose: '-7' };
    await set(page, five);
    await compare(page, 'large.mid', big, five, 'large.mid, channel 5');
  },

  // A second of sound: the audio context runs and the cursor moves.
  async play(b) {
    const { page } = b;
    await load(page, 'twinkle.mid', twinkle());
    await page.click('button#play');
    await page.waitForTimeout(300);
    const first = await page.$eval('#roll', (e) => Number(e.dataset.cursor));
    await page.waitForTimeout(1000);
    const later = await page.$eval('#roll', (e) => Number(e.dataset.cursor));
    same(await page.evaluate(() => window.midibasAudio && window.midibasAudio.state), 'running', 'the audio context');
    same(await page.evaluate(() => document.body.dataset.playing), 'yes', 'playing');
    check(later > first && later - first < 3, 'the cursor moves: ' + first + ' then ' + later);
    await page.click('button#stop');
    same(await page.evaluate(() => document.body.dataset.playing), 'no', 'stopped');
  },

  // The tape sound's player: beside its download, at full scale, its
  // clock against the tape's length; one player at a time.
  async tape(b) {
    const { page } = b;
    await load(page, 'twinkle.mid', twinkle());
    const c = chain('twinkle.mid', twinkle(), {});
    const wav = c.files['tvcsound-tape.wav'];
    const li = 'a[download="tvcsound-tape.wav"]';
    check(await page.$eval(li, (a) => a.parentNode.contains(document.querySelector('button#play-tape'))),
      'Play tape beside the tape sound\'s download');
    const hint = await text(page, '#tape-player');
    check(/LOAD/.test(hint) && /Enter/.test(hint) && /full/.test(hint) && /RUN/.test(hint),
      'what to do on the machine: ' + hint);
    const length = /, (\d+:\d\d) of tape -> /.exec(c.tape.err)[1];
    let t = await timeOf(page, 'tape-time');
    same(t.text, '0:00 / ' + length, 'the tape\'s clock before it plays');
    check(Math.abs(t.total - (wav.length - 44) / 2 / 44100) < 0.01, 'the total is the tape sound\'s: ' + t.total);

    await page.click('button#play-tape');
    await page.waitForTimeout(400);
    await checkPlayed(page, 'tape', wav, 'the tape');
    const first = (await timeOf(page, 'tape-time')).elapsed;
    await page.waitForTimeout(1000);
    t = await timeOf(page, 'tape-time');
    check(t.elapsed > first && t.elapsed - first < 3, 'the clock runs: ' + first + ' then ' + t.elapsed);
    same(t.text, clockOf(t.elapsed) + ' / ' + length, 'the clock\'s text');
    check(await page.$eval('#play-tape', (e) => e.disabled) && !(await page.$eval('#stop-tape', (e) => e.disabled)),
      'while the tape plays: Play tape off, its Stop on');

    // The tune's Play stops the tape, and the tape's stops the tune.
    await page.click('button#play');
    same(await page.evaluate(() => document.body.dataset.player), 'tune', 'Play takes over');
    check(await page.$eval('#stop-tape', (e) => e.disabled), 'the tape stopped');
    same((await timeOf(page, 'tape-time')).text, '0:00 / ' + length, 'the tape\'s clock back at its start');
    await page.click('button#play-tape');
    same(await page.evaluate(() => document.body.dataset.player), 'tape', 'Play tape takes over');
    check(await page.$eval('#stop', (e) => e.disabled), 'the tune stopped');
    await page.click('button#stop-tape');
    same(await page.evaluate(() => document.body.dataset.playing + document.body.dataset.player), 'no', 'Stop stops it');
  },

  // A side of tunes: added from three settings of two files, refused
  // names, renamed, reordered, taken off, cleared; side.wav and the lines
  // against midibas-tape --side on the chain's listings, named after
  // their names on the tape.
  async side(b) {
    const { page } = b;
    const names = async () => page.$$eval('#side li', (l) => l.map((li) => li.dataset.name));
    const rag = song(33, { channels: 2, notes: 90 });
    const listingOf = (name, bytes, s) => chain(name, bytes, s).files['tvcsound.txt'];
    const tunes = {
      WALTZ: listingOf('twinkle.mid', twinkle(), {}),
      MARCH: listingOf('twinkle.mid', twinkle(), { channel: '2' }),
      RAG: listingOf('rag-time.mid', rag, {}),
    };
    // What the command line writes and says for the side in that order.
    const cli = (order) => {
      const dir = tempDir();
      try {
        for (const n of order) fs.writeFileSync(path.join(dir, n + '.txt'), tunes[n]);
        const r = run(dir, 'midibas-tape', ['--side', 'side.wav', ...order.map((n) => n + '.txt')]);
        return { err: r.err, status: r.status, wav: fs.readFileSync(path.join(dir, 'side.wav')) };
      } finally {
        fs.rmSync(dir, { recursive: true, force: true });
      }
    };
    const compareSide = async (order, what) => {
      const want = cli(order);
      same((await names()).join(' '), order.join(' '), what + ': the list');
      same(await text(page, '#side-summary'), lf(want.err), what + ': the side\'s lines');
      const index = /of tape: (.*)\r\n$/.exec(want.err)[1].split(', ').map((e) => e.split(' ')[0]);
      same((await page.$$eval('#side li .at', (l) => l.map((e) => e.textContent))).join(' '), index.join(' '),
        what + ': where each starts');
      const got = await downloads(page, '#side-section a[download]');
      same(Object.keys(got).join(' '), 'side.wav', what + ': the side\'s download');
      if (got['side.wav']) same(got['side.wav'], want.wav, what + ': side.wav');
      return want;
    };

    await load(page, 'twinkle.mid', twinkle());
    same(await page.$eval('#side-name', (e) => e.value), 'TWINKLE', 'the name the file gives');
    check(await page.$eval('#clear-side', (e) => e.disabled), 'nothing to clear');
    same((await page.$$('#side-section a[download]')).length, 0, 'no side to download');
    await page.fill('#side-name', 'waltz');
    await page.click('button#add-to-side');
    same((await names()).join(' '), 'WALTZ', 'lower case raised');
    same(await page.$eval('#side-name', (e) => e.value), 'WALTZ2', 'the next name offered is free');
    await set(page, { channel: '2' });
    await page.fill('#side-name', 'MARCH');
    await page.keyboard.press('Enter');  // in the name's field, as a form
    await compareSide(['WALTZ', 'MARCH'], 'two');

    // Another file keeps the side; refused names leave it as it was.
    await load(page, 'rag-time.mid', rag);
    same(await page.$eval('#side-name', (e) => e.value), 'RAGTIME', 'the new file\'s name');
    for (const bad of ['march', 'TOO LONG', 'A-B', '', 'N\u00c4ME']) {
      await page.fill('#side-name', bad);
      await page.click('button#add-to-side');
      same((await names()).join(' '), 'WALTZ MARCH', 'refused: "' + bad + '"');
      check((await text(page, '#side-note')) !== '', 'a note on "' + bad + '"');
    }
    await page.fill('#side-name', 'RAG');
    await page.click('button#add-to-side');
    same(await text(page, '#side-note'), '', 'the note gone');
    await compareSide(['WALTZ', 'MARCH', 'RAG'], 'three');
    await page.setViewportSize({ width: 390, height: 800 });
    const wide = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    check(wide <= 0, 'with a side, at 390 px the page is ' + wide + ' px wider than the window');
    await page.setViewportSize({ width: 1280, height: 800 });

    // Moved up, renamed (a taken name refused), played, taken off.
    await page.click('#side li:nth-child(3) button.up');
    await compareSide(['WALTZ', 'RAG', 'MARCH'], 'RAG moved up');
    await page.fill('#side li:nth-child(1) input', 'RAG');
    await page.press('#side li:nth-child(1) input', 'Enter');
    same((await names()).join(' '), 'WALTZ RAG MARCH', 'a rename to a taken name refused');
    tunes.VALSE = tunes.WALTZ;
    await page.fill('#side li:nth-child(1) input', 'Valse');
    await page.press('#side li:nth-child(1) input', 'Enter');
    await page.click('#side li:nth-child(1) button.down');
    const want = await compareSide(['RAG', 'VALSE', 'MARCH'], 'renamed and moved down');

    const length = /(\d+:\d\d) of tape: /.exec(want.err)[1];
    same((await timeOf(page, 'side-time')).text, '0:00 / ' + length, 'the side\'s clock');
    await page.click('button#play-side');
    await page.waitForTimeout(300);
    await checkPlayed(page, 'side', want.wav, 'the side');
    // From the third program's time.
    const third = await page.$eval('#side li:nth-child(3) .at', (e) => Number(e.dataset.seconds));
    check(third > 10, 'MARCH starts at ' + third);
    await page.click('#side li:nth-child(3) .at');
    await page.waitForTimeout(300);
    const t = await timeOf(page, 'side-time');
    check(t.elapsed >= third && t.elapsed < third + 3, 'played from ' + third + ': at ' + t.elapsed);
    // The tape's player takes over, and a change to the side stops it.
    await page.click('button#play-tape');
    same(await page.evaluate(() => document.body.dataset.player), 'tape', 'Play tape stops the side');
    check(await page.$eval('#stop-side', (e) => e.disabled), 'the side stopped');
    await page.click('button#play-side');
    await page.click('#side li:nth-child(1) button.remove');
    same(await page.evaluate(() => document.body.dataset.playing), 'no', 'a change to the side stops it');
    await compareSide(['VALSE', 'MARCH'], 'RAG taken off');

    // The tune's own files are the chain's still, the side aside.
    await compare(page, 'rag-time.mid', rag, {}, 'rag-time.mid with a side');
    await page.click('button#clear-side');
    same((await names()).length, 0, 'cleared');
    same((await page.$$('#side-section a[download]')).length, 0, 'no side.wav when cleared');
    check(await page.$eval('#play-side', (e) => e.disabled), 'nothing to play when cleared');
  },

  // Damage: prep's warnings and the files it writes; not MIDI, empty: its
  // error and nothing offered.
  async damaged(b) {
    const { page } = b;
    const good = twinkle();
    const cut = good.slice(0, Math.floor(good.length * 0.7));
    const noEnd = song(5, { channels: 2, notes: 40 });
    const broken = Buffer.from(noEnd.toString('latin1').replace('\xff\x2f\x00', '\xff\x01\x00'), 'latin1');
    const cases = [
      ['cut.mid', cut], ['noend.mid', broken], ['early.mid', good.slice(0, 60)],
      ['notes.txt', Buffer.from('These are not the notes you are looking for.\n')],
      ['empty.mid', Buffer.alloc(0)], ['header.mid', good.slice(0, 14)],
    ];
    for (const [name, bytes] of cases) {
      await load(page, name, bytes);
      const c = await compare(page, name, bytes, {}, name);
      if (name === 'cut.mid')
        check(c.prep.status === 0 && /damaged file/.test(c.prep.err), 'cut.mid: prep warns and writes');
      if (name === 'notes.txt') check(c.prep.status === 1, 'notes.txt: prep refuses it');
      if (name === 'early.mid')
        check(c.prep.status === 1 && /damaged/.test(c.list.err), 'early.mid: damaged, and refused');
    }
  },

  // The page against the native chain on the bench's large file (make
  // bench).
  async speed(b, file) {
    const { page } = b;
    const bytes = fs.readFileSync(file);
    const name = path.basename(file);
    const runs = 5;
    const page_ms = { prep: [], convert: [], render: [] };
    for (let i = 0; i < runs; i++) {
      await load(page, name, bytes);
      const t = await page.evaluate(() => window.midibasTimes);
      page_ms.prep.push(t.load + t.prep);
      page_ms.convert.push(t.convert);
      page_ms.render.push(t.render);
    }
    const native = { prep: [], convert: [], render: [] };
    const dir = tempDir();
    fs.writeFileSync(path.join(dir, name), bytes);
    const prepared = name.replace(/\.[^.]*$/, '') + '.tvc.mid';
    const time = (program, args, input) => {
      const t0 = process.hrtime.bigint();
      const r = run(dir, program, args, input);
      const ms = Number(process.hrtime.bigint() - t0) / 1e6;
      if (r.status !== 0) throw new Error(program + ' failed: ' + r.err);
      return ms;
    };
    for (let i = 0; i < runs; i++) {
      native.prep.push(time('midibas-prep', ['-q', name]));
      native.convert.push(time('midibas', [prepared], '\n'));
      native.render.push(time('midibas-play', ['-q']));
    }
    fs.rmSync(dir, { recursive: true, force: true });
    const median = (a) => a.slice().sort((x, y) => x - y)[a.length >> 1];
    console.log('The page against the native chain on ' + name + ' (' + bytes.length +
      ' bytes), median of ' + runs + ' runs each\n');
    console.log('| step    | page ms  | native ms | page / native |');
    console.log('|---------|----------|-----------|---------------|');
    for (const step of ['prep', 'convert', 'render']) {
      const p = median(page_ms[step]), n = median(native[step]);
      console.log('| ' + step.padEnd(7) + ' | ' + p.toFixed(1).padStart(8) + ' | ' + n.toFixed(1).padStart(9) +
        ' | ' + (p / n).toFixed(2).padStart(12) + 'x |');
    }
    const t = await page.evaluate(() => window.midibasTimes);
    await compare(page, name, bytes, {}, name);
    console.log('\nA whole update in the page (the chain run, the table, roll, summary and ' +
      'downloads made): ' + t.total.toFixed(0) + ' ms');
  },
};

(async () => {
  const [group, ...rest] = process.argv.slice(2);
  if (!groups[group]) {
    console.log('usage: page-test.js ' + Object.keys(groups).join('|'));
    process.exit(2);
  }
  const b = await browser();
  try {
    await groups[group](b, ...rest);
  } catch (e) {
    check(false, 'stopped: ' + (e.stack || e));
  } finally {
    await b.close();
  }
  console.log(failures === 0 ? group + ': all checks passed' : group + ': ' + failures + ' checks failed');
  process.exit(failures === 0 ? 0 : 1);
})();
