// The game as a chart and today's deal, in headless Chromium. The chart
// of the golden hint game: each point the margin the game's own hints give
// (a move of the person's by its hint, the computer's by the hint of the
// turn after it, the last by the result), each move of the person's that
// gave up points marked with its size; its table says the same; a tap on a
// point shows the board that move left. Today's deal, with the page's
// clock and Node's set to a date: the same deal on two fresh pages and in
// the game run as at a console, its seed the date's YYYYMMDD; another the
// next day; played to its end, a text to share that names no number of
// the board, handed to Share; the day remembered and the streak shown.
//
//   node chart_and_today_test.js BUILD_DIR DATA_DIR CHROMIUM

'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { chromiumTestArguments, openPage, paste, runInChromium, watchTheGame } = require('./page_in_chromium.js');
const { loadGolden } = require('./transcripts.js');
const { pageTexts } = require('../../web/page_texts.js');

const testArguments = chromiumTestArguments();
const { buildDir, dataDir, pageUrl } = testArguments;

// A whole game played, or played again for the chart, on a machine busy
// with other work: a bound only to fail rather than hang.
const kLongestWaitMs = 240000;

const signed = (margin) => `${margin > 0 ? '+' : ''}${margin}`;

// The chart's points from one game's events, as its hints say them, from
// the first seat (the person's): the deal's, then one after each move,
// with what each of the person's moves gave up.
function pointsOfHints(events) {
  const points = [];
  let turn = null;
  let hint = null;
  // A computer's move is valued at the next turn, or by the result.
  let pending = null;
  const best = (moves) => Math.max(...moves.map((move) => move.margin));
  for (const event of events) {
    if (event.type === 'turn') {
      turn = event;
      hint = null;
    } else if (event.type === 'hint') {
      hint = event.moves;
      const value = turn.scores[0] - turn.scores[1] + best(hint);
      if (points.length === 0) points.push({ margin: value, givenUp: null });
      if (pending !== null) points[pending].margin = value;
      pending = null;
    } else if (event.type === 'take') {
      if (turn.person) {
        const index = turn.mover === 'first' ? event.column : event.row;
        const taken = hint.find((move) => move.index === index && move.number === event.code);
        points.push({ margin: turn.scores[0] - turn.scores[1] + taken.margin, givenUp: best(hint) - taken.margin });
      } else {
        pending = points.length;
        points.push({ margin: null, givenUp: null });
      }
    } else if (event.type === 'result' && pending !== null) {
      points[pending].margin = { first: 1, second: -1, draw: 0 }[event.outcome] * event.difference;
    }
  }
  return points;
}

