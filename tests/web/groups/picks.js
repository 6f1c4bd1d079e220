// What auto takes, on many files: each MIDI file named in the file that
// MIDIBAS_WEB_LIST names (a path a line), loaded as it is, and the
// channels table with its marks, the summary, the roll's counts and the
// prepared file judged by midibas-prep. Not one of make test's groups:
// tools/agree.sh runs it on make eval's real files.
'use strict';
const fs = require('fs');
const path = require('path');
const { check, same } = require('../checks');
const { run, tempDir, compareTable } = require('../chain');

const lf = (s) => s.replace(/\r\n/g, '\n').replace(/\n$/, '');

// What midibas-prep lists, says and writes for the file, as the page runs it.
function prep(name, bytes) {
  const dir = tempDir();
  try {
    fs.writeFileSync(path.join(dir, name), bytes);
    const prepared = name.replace(/\.[^.]*$/, '') + '.tvc.mid';
    const c = {
      list: run(dir, 'midibas-prep', ['--list', '--transpose', 'auto', name]),
      prep: run(dir, 'midibas-prep', ['--transpose', 'auto', name]),
      prepared: prepared,
    };
    const file = path.join(dir, prepared);
    c.file = fs.existsSync(file) ? fs.readFileSync(file) : null;
    return c;
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

async function one(t, file) {
  const name = path.basename(file), bytes = fs.readFileSync(file);
  const c = prep(name, bytes);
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
  let offered = false;
  for (const li of await t.page.$$('#downloads li')) {
    const [dl, size] = await li.evaluate((e) => [e.querySelector('a').getAttribute('download'),
      Number(e.querySelector('.size').textContent.replace(/[^0-9]/g, ''))]);
    if (dl !== c.prepared) continue;
    offered = true;
    const got = await t.download(await li.$('a'), dl, size);
    if (check(got !== null, file + ': the prepared file arrives') && check(c.file !== null, file + ': prep wrote it'))
      same(got, c.file, file + ': the prepared file');
  }
  check(offered, file + ': the page offers ' + c.prepared);
}

module.exports = async function picks(t) {
  const listed = process.env.MIDIBAS_WEB_LIST;
  if (!check(Boolean(listed), 'MIDIBAS_WEB_LIST names the list of files')) return;
  const files = fs.readFileSync(listed, 'latin1').split('\n').filter(Boolean);
  check(files.length > 0, 'files in ' + listed);
  for (const file of files) await one(t, file);
  console.log(t.browser + ': ' + files.length + ' files');
};
