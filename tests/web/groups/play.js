// Play: the cursor moves through the line for as long as the sound lasts.
// Where the browser starts its audio the context runs (Chromium's always
// does here); where it does not (headless Firefox has no sound device),
// the page says so and the cursor still follows the tune's time. A
// browser made to refuse checks that way in both.
'use strict';
const { check, same } = require('../checks');
const { set, twinkle } = require('../chain');
const { sleep } = require('../browser');

const NO_SOUND = 'No sound: the browser did not start its audio output. The cursor shows where the tune is.';

// A second of Play: the cursor's moves, the context's state, the note.
async function second(t, what) {
  await t.click('button#play');
  same(await t.data('body', 'playing'), 'yes', what + ': playing');
  await sleep(600);
  const first = Number(await t.data('#roll', 'cursor'));
  await sleep(1000);
  const later = Number(await t.data('#roll', 'cursor'));
  check(later > first && later - first < 3, what + ': the cursor moves: ' + first + ' then ' + later);
  const heard = {
    audio: await t.evaluate(() => window.midibasAudio && window.midibasAudio.state),
    note: await t.text('#sound-note'),
  };
  await t.click('button#stop');
  same(await t.data('body', 'playing'), 'no', what + ': stopped');
  return heard;
}

// Play of a sound cut to its first second and a half ends by itself.
async function ends(t, what) {
  await set(t, { to: '1.5' });
  await t.click('button#play');
  same(await t.data('body', 'playing'), 'yes', what + ': a short sound playing');
  await t.waitFor(() => document.body.dataset.playing === 'no', 4000).catch(() => {});
  same(await t.data('body', 'playing'), 'no', what + ': over after a second and a half');
  await set(t, {});
}

module.exports = async function play(t) {
  await t.load('twinkle.mid', twinkle());
  const own = await second(t, 'the browser\'s audio');
  if (t.browser === 'chromium') same(own.audio, 'running', 'the audio context');
  if (own.audio === 'running') same(own.note, '', 'nothing said while the sound runs');
  else same(own.note, NO_SOUND, 'the audio context ' + own.audio + ': the page says so');
  await ends(t, 'the browser\'s audio');

  // A browser that keeps every audio context suspended.
  await t.evaluate(() => {
    const Context = window.AudioContext;
    window.AudioContext = class extends Context {
      constructor(options) {
        super(options);
        this.suspend();
      }
      resume() { return new Promise(() => {}); }
    };
  });
  const refused = await second(t, 'audio refused');
  check(refused.audio !== 'running', 'the refused context is ' + refused.audio);
  same(refused.note, NO_SOUND, 'audio refused: the page says so');
  await ends(t, 'audio refused');
};
