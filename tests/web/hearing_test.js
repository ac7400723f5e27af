// What a player hears and where the keyboard stays, in headless Chromium:
// the live region's successive lines (recorded with a MutationObserver)
// against what the game's events (recorded on their way to the page) say
// should be said, once each and in order, in both languages, for a game
// typed at the terminal (with refusals of every kind, hints and questions
// of which one) and for games tapped and answered with Enter on the cells;
// after a reload and a language switch only where the game stands, in the
// page's language; after Undo and Redo what they did, the scores and where
// the game stands; the focus on the board after every tap; the cells of
// "which one" marked apart; the last take's ring at 3:1 or more against
// its cell in both schemes; the move list, one item a move with the margin
// given up where hints are on; the result card's Play again, focused after
// a game ended by a tap, answering the closing question and starting the
// next game as set up.
//
//   node hearing_test.js BUILD_DIR DATA_DIR CHROMIUM

'use strict';

const assert = require('assert');
const { chromiumTestArguments, openPage, paste, runInChromium, watchTheGame } = require('./page_in_chromium.js');
const { cellsOnThePage, playByTapping } = require('./tapping.js');
const { focusTerminal, rowsOf } = require('./screen.js');
const { loadGolden } = require('./transcripts.js');
const { pageTexts } = require('../../web/page_texts.js');

const testArguments = chromiumTestArguments();
const { buildDir, dataDir, pageUrl } = testArguments;

// Run in the page before its scripts: every line the live region gains
// (window.heard).
function hearTheLiveRegion() {
  window.heard = [];
  // And every text the turn line shows (window.turnLines).
  window.turnLines = [];
  new MutationObserver((records) => {
    for (const record of records) {
      if (record.target.id === 'turn') window.turnLines.push(record.target.textContent);
      if (record.target.id !== 'announce') continue;
      for (const node of record.addedNodes) window.heard.push(node.textContent);
    }
  }).observe(document, { childList: true, subtree: true });
}

// What the events of one game say should be said, in `language`. A
// question of which one that the page answers itself (a tapped cell) is
// not said.
// Against the computer (`againstComputer`) the person here is "you".
function whatShouldBeSaid(events, language, { tapped = false, againstComputer = false } = {}) {
  const says = pageTexts[language];
  const said = [];
  let turn = null;
  let named = null;
  let computer = null;
  let lastScores = null;
  for (const event of events) {
    const first = turn !== null && turn.mover === 'first';
    switch (event.type) {
      case 'turn': {
        turn = event;
        if (!event.person) computer = event.mover;
        const isFirst = event.mover === 'first';
        const line = isFirst ? event.marker[0] + 1 : event.marker[1] + 1;
        if (!event.person) said.push(says.computerToMove(isFirst, line));
        else if (againstComputer) said.push(says.youToMove(isFirst, line));
        else said.push(isFirst ? says.firstToMove(line) : says.secondToMove(line));
        break;
      }
      case 'hint':
        said.push(says.hintSaid(event.moves));
        break;
      case 'ordinal':
        if (turn.person && !tapped) said.push(says.whichOne(event.number, first));
        break;
      case 'answer':
        if (event.question === 'move') named = event.value;
        break;
      case 'take': {
        const who = !turn.person ? 'computer' : againstComputer ? 'you' : turn.mover;
        said.push(says.took({ who, code: event.code, row: event.row + 1, column: event.column + 1 }));
        break;
      }
      case 'refusal':
        if (event.reason === 'out-of-range') said.push(says.refusedOrdinal);
        else said.push(named === 0 ? says.refusedNoEmptyCell(first) : says.refusedNoMatch(first));
        break;
      case 'scores':
        said.push(says.scores(...event.scores));
        lastScores = event;
        break;
      case 'result': {
        // Why it ended: the player after the last mover has no number left
        // in its line through the +, as the last scores left the board.
        const stuck = turn.mover === 'first' ? 'second' : 'first';
        const stuckFirst = stuck === 'first';
        const line = stuckFirst ? lastScores.marker[0] : lastScores.marker[1];
        // Empty cells are 0, the + is -1.
        const left = lastScores.board.filter(
          (code, at) => (stuckFirst ? Math.floor(at / 4) === line : at % 4 === line) && code !== 0 && code !== -1,
        );
        assert.deepStrictEqual([event.stuck, event.line, left.length], [stuck, line, 0], 'the game ends for the player with nothing left');
        const who = computer !== null ? (stuck === computer ? 'computer' : 'you') : againstComputer ? 'you' : stuck;
        said.push(says.endReason({ who, first: stuckFirst, line: line + 1 }));
        // Against the computer, the result is yours or the computer's.
        if (event.outcome === 'draw') said.push(says.draw);
        else if (computer === null) said.push((event.outcome === 'first' ? says.firstWins : says.secondWins)(event.difference));
        else said.push((event.outcome === computer ? says.computerWins : says.youWin)(event.difference));
        break;
      }
      case 'closing':
        said.push(says.closingQuestion);
        break;
      default:
        break;
    }
  }
  return said;
}

