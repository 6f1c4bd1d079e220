// Damage: prep's warnings and the files it writes; not MIDI, empty: its
// error and nothing offered.
'use strict';
const { check } = require('../checks');
const { song } = require('../midi');
const { compare, twinkle } = require('../chain');

module.exports = async function damaged(t) {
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
    await t.load(name, bytes);
    const c = await compare(t, name, bytes, {}, name);
    if (name === 'cut.mid')
      check(c.prep.status === 0 && /damaged file/.test(c.prep.err), 'cut.mid: prep warns and writes');
    if (name === 'notes.txt') check(c.prep.status === 1, 'notes.txt: prep refuses it');
    if (name === 'early.mid')
      check(c.prep.status === 1 && /damaged/.test(c.list.err), 'early.mid: damaged, and refused');
  }
};
