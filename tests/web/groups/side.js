// A side of tunes in the page: three tunes from two files added under
// their names on the tape (names refused: taken, too long, other
// characters), kept when another file is loaded, moved, renamed, taken
// off, played, cleared. At each step side.wav and the side's lines are
// what midibas-tape --side writes and prints for the chain's listings in
// that order, each in a file named after its name on the tape.
'use strict';
const fs = require('fs');
const path = require('path');
const { check, same } = require('../checks');
const { chain, run, tempDir, set, compare, twinkle, lf } = require('../chain');
const { song } = require('../midi');
const { sleep } = require('../browser');
const { clock, player, checkPlayed } = require('../tapes');

module.exports = async function side(t) {
  const names = () => t.evalAll('#side li', (l) => l.map((li) => li.dataset.name));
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
      check(r.status === 0, 'midibas-tape --side: ' + r.err);
      return { err: r.err, wav: fs.readFileSync(path.join(dir, 'side.wav')) };
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  };
  const compareSide = async (order, what) => {
    const want = cli(order);
    same((await names()).join(' '), order.join(' '), what + ': the list');
    same(await t.text('#side-summary'), lf(want.err), what + ': the side\'s lines');
    const index = /of tape: (.*)\r\n$/.exec(want.err)[1].split(', ').map((e) => e.split(' ')[0]);
    same((await t.evalAll('#side li .at', (l) => l.map((e) => e.textContent))).join(' '), index.join(' '),
      what + ': where each starts');
    same(await t.count('#side-section a[download]'), 1, what + ': one download');
    const size = Number((await t.text('#side-downloads .size')).replace(/[^0-9]/g, ''));
    const got = await t.download(await t.page.$('#side-section a[download="side.wav"]'), 'side.wav', size);
    if (check(got !== null, what + ': side.wav arrives')) same(got, want.wav, what + ': side.wav');
    return want;
  };

  await t.load('twinkle.mid', twinkle());
  same(await t.value('#side-name'), 'TWINKLE', 'the name the file gives');
  check(await t.eval('#clear-side', (e) => e.disabled), 'nothing to clear');
  same(await t.count('#side-section a[download]'), 0, 'no side to download');
  await t.type('#side-name', 'waltz');
  await t.click('button#add-to-side');
  same((await names()).join(' '), 'WALTZ', 'lower case raised');
  same(await t.value('#side-name'), 'WALTZ2', 'the next name offered is free');
  await set(t, { channel: '2' });
  await t.type('#side-name', 'MARCH');
  await t.press('Enter');  // in the name's field, as in a form
  await compareSide(['WALTZ', 'MARCH'], 'two');

  // Another file keeps the side; a refused name leaves it as it was.
  await t.load('rag-time.mid', rag);
  same(await t.value('#side-name'), 'RAGTIME', 'the new file\'s name');
  for (const bad of ['march', 'TOO LONG', 'A-B', '', 'N\u00c4ME']) {
    await t.fill('#side-name', bad);
    await t.click('button#add-to-side');
    same((await names()).join(' '), 'WALTZ MARCH', 'refused: "' + bad + '"');
    check((await t.text('#side-name-note')) !== '', 'a note on "' + bad + '"');
  }
  await t.fill('#side-name', 'RAG');
  await t.click('button#add-to-side');
  same(await t.text('#side-name-note'), '', 'the note gone');
  await compareSide(['WALTZ', 'MARCH', 'RAG'], 'three');

  // Moved up, renamed (a taken name refused), moved down.
  await t.click('#side li:nth-child(3) button.up');
  await compareSide(['WALTZ', 'RAG', 'MARCH'], 'RAG moved up');
  await t.type('#side li:nth-child(1) input', 'RAG');
  await t.press('Enter');
  same((await names()).join(' '), 'WALTZ RAG MARCH', 'a rename to a taken name refused');
  same(await t.value('#side li:nth-child(1) input'), 'WALTZ', 'the refused name put back');
  tunes.VALSE = tunes.WALTZ;
  await t.type('#side li:nth-child(1) input', 'Valse');
  await t.press('Enter');
  await t.click('#side li:nth-child(1) button.down');
  const want = await compareSide(['RAG', 'VALSE', 'MARCH'], 'renamed and moved down');

  // Played like the tape: from its start, and from a program's time.
  const length = /(\d+:\d\d) of tape: /.exec(want.err)[1];
  same((await clock(t, 'side-time')).text, '0:00 / ' + length, 'the side\'s clock');
  await t.click('button#play-side');
  await sleep(600);
  await checkPlayed(t, 'side', want.wav, 'the side');
  const third = await t.eval('#side li:nth-child(3) .at', (e) => Number(e.dataset.seconds));
  check(third > 10, 'MARCH starts at ' + third);
  await t.click('#side li:nth-child(3) .at');
  await sleep(600);
  const now = await clock(t, 'side-time');
  check(now.elapsed >= third && now.elapsed < third + 3, 'played from ' + third + ': at ' + now.elapsed);
  // The tape's player takes over; a change to the side stops the side.
  await t.click('button#play-tape');
  same(await player(t), 'tape', 'Play tape stops the side');
  check(await t.eval('#stop-side', (e) => e.disabled), 'the side stopped');
  await t.click('button#play-side');
  await t.click('#side li:nth-child(1) button.remove');
  same(await t.data('body', 'playing'), 'no', 'a change to the side stops it');
  await compareSide(['VALSE', 'MARCH'], 'RAG taken off');

  // The tune's own files are the chain's still, the side aside.
  await compare(t, 'rag-time.mid', rag, {}, 'rag-time.mid with a side');
  await t.click('button#clear-side');
  same((await names()).length, 0, 'cleared');
  same(await t.count('#side-section a[download]'), 0, 'no side.wav when cleared');
  check(await t.eval('#play-side', (e) => e.disabled), 'nothing to play when cleared');
};
