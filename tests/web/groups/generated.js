// Generated files of every kind under many settings, and a large one.
'use strict';
const { check } = require('../checks');
const { random, song } = require('../midi');
const { set, compare } = require('../chain');

// A large file, a sound of 219 MB: loaded again and again in a fresh
// browser, each time its sound made anew, the last one's files still
// come whole.
async function again(t) {
  const big = large();
  await t.load('large.mid', big);
  const s = { unit: '6', speed: '100' };
  await set(t, s);
  for (let i = 0; i < 5; i++) await t.load('large.mid', big);
  await compare(t, 'large.mid', big, s, 'large.mid loaded five times more');
}

const large = () => song(7, { channels: 16, notes: 14000, tempoChanges: 40, division: 383 });

module.exports = async function generated(t) {
  await again(t);
  const r = random(Number(process.env.MIDIBAS_WEB_SEED || 2026));
  const count = Number(process.env.MIDIBAS_WEB_CASES || 14);
  for (let i = 0; i < count; i++) {
    const opts = {
      channels: r.int(1, 5), notes: r.int(5, 300), smpte: i % 7 === 3,
      format: i % 5 === 1 ? 0 : i % 5 === 2 ? 2 : 1, rmid: i % 9 === 4,
    };
    const bytes = song(100 + i, opts);
    const name = 'gen' + i + '.mid';
    await t.load(name, bytes);
    const s = {
      transpose: r.pick(['auto', 'auto', '0', '-12', '5', '-40']),
      fold: r() < 0.8,
      unit: r.pick(['20', '20', '17.5', '33.3', '1', '7.25']),
      speed: r.pick(['100', '100', '137.5', '73', '250', '12.5']),
    };
    if (r() < 0.3) s.from = String(r.int(0, 8));
    if (r() < 0.3) s.to = r.pick(['0:20', '1:05.5', '45']);
    await set(t, s);
    await compare(t, name, bytes, s, name + ' ' + JSON.stringify(s));
  }
  const big = large();
  check(big.length > 1500000, 'the large file is ' + big.length + ' bytes');
  // (Units short enough to keep its sound under the 500 MB a browser
  // hands over in one download.)
  await t.load('large.mid', big);
  const fast = { unit: '6', speed: '190' };
  await set(t, fast);
  await compare(t, 'large.mid', big, fast, 'large.mid');
  const five = { channel: '5', speed: '317', unit: '9.5', transpose: '-7' };
  await set(t, five);
  await compare(t, 'large.mid', big, five, 'large.mid, channel 5');
};