// What the move list should hold for one game's events: one item a take,
// the computer's included, numbered; with a hint on the turn, the margin
// given up against its best move.
function whatTheMoveListSays(events, language, againstComputer) {
  const says = pageTexts[language];
  const items = [];
  let turn = null;
  let hint = null;
  for (const event of events) {
    if (event.type === 'turn') {
      turn = event;
      hint = null;
    } else if (event.type === 'hint') {
      hint = event.moves;
    } else if (event.type === 'take') {
      const who = !turn.person ? 'computer' : againstComputer ? 'you' : turn.mover;
      const took = says.took({ who, code: event.code, row: event.row + 1, column: event.column + 1 });
      let givenUp = null;
      if (hint) {
        const index = turn.mover === 'first' ? event.column : event.row;
        const best = Math.max(...hint.map((move) => move.margin));
        givenUp = best - hint.find((move) => move.index === index && move.number === event.code).margin;
      }
      items.push(says.moveItem(items.length + 1, took, givenUp));
    }
  }
  return items;
}

async function checkMoveList(page, language, what, againstComputer) {
  const { items, events } = await page.evaluate(() => ({
    items: [...document.querySelectorAll('#moves > li')].map((item) => item.textContent),
    events: window.heardEvents,
  }));
  const takes = events.filter((event) => event.type === 'take').length;
  assert.ok(takes > 0, `${what}: moves made`);
  assert.deepStrictEqual(items, whatTheMoveListSays(events, language, againstComputer), `${what}: the move list`);
}

const openHearing = (browser, problems, { query = '', media = [], viewport = [390, 844] } = {}) =>
  openPage(browser, problems, `${pageUrl}${query}`, {
    viewport,
    touch: true,
    media: [{ name: 'prefers-reduced-motion', value: 'reduce' }, ...media],
    beforeScripts: [watchTheGame, hearTheLiveRegion],
    waitForLoad: true,
  });

async function choose(page, { players, level = 'perfect', hint = false }) {
  await page.select('#players', players);
  if (players !== 'two') await page.select('#level', level);
  if ((await page.$eval('#hint', (box) => box.checked)) !== hint) await page.click('#hint');
}

const frames = () =>
  new Promise((resolve) => window.requestAnimationFrame(() => window.requestAnimationFrame(resolve)));

// Waits until the game waits for a person, and the page has drawn and said
// what came.
async function settled(page) {
  await page.waitForFunction(() => window.gameWaits === true);
  await page.evaluate(frames);
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 50)));
}

// Types one answer at the terminal and waits for the game to take it.
async function typeAnswer(page, text) {
  await page.waitForFunction(() => window.gameWaits === true);
  const before = await page.evaluate(() => window.heardEvents.filter((event) => event.type === 'answer').length);
  await focusTerminal(page);
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
  await page
    .waitForFunction((count) => window.heardEvents.filter((event) => event.type === 'answer').length > count, {}, before)
    .catch(async () => {
      const events = await page.evaluate(() => window.heardEvents.slice(-4));
      assert.fail(`${text} typed: the game took no answer after ${JSON.stringify(events)}`);
    });
  await page.evaluate(frames);
  const closed = await page.evaluate(() => {
    const answers = window.heardEvents.filter((event) => event.type === 'answer');
    return answers[answers.length - 1].question === 'closing';
  });
  if (!closed) await settled(page);
}

async function heardAndShouldHear(page, language, options) {
  const { heard, events } = await page.evaluate(() => ({ heard: window.heard, events: window.heardEvents }));
  return { heard, expected: whatShouldBeSaid(events, language, options), events };
}

