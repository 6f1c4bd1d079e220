// The page by hand: a file dropped anywhere on it loads as a chosen one
// does; the channel rows and the settings by the keyboard alone, the
// keyboard staying on the row it took.
'use strict';
const { check, same } = require('../checks');
const { song } = require('../midi');
const { compare, twinkle } = require('../chain');

module.exports = async function input(t) {
  // Dropped on the roll: shown while dragged, loaded, judged.
  const sixteen = song(16, { channels: 16, notes: 60 });
  check(await t.drop('#roll', 'sixteen.mid', sixteen) === 'ready', 'a file dropped on the roll loads');
  check(await t.evaluate(() => window.midibasDragging), 'the page shows a file dragged over it');
  check(!await t.evaluate(() => document.body.classList.contains('dragging')), 'and no longer once dropped');
  same(await t.text('#loaded'), 'sixteen.mid (' + sixteen.length.toLocaleString('en') + ' bytes)', 'the dropped file named');
  await compare(t, 'sixteen.mid', sixteen, {}, 'sixteen.mid dropped');
  // Dropped on the file control, a second file replaces the first.
  check(await t.drop('#file', 'twinkle.mid', twinkle()) === 'ready', 'a file dropped on the file control loads');
  await compare(t, 'twinkle.mid', twinkle(), {}, 'twinkle.mid dropped');
  // Something dropped that is not a file leaves the page as it was.
  await t.evaluate(() => {
    const text = new DataTransfer();
    text.setData('text/plain', 'a line of text');
    for (const kind of ['dragenter', 'dragover', 'drop'])
      document.getElementById('summary').dispatchEvent(new DragEvent(kind, { bubbles: true, cancelable: true, dataTransfer: text }));
  });
  same(await t.settled(), 'ready', 'text dropped: the page still ready');
  same(await t.text('#loaded'), 'twinkle.mid (' + twinkle().length.toLocaleString('en') + ' bytes)', 'text dropped: the file kept');

  // The keyboard: Tab from the last setting reaches the table's first row;
  // the arrows move along the rows; Space and Enter take one, and the
  // keyboard stays on it in the table made for it.
  await t.drop('#drop', 'sixteen.mid', sixteen);
  const channels = await t.evalAll('table#channels tbody tr', (rows) => rows.map((r) => r.dataset.channel));
  await t.focus('#to');
  await t.press('Tab');
  same(await t.focused(), 'tr ' + channels[0], 'Tab from the last setting');
  await t.press('ArrowDown');
  await t.press('ArrowDown');
  same(await t.focused(), 'tr ' + channels[2], 'two rows down');
  await t.press(' ');
  await t.settled();
  same(await t.value('#channel'), channels[2], 'Space on a row takes its channel');
  same(await t.focused(), 'tr ' + channels[2], 'the keyboard stays on the row taken');
  await t.press('ArrowUp');
  await t.press('Enter');
  await t.settled();
  same(await t.value('#channel'), channels[1], 'Enter on the row above takes its channel');
  same(await t.focused(), 'tr ' + channels[1], 'the keyboard stays on that row');
  // Settings typed, the channel kept.
  await t.type('#speed', '150');
  await t.type('#transpose', '-12');
  await t.settled();
  await compare(t, 'sixteen.mid', sixteen, { channel: channels[1], speed: '150', transpose: '-12' }, 'settings typed');
  // Shift+Tab back from the first row to the settings.
  await t.focus('table#channels tbody tr:first-child');
  await t.press('Shift+Tab');
  same(await t.focused(), 'to', 'Shift+Tab from the first row');
};