async function checkChartOfHintGame(browser, problems) {
  const golden = await loadGolden(buildDir, dataDir, 'hint');
  const { page, context } = await openPage(browser, problems, `${pageUrl}?lang=ja`, {
    beforeScripts: watchTheGame,
    media: [{ name: 'prefers-reduced-motion', value: 'reduce' }],
    waitForLoad: true,
    timeout: kLongestWaitMs,
  });
  await page.select('#players', 'second');
  await page.select('#level', 'perfect');
  if (!(await page.$eval('#hint', (box) => box.checked))) await page.click('#hint');
  await page.waitForFunction(() => window.gameWaits && window.heardEvents.length === 0);
  // The terminal, which takes the paste, comes a few frames after the game.
  await page.waitForSelector('.xterm-helper-textarea');
  await paste(page, `${golden.lines.join('\n')}\n`);
  await page.waitForFunction(() => window.heardEvents.some((event) => event.type === 'result'));
  const events = await page.evaluate(() => window.heardEvents);
  const expected = pointsOfHints(events);
  const moves = expected.length - 1;
  assert.ok(moves >= 8 && expected.every((point) => point.margin !== null), 'every move valued by the hints');
  await page.waitForFunction((count) => document.querySelectorAll('#margin-chart circle[data-move]').length === count, {}, moves);
  const chart = await page.evaluate(() => ({
    hidden: document.getElementById('chart').hidden,
    line: document.querySelector('#margin-chart polyline').getAttribute('points').split(' ').length,
    circles: [...document.querySelectorAll('#margin-chart circle')].map((circle) => ({
      move: Number(circle.dataset.move),
      margin: Number(circle.dataset.margin),
      givenUp: circle.classList.contains('given-up'),
      own: circle.classList.contains('own'),
    })),
    marks: [...document.querySelectorAll('#margin-chart text')].map((text) => [Number(text.dataset.move), text.textContent]),
    rows: [...document.querySelectorAll('#margin-table tbody tr')].map((row) => [...row.cells].map((cell) => cell.textContent)),
  }));
  assert.strictEqual(chart.hidden, false, 'the chart shows');
  assert.strictEqual(chart.line, moves + 1, 'the line runs from the deal through every move');
  for (let move = 1; move <= moves; ++move) {
    const circle = chart.circles[move - 1];
    assert.deepStrictEqual([circle.move, circle.margin], [move, expected[move].margin], `move ${move}'s point`);
    if (expected[move].givenUp !== null) {
      assert.strictEqual(circle.own, true, `move ${move} is the person's`);
      assert.strictEqual(circle.givenUp, expected[move].givenUp > 0, `move ${move} marked as giving up points`);
    }
  }
  const personMarks = expected
    .map((point, move) => [move, point.givenUp])
    .filter(([, givenUp]) => givenUp > 0)
    .map(([move, givenUp]) => [move, `-${givenUp}`]);
  assert.ok(personMarks.length > 0, 'the golden game gives up points');
  for (const mark of personMarks) assert.ok(chart.marks.some((drawn) => drawn[0] === mark[0] && drawn[1] === mark[1]), `mark ${mark}`);
  // The table: the deal, then each move, with the same margins.
  const says = pageTexts.ja;
  assert.strictEqual(chart.rows.length, moves + 1, 'a row for the deal and each move');
  assert.deepStrictEqual(chart.rows[0].slice(0, 2), [says.chartStart, signed(expected[0].margin)], 'the deal in the table');
  chart.rows.slice(1).forEach((row, at) => {
    const move = at + 1;
    const circle = chart.circles[at];
    assert.strictEqual(row[1], signed(circle.margin), `move ${move}'s margin in the table`);
    assert.strictEqual(row[0], says.chartMove(move, circle.own ? 'you' : 'computer'), `move ${move}'s row`);
    if (expected[move].givenUp !== null) assert.strictEqual(row[2], expected[move].givenUp > 0 ? String(expected[move].givenUp) : '', `move ${move}'s points given up`);
  });
  // A tap on a point: the board that move left, as the move list shows it.
  const scoresAfter = events.filter((event) => event.type === 'scores');
  for (const move of [1, 3, moves]) {
    await page.click(`#margin-chart rect[data-move="${move}"]`);
    const shown = await page.evaluate(() => ({
      turn: document.getElementById('turn').textContent,
      scores: document.getElementById('scores').textContent,
      cells: [...document.querySelectorAll('#cells .number')].map((number) => number.textContent),
    }));
    const left = scoresAfter[move - 1];
    assert.deepStrictEqual(
      shown,
      {
        turn: says.viewingMove(move),
        scores: says.scores(...left.scores),
        cells: left.board.map((code) => (code === -1 ? '+' : code === 0 ? '' : String(code))),
      },
      `move ${move} tapped: the board it left`,
    );
    await page.waitForFunction((at) => document.querySelectorAll('#moves li')[at - 1]?.getAttribute('aria-current') === 'step', {}, move);
  }
  await context.close();
  console.log(`the chart of the hint game: ${moves} moves as its hints value them, its table the same, a tap shows the board`);
}

// Run before the page's scripts (and in Node): the clock set to `iso`, and
// going on from there.
const kSetClock = (iso) => `(() => {
  const Real = Date;
  const offset = Real.parse('${iso}') - Real.now();
  class Fixed extends Real {
    constructor(...given) {
      if (given.length === 0) super(Real.now() + offset);
      else super(...given);
    }
    static now() {
      return Real.now() + offset;
    }
  }
  globalThis.Date = Fixed;
})();`;
// Share as the browser offers it, recorded.
function recordShare() {
  Object.defineProperty(Navigator.prototype, 'share', {
    configurable: true,
    value: (data) => {
      window.shared = data;
      return Promise.resolve();
    },
  });
}

async function openOn(browser, problems, iso, context = null) {
  return openPage(browser, problems, `${pageUrl}?lang=en`, {
    beforeScripts: [kSetClock(iso), watchTheGame, recordShare],
    media: [{ name: 'prefers-reduced-motion', value: 'reduce' }],
    waitForLoad: true,
    context,
    timeout: kLongestWaitMs,
  });
}

// Today's deal tapped; its deal as the game dealt it.
async function todaysDealOn(page) {
  await page.select('#level', 'random');
  await page.click('#todays-deal');
  await page.waitForFunction(() => window.heardEvents.some((event) => event.type === 'dealt'));
  return page.evaluate(() => window.heardEvents.find((event) => event.type === 'dealt'));
}

// The game as a console runs it (under Node.js), its clock set to `iso`:
// the deal --seed=today gives.
async function dealAtTheConsole(iso) {
  const RealDate = Date;
  // eslint-disable-next-line no-eval
  eval(kSetClock(iso));
  try {
    const createPelsor = require(path.resolve(buildDir, 'pelsor.js'));
    return await new Promise((resolve) => {
      let dealt = null;
      createPelsor({
        wasmBinary: fs.readFileSync(path.join(buildDir, 'pelsor.wasm')),
        arguments: ['--seed=today'],
        page: {
          readLine: async () => new Uint8Array(0),
          write: () => {},
          close: () => resolve(dealt),
          event: (data) => {
            if (data.type === 'dealt') dealt = data;
          },
        },
      });
    });
  } finally {
    globalThis.Date = RealDate;
  }
}