// The hint game typed at the terminal, with a refusal of every kind: 0
// with no empty cell, a number not in the line, a place beyond the
// matches. At each question of which one, the cells it may name are
// marked, and only they. Halfway, a reload and then a language switch say
// only where the game stands.
async function checkTypedGame(browser, problems, golden) {
  const { page, context } = await openHearing(browser, problems, { query: '?lang=ja' });
  await choose(page, { players: 'second', hint: true });
  const lines = golden.lines;
  await typeAnswer(page, lines[0]);
  await typeAnswer(page, '0');
  await typeAnswer(page, '99');
  let ordinals = 0;
  for (let at = 1; at < lines.length; ++at) {
    await typeAnswer(page, lines[at]);
    const last = await page.evaluate(() => window.heardEvents[window.heardEvents.length - 1]);
    if (last.type !== 'ordinal') continue;
    ordinals += 1;
    const marked = await page.evaluate(() =>
      [...document.querySelectorAll('#cells .cell')].map((cell) => ({
        match: cell.classList.contains('match'),
        inLine: cell.classList.contains('in-line'),
        tappable: cell.querySelector('button') !== null,
        row: Number(cell.dataset.row),
        column: Number(cell.dataset.column),
      })),
    );
    const line = marked.filter((cell) => cell.inLine);
    const along = new Set(line.map((cell) => cell.row)).size === 1 ? 'column' : 'row';
    const indices = line.filter((cell) => cell.match).map((cell) => cell[along]);
    assert.deepStrictEqual(indices, last.matches, `answer ${at}: the cells of which one marked`);
    assert.ok(marked.every((cell) => cell.match === cell.tappable), `answer ${at}: the marked cells are the tappable ones`);
    if (ordinals > 1) continue;
    // A place beyond the matches is refused, and the turn asked again.
    await typeAnswer(page, '9');
    const again = await page.evaluate(() => window.heardEvents[window.heardEvents.length - 1]);
    if (again.type !== 'ordinal') await typeAnswer(page, lines[at]);
  }
  assert.ok(ordinals > 0, 'the game asks which one');
  const { heard, expected } = await heardAndShouldHear(page, 'ja', { againstComputer: true });
  assert.deepStrictEqual(heard, expected, 'the typed game: every event said once, in order');
  for (const kind of ['refusedOrdinal', 'closingQuestion']) {
    assert.ok(heard.includes(pageTexts.ja[kind]), `the typed game: ${kind} said`);
  }
  assert.ok(heard.some((text) => text.startsWith('ヒント')), 'the typed game: the hint said');
  // The computer's own questions of which one are never the player's to read.
  const { turnLines, events } = await page.evaluate(() => ({ turnLines: window.turnLines, events: window.heardEvents }));
  let turn = null;
  let computerAsked = 0;
  for (const event of events) {
    if (event.type === 'turn') turn = event;
    if (event.type !== 'ordinal' || turn.person) continue;
    computerAsked += 1;
    const asked = pageTexts.ja.whichOne(event.number, turn.mover === 'first');
    assert.ok(!turnLines.includes(asked), `the computer's question "${asked}" is not on the turn line`);
  }
  assert.ok(computerAsked > 0, 'the computer answers a question of which one');
  await checkMoveList(page, 'ja', 'the typed game with hints', true);
  const items = await page.$$eval('#moves > li', (list) => list.map((item) => item.textContent));
  assert.ok(items.some((item) => /最善手より\d+点損/.test(item)), 'a move below the best, with its margin');
  await context.close();
  console.log('a typed game with hints and refusals: every event said once, in order');
}

// What is said of where the game stands: the turn and its hint; or, at a
// question of which one, that.
const whereTheGameStands = (page, language, againstComputer) =>
  page.evaluate(() => window.heardEvents).then((events) => {
    const turnAt = events.map((event) => event.type).lastIndexOf('turn');
    const now = events.slice(turnAt).filter((event) => ['turn', 'hint', 'ordinal'].includes(event.type));
    const said = whatShouldBeSaid(now, language, { againstComputer });
    return now[now.length - 1].type === 'ordinal' ? said.slice(-1) : said;
  });

// Undo and Redo say what they did, the scores they leave, and where the
// game stands, once each; nothing of the moves played again.
async function checkUndoAndRedo(browser, problems, golden) {
  const { page, context } = await openHearing(browser, problems, { query: '?lang=en' });
  await choose(page, { players: 'second', hint: true });
  for (const line of golden.lines.slice(0, 4)) await typeAnswer(page, line);
  await settled(page);
  // Each take of the game's events, in words the player here knows.
  const takesOf = (events) => {
    const takes = [];
    let person = false;
    for (const event of events) {
      if (event.type === 'turn') person = event.person;
      if (event.type === 'take') takes.push({ who: person ? 'you' : 'computer', code: event.code, row: event.row + 1, column: event.column + 1 });
    }
    return takes;
  };
  const takesBefore = takesOf(await page.evaluate(() => window.heardEvents));
  for (const button of ['#undo', '#redo']) {
    await page.evaluate(() => {
      window.heard.length = 0;
    });
    await page.click(button);
    await page.waitForFunction(() => window.heard.length > 0);
    await settled(page);
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 200)));
    const takesAfter = takesOf(await page.evaluate(() => window.heardEvents));
    // Undo names the moves it took back (yours and the computer's reply),
    // Redo those it played again, shown under the board as well.
    const done =
      button === '#undo'
        ? pageTexts.en.takenBack(takesBefore.slice(takesAfter.length))
        : pageTexts.en.playedAgain(takesAfter.slice(takesBefore.length - 2));
    assert.strictEqual(Math.abs(takesBefore.length - takesAfter.length), button === '#undo' ? 2 : 0, `${button}: your move and the computer's`);
    assert.strictEqual(await page.$eval('#board-message', (line) => line.textContent), done, `${button} shows what it did`);
    const scores = await page.$eval('#scores', (line) => line.textContent);
    const expected = [done, scores, ...(await whereTheGameStands(page, 'en', true))];
    assert.deepStrictEqual(await page.evaluate(() => window.heard), expected, `after ${button}`);
    // The focus on the board, never on the page itself.
    assert.ok(await page.evaluate(() => document.querySelector('#cells').contains(document.activeElement)), `after ${button}: the focus on the board`);
  }
  await context.close();
  console.log('Undo and Redo say what they did, the scores, and where the game stands');
}

