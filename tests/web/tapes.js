// The page's players of the tape sound and of a side, judged by the
// command line's WAV files: what they play, sample for sample, and their
// clocks.
'use strict';
const { check, same } = require('./checks');

// A WAV's samples (16-bit mono after a 44-byte header) and its rate.
function wavSamples(bytes) {
  const n = (bytes.length - 44) >> 1;
  const out = new Int16Array(n);
  for (let i = 0; i < n; i++) out[i] = bytes.readInt16LE(44 + 2 * i);
  return { samples: out, rate: bytes.readUInt32LE(24) };
}

// m:ss of a time, rounded to the nearest second.
function clockOf(seconds) {
  const s = Math.round(seconds);
  return Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');
}

// A player's clock: its text and the times behind it.
const clock = (t, id) => t.eval('#' + id, (e) => ({
  text: e.textContent, elapsed: Number(e.dataset.elapsed), total: Number(e.dataset.total),
}));

const player = (t) => t.evaluate(() => document.body.dataset.player);

// What the page plays against the command line's WAV: every sample the
// page hands the browser's audio is the WAV's, scaled so that its peak is
// full scale (1.0); its rate and length the WAV's. Samples at 400 places
// spread over it and at every place of its peak are compared.
async function checkPlayed(t, kind, wav, what) {
  const w = wavSamples(wav);
  let peak = 0;
  for (const v of w.samples) peak = Math.max(peak, Math.abs(v));
  const at = [];
  for (let k = 0; k < 400; k++) at.push(Math.floor((k * 7919 * 104729) % w.samples.length));
  for (let i = 0; i < w.samples.length && at.length < 440; i++) if (Math.abs(w.samples[i]) === peak) at.push(i);
  const p = await t.evaluate((at) => {
    const p = window.midibasPlayed;
    if (!p) return null;
    const data = p.buffer.getChannelData(0);
    return { kind: p.kind, rate: p.rate, samples: p.samples, peak: p.peak, values: at.map((i) => data[i]),
      player: document.body.dataset.player, state: window.midibasAudio.state };
  }, at);
  if (!check(p, what + ': something plays')) return;
  same(p.kind + ' ' + p.player, kind + ' ' + kind, what + ': the player');
  if (t.browser === 'chromium') same(p.state, 'running', what + ': the audio context');
  same(p.rate + ' ' + p.samples, w.rate + ' ' + w.samples.length, what + ': rate and samples');
  check(p.peak === 1, what + ': at full scale, its peak ' + p.peak);
  const off = at.filter((i, k) => Math.abs(p.values[k] - w.samples[i] / peak) > 1e-6);
  check(off.length === 0, what + ': ' + off.length + ' samples not the WAV\'s at full scale, the first at ' + off[0]);
}

module.exports = { wavSamples, clockOf, clock, player, checkPlayed };