// Taps the largest number of the mover's line, at each of the person's
// turns, until the game is over. The cell is chosen from the game's turn,
// not from the board as last drawn (a frame may still be to come); its
// button is tapped once the board shows one there, and a tap the board
// takes brings the game's next events.
async function playToTheEnd(page) {
  const over = await page.waitForFunction(
    () => {
      const events = window.heardEvents;
      if (events.some((event) => event.type === 'result')) return true;
      const last = events[events.length - 1];
      const turn = events.filter((event) => event.type === 'turn').pop();
      if (!window.gameWaits || !turn || !turn.person || !['turn', 'hint', 'refusal'].includes(last.type)) return false;
      if (window.tappedAt === events.length) return false;
      const line = [0, 1, 2, 3].map((at) => (turn.mover === 'first' ? [turn.marker[0], at] : [at, turn.marker[1]]));
      const [row, column] = line.reduce((best, cell) =>
        turn.board[cell[0] * 4 + cell[1]] > turn.board[best[0] * 4 + best[1]] ? cell : best,
      );
      const button = document.querySelector(`#cells .cell[data-row="${row}"][data-column="${column}"] button`);
      if (button === null) return false;
      window.tappedAt = events.length;
      button.click();
      return false;
    },
    { polling: 50, timeout: kLongestWaitMs },
  );
  assert.ok(await over.jsonValue(), 'the game is over');
}

async function checkTodaysDeal(browser, problems) {
  const day = '2026-12-15T21:30:00Z';
  const first = await openOn(browser, problems, day);
  const second = await openOn(browser, problems, day);
  const dealt = await todaysDealOn(first.page);
  const again = await todaysDealOn(second.page);
  const atTheConsole = await dealAtTheConsole(day);
  assert.strictEqual(dealt.seed, 20261215, 'the seed of 15 December 2026 in UTC');
  assert.deepStrictEqual([again.seed, again.board], [dealt.seed, dealt.board], 'the same deal on another fresh page');
  assert.deepStrictEqual([atTheConsole.seed, atTheConsole.board], [dealt.seed, dealt.board], 'the same deal at the console');
  await second.context.close();
  const nextDay = await openOn(browser, problems, '2026-12-16T00:10:00Z');
  const nextDeal = await todaysDealOn(nextDay.page);
  assert.strictEqual(nextDeal.seed, 20261216, 'the next day\'s seed');
  assert.notDeepStrictEqual(nextDeal.board, dealt.board, 'another deal the next day');
  await nextDay.context.close();

  // Played to its end: the text to share, and the day remembered.
  const { page, context } = first;
  const says = pageTexts.en;
  await page.bringToFront();
  await playToTheEnd(page);
  await page.waitForFunction(() => !document.getElementById('todays-share').hidden);
  const text = await page.$eval('#share-text', (shown) => shown.textContent);
  const result = await page.evaluate(() => window.heardEvents.find((event) => event.type === 'result'));
  const givenUp = await page.evaluate(() =>
    [...document.querySelectorAll('#margin-table tbody tr')].reduce(
      (sum, row) => sum + (row.cells[0].textContent.includes('(you)') ? Number(row.cells[2].textContent) : 0),
      0,
    ),
  );
  // The player's seat: first, unless the computer was chosen to be.
  const youAre = await page.$eval('#players', (select) => (select.value === 'first' ? 'second' : 'first'));
  const outcome = result.outcome === 'draw' ? 'draw' : result.outcome === youAre ? 'you' : 'computer';
  const expected = says.shareText({
    date: '2026-12-15',
    level: says.levelRandom,
    result: says.shareResult(outcome, result.difference),
    givenUp,
  });
  assert.strictEqual(text, expected, 'the date, the level, the result in the player\'s words, the points given up');
  // No number of the board: only the date's, the level's rating, the
  // difference and the points given up.
  const numbers = (text.match(/\d+/g) || []).map(Number).sort((a, b) => a - b);
  const allowed = [2026, 12, 15, 0, result.difference, givenUp];
  assert.ok(numbers.every((number) => allowed.includes(number)), `the text's numbers ${numbers}`);
  assert.ok(!text.includes(String(dealt.seed)), 'the seed is not in the text');
  await page.click('#share-result');
  assert.strictEqual(await page.evaluate(() => window.shared.text), text, 'Share hands over the text');
  assert.strictEqual(await page.$eval('#todays-streak', (line) => line.textContent), says.todaysStreak(1, 1), 'the day played');
  // The next day the streak goes on until that day's deal is missed.
  for (const [iso, streak] of [
    ['2026-12-16T08:00:00Z', 1],
    ['2026-12-17T08:00:00Z', 0],
  ]) {
    const later = await openOn(browser, problems, iso, context);
    const line = await later.page.$eval('#todays-streak', (shown) => shown.textContent);
    assert.strictEqual(line, says.todaysStreak(1, streak), `the streak on ${iso}`);
    await later.page.close();
  }
  await context.close();
  console.log('today\'s deal: the same seed on two pages and at the console, another the next day, a text to share without the board, the streak');
}

runInChromium(testArguments, async (browser, problems) => {
  await checkChartOfHintGame(browser, problems);
  await checkTodaysDeal(browser, problems);
});
