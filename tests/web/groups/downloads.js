// Channel, transpose, speed and the rest changed on twinkle: every file
// downloaded and compared.
'use strict';
const { set, compare, twinkle } = require('../chain');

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

module.exports = async function downloads(t) {
  for (const s of cases) {
    await t.load('twinkle.mid', twinkle());  // back to the automatic pick
    await set(t, s);
    await compare(t, 'twinkle.mid', twinkle(), s, 'twinkle ' + JSON.stringify(s));
  }
};
