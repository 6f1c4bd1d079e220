// The web page in a real browser, judged by the command-line programs
// built in the same build folder: the page must show what they print and
// offer the files they write, byte for byte.
//   node page-test.js BROWSER GROUP [ARGS...]   (run.sh sets the environment)
// BROWSER: chromium or firefox. GROUP: a file of groups/, a function over
// the page's API (browser.js) run the same way in either browser; speed
// is make bench's, not a test.
'use strict';
const fs = require('fs');
const path = require('path');
const { check, failures } = require('./checks');
const { open, browsers } = require('./browser');

const groups = {};
for (const f of fs.readdirSync(path.join(__dirname, 'groups')).sort())
  if (f.endsWith('.js')) groups[f.slice(0, -3)] = require(path.join(__dirname, 'groups', f));

(async () => {
  const [browser, group, ...rest] = process.argv.slice(2);
  if (!browsers.includes(browser) || !groups[group]) {
    console.log('usage: page-test.js ' + browsers.join('|') + ' ' + Object.keys(groups).join('|') + ' [ARGS...]');
    process.exit(2);
  }
  let t = null;
  try {
    t = await open(browser);
    await groups[group](t, ...rest);
  } catch (e) {
    check(false, 'stopped: ' + (e.stack || e));
  } finally {
    if (t) await t.close().catch((e) => check(false, 'closing the browser: ' + e));
  }
  const what = browser + ' ' + group;
  console.log(failures() === 0 ? what + ': all checks passed' : what + ': ' + failures() + ' checks failed');
  process.exit(failures() === 0 ? 0 : 1);
})();
