// What auto takes, on many files: each MIDI file named in the file that
// MIDIBAS_WEB_LIST names (a path a line), loaded as it is, and the
// channels table with its marks, the summary, the roll's counts and the
// prepared file judged by midibas-prep. Not one of make test's groups:
// tools/agree.sh runs it on make eval's real files.
'use strict';
const fs = require('fs');
const path = require('path');
const { check, same } = require('../checks');
const { prepOnly, compareTable, lf } = require('../chain');

async function one(t, file) {
  const name = path.basename(file), bytes = fs.readFileSync(file);
  const c = prepOnly(name, bytes, {});
  const state = await t.load(name, bytes);
  // The page's summary goes on with the tape's lines.
  const summary = await t.text('#summary');
  check(summary.startsWith(lf(c.prep.err)), file + ': the summary begins with prep\'s lines\n  page: ' +
    JSON.stringify(summary.slice(0, 200)) + '\n  cli:  ' + JSON.stringify(lf(c.prep.err).slice(0, 200)));
  if (c.prep.status !== 0) {
    check(state === 'error', file + ': state error when prep refuses, not ' + state);
    return;
  }
  check(state === 'ready', file + ': state ready, not ' + state);
  await compareTable(t, c, file);
  const m = /: (\d+) notes in the line, (\d+) left out under higher ones/.exec(c.prep.err);
  const roll = await t.eval('#roll', (e) => [e.dataset.kept, e.dataset.leftOut]);
  same(roll.join(' '), m ? m[1] + ' ' + m[2] : '?', file + ': the roll\'s counts');
  const offer = (await t.offered()).find((o) => o.name === c.prepared);
  if (!check(offer !== undefined, file + ': the page offers ' + c.prepared)) return;
  const got = await t.download(offer.link, offer.name, offer.size);
  const want = c.files[c.prepared];
  if (check(got !== null, file + ': the prepared file arrives') && check(want !== undefined, file + ': prep wrote it'))
    same(got, want, file + ': the prepared file');
}

module.exports = async function picks(t) {
  const listed = process.env.MIDIBAS_WEB_LIST;
  if (!check(Boolean(listed), 'MIDIBAS_WEB_LIST names the list of files')) return;
  const files = fs.readFileSync(listed, 'latin1').split('\n').filter(Boolean);
  check(files.length > 0, 'files in ' + listed);
  for (const file of files) await one(t, file);
  console.log(t.browser + ': ' + files.length + ' files');
};
