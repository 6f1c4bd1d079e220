// The page's layout at a desktop's 1280x800 and a phone's 390x800: no
// part wider than the window or sticking out of its panel (the channels
// table scrolls in its own box instead), the panels in two columns on the
// desktop and one on the phone, the roll's drawing as wide as the roll and
// staying in view while the roll scrolls. Screenshots of both sizes are
// left in the tests' folder (BROWSER-layout-WIDTH.png).
'use strict';
const { check, same } = require('../checks');
const { song } = require('../midi');
const { sleep } = require('../browser');

// The boxes the checks need, measured in the page.
function measure() {
  const box = (e) => {
    const r = e.getBoundingClientRect();
    return { left: r.left, right: r.right, top: r.top, width: r.width };
  };
  const root = document.documentElement;
  // Elements sticking out of their panel, but for what scrolls in a box
  // of its own (the table's, the roll).
  const out = [];
  for (const section of document.querySelectorAll('main > section')) {
    const s = box(section);
    for (const e of section.querySelectorAll('*')) {
      if (e.closest('.scroll-x, #roll') && !e.matches('.scroll-x, #roll')) continue;
      const b = box(e);
      if (b.width > 0 && (b.left < s.left - 0.5 || b.right > s.right + 0.5))
        out.push(section.id + ' ' + (e.id || e.tagName.toLowerCase()) + ' ' + Math.round(b.left) + '..' + Math.round(b.right));
    }
  }
  const roll = document.getElementById('roll'), canvas = document.getElementById('roll-canvas');
  const scroller = document.querySelector('#choose .scroll-x');
  return {
    wider: root.scrollWidth - root.clientWidth,
    out: out,
    sections: Array.from(document.querySelectorAll('main > section'), (e) => Object.assign(box(e), { id: e.id })),
    header: box(document.querySelector('header')),
    main: box(document.querySelector('main')),
    footer: box(document.querySelector('footer')),
    roll: { left: box(roll).left + roll.clientLeft, width: roll.clientWidth },
    canvas: box(canvas),
    table: { scroll: scroller.scrollWidth, width: scroller.clientWidth },
  };
}

async function at(t, width, height) {
  await t.viewport(width, height);
  await sleep(200);
  const m = await t.evaluate(measure);
  const what = width + 'x' + height;
  check(m.wider <= 0, what + ': the page is ' + m.wider + ' px wider than the window');
  check(m.out.length === 0, what + ': out of their panel: ' + m.out.join(', '));
  same([m.header.left, m.footer.left].join(' '), [m.main.left, m.main.left].join(' '), what + ': header and footer in line with the panels');
  check(Math.abs(m.canvas.width - m.roll.width) <= 1 && Math.abs(m.canvas.left - m.roll.left) <= 1,
    what + ': the roll\'s drawing ' + JSON.stringify(m.canvas) + ' fills the roll ' + JSON.stringify(m.roll));
  await t.screenshot('layout-' + width);
  return m;
}

module.exports = async function layout(t) {
  const sixteen = song(16, { channels: 16, notes: 60 });
  check(await t.load('sixteen.mid', sixteen) === 'ready', 'sixteen loads');

  const wide = await at(t, 1280, 800);
  const [source, settings, ...rest] = wide.sections;
  check(source.top === settings.top && source.right < settings.left && Math.abs(source.width - settings.width) < 1,
    '1280: the file and the settings side by side: ' + JSON.stringify([source, settings]));
  check(rest.every((s) => s.left === source.left && s.right === settings.right), '1280: the other panels across both columns');
  check(wide.table.scroll <= wide.table.width, '1280: the channels table fits');

  const phone = await at(t, 390, 800);
  check(phone.sections.every((s) => s.left === phone.sections[0].left && s.width === phone.sections[0].width &&
    s.right <= 390), '390: the panels in one column: ' + JSON.stringify(phone.sections));
  check(phone.table.scroll > phone.table.width, '390: the channels table scrolls in its box (' +
    phone.table.scroll + ' in ' + phone.table.width + ')');

  // Zoomed in and scrolled, the roll's drawing stays over the roll.
  await t.viewport(1280, 800);
  for (let i = 0; i < 4; i++) await t.click('#zoom-in');
  await t.evaluate(() => { document.getElementById('roll').scrollLeft = 900; });
  await sleep(200);
  const scrolled = await t.evaluate(() => {
    const roll = document.getElementById('roll');
    return { scrollLeft: roll.scrollLeft, left: roll.getBoundingClientRect().left + roll.clientLeft,
      canvas: document.getElementById('roll-canvas').getBoundingClientRect().left };
  });
  check(scrolled.scrollLeft > 0, 'the zoomed roll scrolls: ' + scrolled.scrollLeft);
  check(Math.abs(scrolled.canvas - scrolled.left) <= 1, 'the drawing stays in view while the roll scrolls: ' + JSON.stringify(scrolled));
};
