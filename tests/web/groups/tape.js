// The tape sound's player: beside its download, what to do on the machine
// beside it, the command line's tape sound at full scale, its clock
// against the tape's length, and one player at a time.
'use strict';
const { check, same } = require('../checks');
const { chain, twinkle } = require('../chain');
const { sleep } = require('../browser');
const { clockOf, clock, player, checkPlayed } = require('../tapes');

const NO_SOUND = 'No sound: the browser did not start its audio output. The clock shows where the tape is.';

module.exports = async function tape(t) {
  await t.load('twinkle.mid', twinkle());
  const c = chain('twinkle.mid', twinkle(), {});
  const wav = c.files['tvcsound-tape.wav'];
  check(await t.eval('a[download="tvcsound-tape.wav"]',
    (a) => a.parentNode.contains(document.querySelector('button#play-tape'))),
  'Play tape beside the tape sound\'s download');
  const hint = await t.text('#tape-player');
  check(/LOAD/.test(hint) && /Enter/.test(hint) && /full/.test(hint) && /RUN/.test(hint),
    'what to do on the machine: ' + hint);
  const length = /, (\d+:\d\d) of tape -> /.exec(c.tape.err)[1];
  let now = await clock(t, 'tape-time');
  same(now.text, '0:00 / ' + length, 'the tape\'s clock before it plays');
  check(Math.abs(now.total - (wav.length - 44) / 2 / 44100) < 0.01, 'the total is the tape sound\'s: ' + now.total);

  await t.click('button#play-tape');
  await sleep(600);
  await checkPlayed(t, 'tape', wav, 'the tape');
  // Where the browser starts no audio (headless Firefox), the page says so.
  const audio = await t.evaluate(() => window.midibasAudio.state);
  same(await t.text('#tape-note'), audio === 'running' ? '' : NO_SOUND, 'the note with the audio ' + audio);
  const first = (await clock(t, 'tape-time')).elapsed;
  await sleep(1000);
  now = await clock(t, 'tape-time');
  check(now.elapsed > first && now.elapsed - first < 3, 'the clock runs: ' + first + ' then ' + now.elapsed);
  same(now.text, clockOf(now.elapsed) + ' / ' + length, 'the clock\'s text');
  check(await t.eval('#play-tape', (e) => e.disabled) && !(await t.eval('#stop-tape', (e) => e.disabled)),
    'while the tape plays: Play tape off, its Stop on');

  // The tune's Play stops the tape, and Play tape stops the tune.
  await t.click('button#play');
  same(await player(t), 'tune', 'Play takes over');
  check(await t.eval('#stop-tape', (e) => e.disabled), 'the tape stopped');
  same((await clock(t, 'tape-time')).text, '0:00 / ' + length, 'the tape\'s clock back at its start');
  await t.click('button#play-tape');
  same(await player(t), 'tape', 'Play tape takes over');
  check(await t.eval('#stop', (e) => e.disabled), 'the tune stopped');
  same(await t.data('body', 'playing'), 'yes', 'playing');
  await t.click('button#stop-tape');
  same(await t.data('body', 'playing') + (await player(t)), 'no', 'Stop stops it');
};