// Part of a game, then a reload and a language switch: each says only
// where the game stands (the turn and the hint), once, in the page's
// language; nothing of the game before.
async function checkReloadAndLanguage(browser, problems, golden) {
  const { page, context } = await openHearing(browser, problems, { query: '?lang=ja' });
  await choose(page, { players: 'second', hint: true });
  for (const line of golden.lines.slice(0, 4)) await typeAnswer(page, line);
  const standing = (language) => whereTheGameStands(page, language, true);
  // The page keeps the game's lines every half second and on leaving.
  await page.reload({ waitUntil: 'load' });
  await settled(page);
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 200)));
  assert.deepStrictEqual(await page.evaluate(() => window.heard), await standing('ja'), 'after a reload');
  await page.evaluate(() => {
    window.heard.length = 0;
  });
  await page.click('#language button[data-language="en"]');
  await page.waitForFunction(() => window.heard.length > 0);
  await settled(page);
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 200)));
  assert.deepStrictEqual(await page.evaluate(() => window.heard), await standing('en'), 'after English is chosen');
  await checkMoveList(page, 'en', 'after English is chosen', true);
  await context.close();
  console.log('a reload and a language switch say only where the game stands, in the page\'s language');
}

// A golden game tapped in English, each answer by a tap or by Enter on its
// cell in turn: every event said once, in order; after each, the focus on
// the board (the same cell if a person may still take it, else the first
// one a person may take); at the end on the board itself.
async function checkTappedGame(browser, problems, golden, setup, language, { playAgain = false, viewport = undefined } = {}) {
  const { page, context } = await openHearing(browser, problems, { query: `?lang=${language}`, viewport });
  await choose(page, setup);
  let taps = 0;
  let lastCell = null;
  await playByTapping(
    {
      cells: () => page.evaluate(cellsOnThePage),
      rows: rowsOf(page),
      typeSeed: async (seed) => {
        // Once the game chosen last asks (its Deal button then works), not
        // while a game given up for it still seems to.
        await page.waitForSelector('#deal:not([disabled])');
        await focusTerminal(page);
        await page.keyboard.type(seed);
        await page.keyboard.press('Enter');
      },
      tap: async (row, column) => {
        const selector = `.cell[data-row="${row}"][data-column="${column}"] button`;
        lastCell = { row, column };
        taps += 1;
        if (taps % 2 === 1) {
          await page.tap(selector);
        } else {
          await page.focus(selector);
          await page.keyboard.press('Enter');
        }
      },
      afterTap: async (step) => {
        await settled(page);
        const focus = await page.evaluate(({ row, column }) => {
          const active = document.activeElement;
          // At the end the result card's Play again takes it (below).
          const playAgain = document.querySelector('#play-again');
          if (!playAgain.hidden) return { onBoard: true, expected: active === playAgain };
          const same = document.querySelector(`.cell[data-row="${row}"][data-column="${column}"] button`);
          const first = document.querySelector('#cells button');
          return {
            onBoard: document.querySelector('#cells').contains(active),
            expected: active === (same || first || document.querySelector('#cells')),
          };
        }, lastCell);
        assert.ok(focus.onBoard, `${step}: the focus on the board`);
        assert.ok(focus.expected, `${step}: the focus on the same cell, or the first a person may take`);
      },
    },
    golden,
    `${golden.name} tapped`,
  );
  const againstComputer = setup.players !== 'two';
  await checkMoveList(page, language, golden.name, againstComputer);
  // The game ended by a tap: the result card's Play again has the focus.
  await page.waitForFunction(() => document.activeElement === document.querySelector('#play-again'));
  const { heard, expected } = await heardAndShouldHear(page, language, { tapped: true, againstComputer });
  if (!playAgain) {
    await typeAnswer(page, 'x');
    const closed = await heardAndShouldHear(page, language, { tapped: true, againstComputer });
    assert.deepStrictEqual(closed.heard, expected, `${golden.name}: nothing more said once closed`);
  } else {
    // Play again answers the closing question, and the next game starts
    // as set up, dealt at once, in the same seat; the live region says its
    // first turn (and, the computer first, its move).
    const games = await page.evaluate(() => window.allEvents.length);
    // The transcript, opened to read it, closed again: the board alone.
    await page.click('#transcript-toggle');
    await page.click('#play-again');
    await page.waitForFunction(
      (count) =>
        window.allEvents.length > count &&
        window.heardEvents.some((event) => event.type === 'turn' && event.person) &&
        window.gameWaits === true,
      {},
      games,
    );
    await settled(page);
    const last = await page.evaluate(() => window.allEvents[window.allEvents.length - 2].slice(-1)[0]);
    assert.deepStrictEqual(last, { type: 'answer', question: 'closing', value: 0, by: 'person' }, 'Play again answers the closing question');
    assert.strictEqual(await page.$eval('#players', (select) => select.value), setup.players);
    assert.strictEqual(await page.$eval('#play-again', (button) => button.hidden), true, 'no result card in the next game');
    assert.ok(await page.evaluate(() => document.activeElement.matches('#cells button')), 'the next game: the focus on a cell');
    // The end may have scrolled to keep the result in view; the next game
    // starts at the top, its turn line and board whole.
    assert.strictEqual(await page.evaluate(() => window.scrollY), 0, 'the next game: the page at its top');
    const next = await heardAndShouldHear(page, language, { againstComputer });
    const [answer, dealt] = next.events;
    assert.strictEqual(answer.question, 'seed', 'the next game: dealt at once');
    assert.strictEqual(dealt.seed, answer.value, 'the next game: dealt the seed answered');
    assert.ok(answer.value >= 0 && answer.value <= 32767, 'the next game: a seed Deal would give');
    const turn = next.events.find((event) => event.type === 'turn');
    assert.strictEqual(turn.person, setup.players !== 'first', 'the next game: the same seats');
    assert.deepStrictEqual(next.heard.slice(-next.expected.length), next.expected, 'the next game: its turn said');
    assert.notDeepStrictEqual(next.expected, [], 'the next game: something said');
    const items = await page.$$eval('#moves > li', (list) => list.map((item) => item.textContent));
    assert.deepStrictEqual(items, whatTheMoveListSays(next.events, language, againstComputer), 'the next game: only its moves listed');
  }
  assert.deepStrictEqual(heard, expected, `${golden.name}: every event said once, in order`);
  await context.close();
  console.log(`${golden.name}, tapped and answered with Enter (${language}): every event said once; the focus on the board`);
}

