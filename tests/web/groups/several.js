// Several channels as one line: a second click with Ctrl (Cmd on a Mac)
// on a row adds its channel to the line or takes it out, by mouse and by
// keyboard, the channel control showing the list; each state judged
// against midibas-prep --channel with the same list. And a line too dense
// for the target: the roll counts the notes thinned as the summary does.
'use strict';
const { check, same } = require('../checks');
const { smf } = require('../midi');
const { compare } = require('../chain');

// The tune moves from channel 4 (a guitar) to channel 8 (a saxophone),
// which doubles it at the end; a bass on channel 2, drums on 10.
function handedOver() {
  const tracks = [[{ tick: 0, data: [0xff, 0x51, 3, 0x07, 0xa1, 0x20] }]];
  const part = (ch, program, notes) => {
    const events = [{ tick: 0, data: [0xc0 | (ch - 1), program] }];
    for (const [tick, len, key] of notes) {
      events.push({ tick: tick, data: [0x90 | (ch - 1), key, 100] });
      events.push({ tick: tick + len, data: [0x80 | (ch - 1), key, 64] });
    }
    tracks.push(events);
  };
  const verse = [64, 62, 60, 62, 64, 64, 64, 62, 62, 62, 64, 67, 67];
  const chorus = [69, 71, 72, 71, 69, 67, 65, 64, 72, 70, 68, 66];
  part(4, 24, verse.map((k, i) => [96 * i, 90, k]).concat([[96 * 20, 90, 72], [96 * 21, 90, 70]]));
  part(8, 65, chorus.map((k, i) => [96 * (13 + i), 80, k]));
  part(2, 33, Array.from({ length: 13 }, (_, i) => [192 * i, 180, 40 + (i % 5)]));
  part(10, 0, Array.from({ length: 25 }, (_, i) => [96 * i, 10, 38]));
  return smf(1, 96, tracks, false);
}

// Quarter notes with runs, a tremolo and a trill of 32nd notes between
// them: at 20 ms a unit the target cannot keep up.
function tooFast() {
  const events = [{ tick: 0, data: [0xc0, 73] }];
  let at = 0;
  const note = (len, key) => {
    events.push({ tick: at, data: [0x90, key, 100] });
    events.push({ tick: at + len, data: [0x80, key, 0] });
  };
  for (const k of [60, 62, 64, 65]) { note(90, k); at += 96; }
  for (let i = 0; i < 24; i++) { note(12, 60 + (i < 12 ? i : 24 - i)); at += 12; }
  note(190, 72); at += 192;
  for (let i = 0; i < 16; i++) { note(10, 67); at += 12; }
  for (let i = 0; i < 16; i++) { note(12, 69 + (i % 2) * 2); at += 12; }
  for (const k of [72, 71, 69, 67]) { note(90, k); at += 96; }
  return smf(0, 96, [events], true);
}

const row = (ch) => 'table#channels tbody tr[data-channel="' + ch + '"]';

// The rows marked as taken and the channel control's value and words.
async function shows(t, channels, what) {
  const taken = await t.evalAll('table#channels tbody tr', (trs) =>
    trs.filter((r) => r.classList.contains('chosen') && r.getAttribute('aria-selected') === 'true')
      .map((r) => r.dataset.channel).join(','));
  same(taken, channels, what + ': the rows taken');
  same(await t.value('#channel'), channels, what + ': the channel control');
  const words = await t.eval('#channel', (e) => e.options[e.selectedIndex].textContent);
  if (channels.includes(',')) same(words, channels + ' (as one line)', what + ': the list in the control');
}

module.exports = async function several(t) {
  const song = handedOver();
  check(await t.load('handed.mid', song) === 'ready', 'handed.mid loads');
  // A click takes one channel; Ctrl-click another adds it.
  await t.click(row(4));
  await t.settled();
  await shows(t, '4', 'a click on 4');
  await t.clickHolding('Control', row(8));
  await t.settled();
  await shows(t, '4,8', 'Ctrl-click on 8');
  const c = await compare(t, 'handed.mid', song, { channel: '4,8' }, 'channels 4,8');
  check(/: channels 4,8 \(Acoustic Guitar \(nylon\), Alto Sax\): /.test(c.prep.err), 'prep names both: ' + c.prep.err);
  check(/channels 4,8/.test(await t.eval('#roll', (e) => e.getAttribute('aria-label'))), 'the roll names both');
  // Cmd (Meta) does the same, and puts the list in order.
  await t.clickHolding('Meta', row(2));
  await t.settled();
  await shows(t, '2,4,8', 'Cmd-click on 2');
  await compare(t, 'handed.mid', song, { channel: '2,4,8' }, 'channels 2,4,8');
  // A second Ctrl-click takes a channel out again.
  await t.clickHolding('Control', row(4));
  await t.settled();
  await shows(t, '2,8', 'Ctrl-click on 4 again');
  await compare(t, 'handed.mid', song, { channel: '2,8' }, 'channels 2,8');
  // By keyboard: Ctrl+Enter on a row does what Ctrl-click does.
  await t.focus(row(8));
  await t.press('Control+Enter');
  await t.settled();
  await shows(t, '2', 'Ctrl+Enter on 8');
  // The last channel of the line stays.
  await t.clickHolding('Control', row(2));
  await t.settled();
  await shows(t, '2', 'Ctrl-click on the only channel');
  await compare(t, 'handed.mid', song, { channel: '2' }, 'channel 2 alone');
  // The control takes the list back: chosen as one line, then a plain
  // click on a row takes that channel alone.
  await t.clickHolding('Control', row(4));
  await t.settled();
  await t.select('#channel', '4');
  await t.settled();
  await shows(t, '4', 'channel 4 chosen in the control');
  await t.clickHolding('Control', row(8));
  await t.settled();
  await t.click(row(8));
  await t.settled();
  await shows(t, '8', 'a plain click on 8');
  await compare(t, 'handed.mid', song, { channel: '8' }, 'channel 8 alone');

  // Thinned to keep time: the roll counts what the summary counts.
  const fast = tooFast();
  check(await t.load('fast.mid', fast) === 'ready', 'fast.mid loads');
  const f = await compare(t, 'fast.mid', fast, {}, 'fast.mid');
  const m = /, (\d+) thinned, /.exec(f.prep.err);
  if (check(m !== null, 'prep thins fast.mid: ' + f.prep.err))
    same(await t.data('#roll', 'thinned'), m[1], 'the roll\'s notes thinned');
  check(/thinned to keep time/.test(await t.text('#legend')), 'the legend names the notes thinned');
  // On a unit of 10 ms the target keeps up: nothing thinned.
  await t.fill('#unit', '10');
  await t.settled();
  const slow = await compare(t, 'fast.mid', fast, { unit: '10' }, 'fast.mid at 10 ms');
  check(!/thinned/.test(slow.prep.err), 'at 10 ms nothing is thinned: ' + slow.prep.err);
  same(await t.data('#roll', 'thinned'), '0', 'the roll at 10 ms');
};
