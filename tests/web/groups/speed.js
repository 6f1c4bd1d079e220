'use strict';
const fs = require('fs');
const path = require('path');
const { run, tempDir, compare } = require('../chain');

// The page against the native chain on the bench's large file: not a
// test, the measure make bench prints for each browser.
module.exports = async function speed(t, file) {
  const bytes = fs.readFileSync(file);
  const name = path.basename(file);
  const runs = 5;
  const page_ms = { prep: [], convert: [], render: [], total: [] };
  for (let i = 0; i < runs; i++) {
    await t.load(name, bytes);
    const ms = await t.evaluate(() => window.midibasTimes);
    page_ms.prep.push(ms.load + ms.prep);
    page_ms.convert.push(ms.convert);
    page_ms.render.push(ms.render);
    page_ms.total.push(ms.total);
  }
  const native = { prep: [], convert: [], render: [] };
  const dir = tempDir();
  fs.writeFileSync(path.join(dir, name), bytes);
  const prepared = name.replace(/\.[^.]*$/, '') + '.tvc.mid';
  const time = (program, args, input) => {
    const t0 = process.hrtime.bigint();
    const r = run(dir, program, args, input);
    const ms = Number(process.hrtime.bigint() - t0) / 1e6;
    if (r.status !== 0) throw new Error(program + ' failed: ' + r.err);
    return ms;
  };
  for (let i = 0; i < runs; i++) {
    native.prep.push(time('midibas-prep', ['-q', name]));
    native.convert.push(time('midibas', [prepared], '\n'));
    native.render.push(time('midibas-play', ['-q']));
  }
  fs.rmSync(dir, { recursive: true, force: true });
  const median = (a) => a.slice().sort((x, y) => x - y)[a.length >> 1];
  console.log('The page in ' + t.browser + ' against the native chain on ' + name + ' (' + bytes.length +
    ' bytes), median of ' + runs + ' runs each\n');
  console.log('| step    | page ms  | native ms | page / native |');
  console.log('|---------|----------|-----------|---------------|');
  for (const step of ['prep', 'convert', 'render']) {
    const p = median(page_ms[step]), n = median(native[step]);
    console.log('| ' + step.padEnd(7) + ' | ' + p.toFixed(1).padStart(8) + ' | ' + n.toFixed(1).padStart(9) +
      ' | ' + (p / n).toFixed(2).padStart(12) + 'x |');
  }
  console.log('\nA whole update in the page (the chain run, the table, roll, summary and ' +
    'downloads made), median: ' + median(page_ms.total).toFixed(0) + ' ms');
  await compare(t, name, bytes, {}, name);
};