// The last take's ring against its cell: 3:1 or more, in both schemes.
async function checkLastTakeRing(browser, problems) {
  for (const scheme of ['light', 'dark']) {
    const { page, context } = await openHearing(browser, problems, {
      query: '?lang=ja',
      media: [{ name: 'prefers-color-scheme', value: scheme }],
    });
    await typeAnswer(page, '1');
    await page.tap('.cell.marker button');
    await page.waitForSelector('.cell.last-take');
    await page.evaluate(frames);
    const ratio = await page.$eval('.cell.last-take', (cell) => {
      const channel = (value) => {
        const c = value / 255;
        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      };
      const luminance = (color) => {
        const [r, g, b] = color.match(/[\d.]+/g).map(Number);
        return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
      };
      const style = getComputedStyle(cell);
      const ring = luminance(style.outlineColor);
      const back = luminance(style.backgroundColor);
      return (Math.max(ring, back) + 0.05) / (Math.min(ring, back) + 0.05);
    });
    assert.ok(ratio >= 3, `${scheme}: the last take's ring at ${ratio.toFixed(2)}:1 against its cell`);
    await context.close();
  }
  console.log('the last take stands out at 3:1 or more in both schemes');
}

// Keys typed at the board, whatever cell the page put the focus on, are the
// answer, and Enter ends them, never pressing that cell; the arrow keys
// move between the mover's cells (one stop of Tab), and Enter or Space
// takes the one come to. A tap or a line that takes nothing says why, in
// words, heard and shown under the board. Each case starts on a fresh deal
// for two people, the focus where Deal left it.
async function checkKeysAtTheBoard(browser, problems) {
  const says = pageTexts.en;
  const keys = (page, list) => list.reduce((done, key) => done.then(() => page.keyboard.press(key)), Promise.resolve());
  const kCases = [
    {
      what: '99 and Enter',
      act: (page) => keys(page, ['9', '9', 'Enter']),
      answers: [99],
      said: () => says.refusedNoMatch(true),
    },
    {
      what: 'a word and Enter',
      act: (page) => keys(page, ['a', 'b', 'c', 'Enter']),
      answers: [],
      said: (row) => says.notANumber(true, row),
    },
    {
      what: 'a digit typed, erased, then Enter',
      act: (page) => keys(page, ['5', 'Backspace', 'Enter']),
      answers: [],
      said: () => says.typeOrChoose,
    },
    {
      what: 'a tap outside the row',
      act: (page, row) => page.tap(`.cell[data-row="${row % 4}"][data-column="0"]`),
      answers: [],
      said: (row) => says.outOfLine(true, row),
    },
    { what: 'two steps right and Enter', act: (page) => keys(page, ['ArrowRight', 'ArrowRight', 'Enter']), takes: 2 },
    { what: 'three steps right, one left and Space', act: (page) => keys(page, ['ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowLeft', 'Space']), takes: 2 },
    { what: 'End and Enter', act: (page) => keys(page, ['End', 'Enter']), takes: 3 },
  ];
  for (const test of kCases) {
    const { page, context } = await openHearing(browser, problems, { query: '?lang=en' });
    await choose(page, { players: 'two' });
    await page.waitForSelector('#deal:not([disabled])');
    await page.tap('#deal');
    await page
      .waitForFunction(() => document.activeElement.closest('#cells button') !== null)
      .catch(() => assert.fail(`${test.what}: the focus on a cell after Deal`));
    await settled(page);
    const row = await page.$eval('.cell.in-line', (cell) => Number(cell.dataset.row) + 1);
    const before = await page.evaluate(() => window.heardEvents.length);
    await test.act(page, row);
    if (test.takes !== undefined) {
      await page
        .waitForFunction(() => window.heardEvents.some((event) => event.type === 'take'))
        .catch(() => assert.fail(`${test.what}: nothing taken`));
      const take = await page.evaluate(() => window.heardEvents.find((event) => event.type === 'take'));
      assert.deepStrictEqual([take.row + 1, take.column], [row, test.takes], `${test.what}: the cell come to taken`);
    } else {
      const expected = test.said(row);
      await page
        .waitForFunction((text) => window.heard.includes(text), {}, expected)
        .catch(async () => assert.fail(`${test.what}: "${expected}" unsaid; heard ${JSON.stringify(await page.evaluate(() => window.heard))}`));
      assert.strictEqual(await page.$eval('#board-message', (line) => line.textContent), expected, `${test.what}: shown`);
      const events = await page.evaluate((from) => window.heardEvents.slice(from), before);
      assert.deepStrictEqual(events.filter((event) => event.type === 'answer').map((event) => event.value), test.answers, `${test.what}: the answers`);
      assert.ok(!events.some((event) => event.type === 'take'), `${test.what}: nothing taken`);
    }
    await context.close();
  }
  // Tab stops at one cell of the line, the one come to last.
  const { page, context } = await openHearing(browser, problems, { query: '?lang=en' });
  await choose(page, { players: 'two' });
  await page.waitForSelector('#deal:not([disabled])');
  await page.tap('#deal');
  await page.waitForFunction(() => document.activeElement.closest('#cells button') !== null);
  await keys(page, ['ArrowRight']);
  const stops = await page.$$eval('#cells button', (buttons) => buttons.map((button) => button.tabIndex));
  assert.deepStrictEqual(stops, [-1, 0, -1, -1], 'one stop of Tab on the board, the cell come to');
  await context.close();
  console.log('keys at the board: numbers typed are the answer, the arrow keys choose a cell, a tap or line taking nothing says why');
}

