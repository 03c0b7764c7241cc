// The cross-check's two sides: memora-study run one grade a session on a one-card collection,
// and ts-fsrs given the same grades and times. See scripts/cross-check-ts-fsrs.
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { fsrs, createEmptyCard, State } = require('ts-fsrs');

const [binary, work] = process.argv.slice(2);
const MINUTE = 60000;
const DAY = 86400000;
const histories = 40;
const reviewsEach = 24;

// A small seeded generator, so that every run checks the same histories.
let seed = 20260301;
function random() {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
}
function pick(weights) {
  let r = random() * weights.reduce((a, b) => a + b, 0);
  for (let i = 0; i < weights.length; ++i) {
    if ((r -= weights[i]) < 0) return i;
  }
  return weights.length - 1;
}

const scheduler = fsrs({
  request_retention: 0.9,
  maximum_interval: 36500,
  enable_fuzz: false,
  enable_short_term: true,
  learning_steps: ['1m', '10m'],
  relearning_steps: ['10m'],
});

function run(dir, args, keys) {
  return execFileSync(binary, args, { cwd: dir, input: keys, env: { ...process.env, TZ: 'UTC', LANG: 'C' } });
}

let compared = 0;
const unexplained = [];
let explained = 0;
for (let h = 0; h < histories; ++h) {
  const dir = path.join(work, `card${h}`);
  fs.mkdirSync(dir);
  fs.writeFileSync(path.join(dir, 'index.dat'), 'CHECK\r\nscreen height: 24\r\n#0001 deck.dat\r\n');
  fs.writeFileSync(path.join(dir, 'deck.dat'), `Q#0001#\r\nquestion ${h}\r\nA#\r\nanswer\r\n`);
  let time = Date.UTC(2026, 2, 1, 9, 0, 0) + h * 7 * MINUTE;
  let card = createEmptyCard(new Date(time));
  for (let r = 0; r < reviewsEach; ++r) {
    const grade = 1 + pick([2, 1, 6, 1]);
    const iso = new Date(time).toISOString().replace('.000Z', 'Z');
    run(dir, ['--device', 'check', '--now', iso, '--day-start', '0', '--no-fuzz',
              '--learning-steps', '1m 10m', '--relearning-steps', '10m', '--retention', '0.9',
              '--maximum-interval', '36500'],
        ` ${grade}q`);
    const lines = fs.readFileSync(path.join(dir, 'memora-study.check.log'), 'utf8')
      .split('\n').filter((line) => line && line[0] !== '#');
    if (lines.length !== r + 1) {
      unexplained.push(`card ${h} review ${r}: the card was not shown at ${iso}`);
      break;
    }
    const f = lines[r].split('\t');
    const ours = { d: Number(f[5]), s: Number(f[6]), due: Number(f[8]) };
    const before = card.state;
    const theirs = scheduler.next(card, new Date(time), grade).card;
    card = theirs;
    ++compared;
    const close = (a, b) => Math.abs(a - b) <= 2e-6 + 1e-6 * Math.abs(b);
    const where = `card ${h} review ${r} (grade ${grade} at ${iso}, state before ${State[before]})`;
    if (!close(ours.d, theirs.difficulty) || !close(ours.s, theirs.stability)) {
      unexplained.push(`${where}: D ${ours.d} S ${ours.s}, ts-fsrs D ${theirs.difficulty} S ${theirs.stability}`);
    }
    if (ours.due !== theirs.due.getTime()) {
      // memora-study keeps Good < Easy also in relearning, where ts-fsrs lets them meet.
      const relearningEasy = before === State.Relearning && grade === 4 &&
        ours.due === theirs.due.getTime() + DAY;
      // At the maximum interval ts-fsrs gives Good (or Easy) a day more than the maximum to keep
      // it after Hard; memora-study stays at the maximum.
      const capped = ours.due === time + 36500 * DAY && theirs.due.getTime() > ours.due;
      const text = `${where}: due ${new Date(ours.due).toISOString()}, ts-fsrs ${theirs.due.toISOString()}`;
      if (relearningEasy || capped) {
        ++explained;
        console.log(`${text} (${relearningEasy ? 'Easy kept a day past Good in relearning'
                                                : 'held at the maximum interval'})`);
      } else {
        unexplained.push(text);
      }
    }
    // The next review: at the due time or up to a few hours later; a card in its steps now and
    // then up to 15 minutes early, which memora-study shows when nothing else is left.
    const due = theirs.due.getTime();
    const inSteps = theirs.state === State.Learning || theirs.state === State.Relearning;
    const early = inSteps && random() < 0.3 ? Math.floor(random() * 15) * MINUTE : 0;
    time = Math.max(due - early, time + MINUTE) + (early ? 0 : Math.floor(random() * 240) * MINUTE);
    if (!inSteps && ours.due > due) time += ours.due - due;  // memora-study's day, when later
  }
}
console.log(`compared ${compared} reviews of ${histories} cards with ts-fsrs 5.4.2: ` +
            `${unexplained.length} unexplained differences, ${explained} explained`);
for (const text of unexplained) console.log(`DIFFERENT ${text}`);
process.exit(unexplained.length === 0 ? 0 : 1);
