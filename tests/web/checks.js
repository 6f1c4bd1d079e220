// The checks a group makes, counted: the run fails when any fails.
'use strict';

let failures = 0;

function check(ok, what) {
  if (!ok) {
    failures++;
    console.log('FAILED: ' + what);
  }
  return ok;
}

// Byte for byte, with the place where they part shown.
function same(actual, expected, what) {
  const a = Buffer.isBuffer(actual) ? actual : Buffer.from(String(actual));
  const e = Buffer.isBuffer(expected) ? expected : Buffer.from(String(expected));
  if (a.equals(e)) return true;
  let at = 0;
  while (at < a.length && at < e.length && a[at] === e[at]) at++;
  const show = (b) => JSON.stringify(b.slice(Math.max(0, at - 40), at + 40).toString('latin1'));
  return check(false, what + ': differs at byte ' + at + ' of ' + a.length + ' (expected ' +
    e.length + ')\n  page: ' + show(a) + '\n  cli:  ' + show(e));
}

module.exports = { check, same, failures: () => failures };