// Where the focus goes on a phone, the transcript closed: on the board
// once the seats are chosen, after Deal, and after a reload; never into
// the closed transcript, which is out of the order of Tab and of what a
// screen reader reads.
async function checkFocusAndClosedPanel(browser, problems) {
  const { page, context } = await openHearing(browser, problems, { query: '?lang=en' });
  const onBoard = (what) =>
    page
      .waitForFunction(() => document.querySelector('#board-view').contains(document.activeElement) && document.activeElement !== document.querySelector('#board-view'))
      .catch(async () => assert.fail(`${what}: the focus on ${await page.evaluate(() => document.activeElement.outerHTML.slice(0, 80))}`));
  await page.waitForSelector('#first-visit:not([hidden]) button[data-players="two"]');
  await page.focus('#first-visit button[data-players="two"]');
  await page.keyboard.press('Enter');
  await onBoard('the seats chosen with Enter');
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'deal', 'the seats chosen: Deal next');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#cells button');
  await onBoard('dealt');
  await page.tap('.cell.marker button');
  await page.waitForFunction(() => window.heardEvents.some((event) => event.type === 'take'));
  await settled(page);
  await page.reload({ waitUntil: 'load' });
  await page.waitForFunction(() => window.heardEvents.some((event) => event.type === 'take'));
  await settled(page);
  // The terminal is built only once the transcript is opened.
  assert.strictEqual(await page.$('.xterm'), null, 'no terminal while the transcript is closed');
  await page
    .waitForFunction(() => document.activeElement.matches('#cells button'))
    .catch(async () => assert.fail(`after a reload: the focus on ${await page.evaluate(() => document.activeElement.outerHTML.slice(0, 80))}`));
  const closed = await page.$eval('#transcript', (panel) => ({ collapsed: panel.classList.contains('collapsed'), inert: panel.inert }));
  assert.deepStrictEqual(closed, { collapsed: true, inert: true }, 'the closed transcript is inert');
  // Tab goes round the page without entering it.
  const stops = [];
  for (let step = 0; step < 40; ++step) {
    await page.keyboard.press('Tab');
    stops.push(await page.evaluate(() => (document.querySelector('#transcript').contains(document.activeElement) ? document.activeElement.outerHTML.slice(0, 60) : null)));
  }
  assert.deepStrictEqual(stops.filter((stop) => stop !== null), [], 'Tab never stops in the closed transcript');
  const tree = JSON.stringify(await page.accessibility.snapshot());
  assert.ok(!tree.includes(pageTexts.en.gameInput) && !tree.includes(pageTexts.en.backspace), 'the closed transcript is out of the accessibility tree');
  // Opened, it is in both again.
  await page.tap('#transcript-toggle');
  assert.strictEqual(await page.$eval('#transcript', (panel) => panel.inert), false, 'the open transcript is not inert');
  await context.close();
  console.log('the focus on the board after the seats, Deal and a reload; the closed transcript out of Tab and the accessibility tree');
}

