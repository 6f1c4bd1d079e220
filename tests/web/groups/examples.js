// Real files: every MIDI file of examples/, and of the folder named by
// MIDIBAS_WEB_FILES when set, loaded as it is and then with each of its
// channels taken from the table: what the page says and offers judged by
// the chain.
'use strict';
const fs = require('fs');
const path = require('path');
const { check } = require('../checks');
const { compare } = require('../chain');

function files() {
  const folders = [process.env.MIDIBAS_EXAMPLES];
  if (process.env.MIDIBAS_WEB_FILES) folders.push(process.env.MIDIBAS_WEB_FILES);
  const found = [];
  for (const folder of folders)
    for (const f of fs.readdirSync(folder).sort())
      if (/\.(mid|midi|rmi|kar)$/i.test(f)) found.push(path.join(folder, f));
  return found;
}

module.exports = async function examples(t) {
  const list = files();
  check(list.length >= 3, 'files to load: ' + list.join(' '));
  for (const file of list) {
    const name = path.basename(file), bytes = fs.readFileSync(file);
    await t.load(name, bytes);
    await compare(t, name, bytes, {}, name);
    const channels = await t.evalAll('table#channels tbody tr', (rows) => rows.map((r) => r.dataset.channel));
    for (const channel of channels) {
      await t.select('#channel', channel);
      await t.settled();
      await compare(t, name, bytes, { channel: channel }, name + ', channel ' + channel);
    }
  }
};