// The game's id during play, its seed, in both languages, with a link
// that deals it again; an address naming a seed deals it at once, and
// leaves the address, so that a reload keeps the game; one naming no
// number deals nothing of itself.
async function checkGameId(browser, problems) {
  const dealtSeed = (page) =>
    page
      .waitForFunction(() => window.heardEvents.find((event) => event.type === 'dealt'))
      .then((handle) => handle.jsonValue())
      .then((dealt) => dealt.seed);
  const shown = (page) =>
    page.evaluate(() => ({
      hidden: document.querySelector('#game-id').hidden,
      seed: document.querySelector('#game-seed').textContent,
      link: document.querySelector('#game-link').getAttribute('href'),
      linkText: document.querySelector('#game-link').textContent,
    }));
  for (const language of ['ja', 'en']) {
    const says = pageTexts[language];
    // Dealt from the board: shown, and linked.
    let { page, context } = await openHearing(browser, problems, { query: `?lang=${language}` });
    await choose(page, { players: 'two' });
    assert.strictEqual((await shown(page)).hidden, true, `${language}: no id before the deal`);
    await page.waitForSelector('#deal:not([disabled])');
    await page.tap('#deal');
    const seed = await dealtSeed(page);
    await settled(page);
    assert.deepStrictEqual(await shown(page), { hidden: false, seed: says.gameSeed(seed), link: `?seed=${seed}`, linkText: says.dealLink }, `${language}: the id shown`);
    assert.ok(await page.evaluate(() => { const box = document.querySelector('#game-id').getBoundingClientRect(); return box.bottom <= window.innerHeight && box.height > 0; }), `${language}: the id in the first screen`);
    await context.close();
    // The link opened afresh: the same deal, at once; the address then
    // names it no more.
    ({ page, context } = await openHearing(browser, problems, { query: `?seed=${seed}&lang=${language}` }));
    assert.strictEqual(await dealtSeed(page), seed, `${language}: the link deals its seed`);
    await settled(page);
    assert.strictEqual((await shown(page)).seed, says.gameSeed(seed), `${language}: the linked deal's id`);
    assert.strictEqual(await page.evaluate(() => new URLSearchParams(window.location.search).get('seed')), null, `${language}: the seed leaves the address`);
    await context.close();
  }
  for (const query of ['?seed=abc', '?seed=-5', '?seed=']) {
    const { page, context } = await openHearing(browser, problems, { query });
    await page.waitForSelector('#deal:not([disabled])');
    await settled(page);
    assert.ok(!(await page.evaluate(() => window.heardEvents.some((event) => event.type === 'dealt'))), `${query}: nothing dealt`);
    await context.close();
  }
  console.log('the game\'s id shown during play with its link, in both languages; ?seed= deals it');
}

// Both players staying on the +, the game goes round in circles: said once
// as the circle closes, heard and shown while it lasts, whatever the
// stays that follow; a number taken ends it, and the next circle is said
// again. Each step: what is typed at the board, then how often the circle
// has been said, and whether it is shown.
async function checkCircles(browser, problems) {
  for (const language of ['en', 'ja']) {
    const { circles } = pageTexts[language];
    const { page, context } = await openHearing(browser, problems, { query: `?seed=1&lang=${language}` });
    await choose(page, { players: 'two' });
    await page.waitForSelector('#cells button');
    await settled(page);
    const kSteps = [
      ['-1', 0, false],
      ['-1', 1, true],
      ['-1', 1, true],
      ['-1', 1, true],
      ['-1', 1, true],
      ['a number', 1, false],
      ['-1', 1, false],
      ['-1', 2, true],
    ];
    for (const [step, [answer, said, shown]] of kSteps.entries()) {
      const takes = await page.evaluate(() => window.heardEvents.filter((event) => event.type === 'take').length);
      const typed =
        answer === '-1'
          ? '-1'
          : await page.$$eval('.cell.in-line .number', (numbers) => {
              // One that stands once in the line, so that nothing asks which.
              const texts = numbers.map((number) => number.textContent);
              return texts.find((text) => /^[1-9]/.test(text) && texts.indexOf(text) === texts.lastIndexOf(text));
            });
      assert.ok(typed, `${language}, step ${step + 1}: a number in the line`);
      await page.keyboard.type(typed);
      await page.keyboard.press('Enter');
      await page.waitForFunction((count) => window.heardEvents.filter((event) => event.type === 'take').length > count, {}, takes);
      await settled(page);
      const heard = await page.evaluate((text) => window.heard.filter((line) => line === text).length, circles);
      assert.strictEqual(heard, said, `${language}, step ${step + 1} (${typed}): the circle said ${heard} times`);
      const line = await page.$eval('#circles', (element) => ({ hidden: element.hidden, text: element.textContent }));
      assert.strictEqual(!line.hidden, shown, `${language}, step ${step + 1}: the circle shown`);
      if (shown) assert.strictEqual(line.text, circles);
    }
    await context.close();
  }
  console.log('going round in circles: said once a circle, shown while it lasts, in both languages');
}

// A paste is said once it is all played: how many lines, the scores, and
// where the game stands; not a line for each of its moves.
async function checkPaste(browser, problems) {
  for (const [lines, language] of [
    [5000, 'ja'],
    [10, 'en'],
  ]) {
    const { page, context } = await openHearing(browser, problems, { query: `?lang=${language}` });
    await choose(page, { players: 'two' });
    await settled(page);
    await page.evaluate(() => {
      window.heard.length = 0;
    });
    // The seed 1, then both players staying on the + (-1) again and again.
    await paste(page, '1\n' + '-1\n'.repeat(lines - 1));
    await page.waitForFunction((count) => window.heardEvents.filter((event) => event.type === 'take').length === count, { timeout: 60000 }, lines - 1);
    await settled(page);
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 200)));
    const says = pageTexts[language];
    const scores = await page.$eval('#scores', (line) => line.textContent);
    const expected = [says.pastePlayed(lines), scores, ...(await whereTheGameStands(page, language, false))];
    assert.deepStrictEqual(await page.evaluate(() => window.heard), expected, `${lines} lines pasted`);
    await context.close();
  }
  console.log('a paste of 5 000 lines, or of 10, is said once it is played, in one summary');
}

runInChromium(testArguments, async (browser, problems) => {
  await checkPaste(browser, problems);
  await checkCircles(browser, problems);
  await checkGameId(browser, problems);
  await checkFocusAndClosedPanel(browser, problems);
  await checkKeysAtTheBoard(browser, problems);
  const hint = await loadGolden(buildDir, dataDir, 'hint');
  await checkTypedGame(browser, problems, hint);
  await checkReloadAndLanguage(browser, problems, hint);
  await checkUndoAndRedo(browser, problems, hint);
  // Two people, the computer first (on a phone held sideways, whose end
  // scrolls), and the computer second (with its own questions of which
  // one) in English, tapped.
  const tapped = [
    ['seed1', { players: 'two' }, 'ja'],
    ['computer_first_tapped', { players: 'first' }, 'ja', [740, 360]],
    ['en_computer_second', { players: 'second', level: 'random' }, 'en'],
  ];
  for (const [name, setup, language, viewport] of tapped) {
    const golden = { ...(await loadGolden(buildDir, dataDir, name)), name };
    await checkTappedGame(browser, problems, golden, setup, language, { playAgain: name !== 'seed1', viewport });
  }
  await checkLastTakeRing(browser, problems);
});
