// Taking moves back on the page, in headless Chromium: golden games typed
// answer by answer, with Undo after each of a person's moves and Redo
// after it. After Undo the screen is the golden transcript of the game
// without that move's answers (against the computer, its reply goes too);
// after Redo it is the golden one again; an answer typed after Undo, or a
// new game, leaves nothing to redo. Each move in the move list shows the
// board as that move left it, steps by the arrow keys, and gives the game
// back with Escape or Back to the game.
//
//   node take_back_test.js BUILD_DIR DATA_DIR CHROMIUM

'use strict';

const assert = require('assert');
const { chromiumTestArguments, openPage, paste, rowsOf, runInChromium, watchTheGame } = require('./page_in_chromium.js');
const { expectRows, focusTerminal, screenAfter } = require('./screen.js');
const { loadGolden } = require('./transcripts.js');

const testArguments = chromiumTestArguments();
const { buildDir, dataDir, pageUrl } = testArguments;

const settled = (page) =>
  page
    .waitForFunction(() => window.gameWaits === true)
    .then(() => page.evaluate(() => new Promise((resolve) => window.requestAnimationFrame(() => window.requestAnimationFrame(resolve)))));

async function typeLine(page, line) {
  await settled(page);
  await focusTerminal(page);
  await page.keyboard.type(line);
  await page.keyboard.press('Enter');
}

const disabled = (page, selector) => page.$eval(selector, (button) => button.disabled);

// The golden games: two people (Undo takes back either player's move),
// the computer second with ordinals, hints and the review, and the
// computer first.
const kGames = [
  ['seed1', { players: 'two' }],
  ['hint', { players: 'second', level: 'perfect', hint: true }],
  ['computer_first_tapped', { players: 'first', level: 'perfect' }],
];

async function checkGame(browser, problems, name, setup) {
  const golden = await loadGolden(buildDir, dataDir, name);
  const { page, context } = await openPage(browser, problems, `${pageUrl}?lang=ja`, {
    media: [{ name: 'prefers-reduced-motion', value: 'reduce' }],
    beforeScripts: watchTheGame,
    consoleProblems: false,
  });
  await page.select('#players', setup.players);
  if (setup.level) await page.select('#level', setup.level);
  if ((await page.$eval('#hint', (box) => box.checked)) !== Boolean(setup.hint)) await page.click('#hint');
  const rows = rowsOf(page);
  assert.ok(await disabled(page, '#undo'), `${name}: nothing to take back at the start`);
  // Where each of the person's moves begins: the line after the last one
  // that was not answered by the question of which one.
  const { lines } = golden;
  let moveStart = null;
  let undone = 0;
  const moveStarts = [];
  for (let at = 0; at < lines.length - 1; ++at) {
    await typeLine(page, lines[at]);
    await expectRows(rows, screenAfter(golden, at + 1), `${name}, line ${at + 1}`);
    await settled(page);
    const ordinal = await page.$$eval('#cells .cell.match', (cells) => cells.length > 0);
    if (at === 0 || moveStart === null) moveStart = at;
    if (ordinal) continue;
    if (at > 0) {
      const what = `${name}, the move of lines ${moveStart + 1} to ${at + 1}`;
      assert.ok(!(await disabled(page, '#undo')), `${what}: Undo offered`);
      await page.click('#undo');
      await expectRows(rows, screenAfter(golden, moveStart), `${what} taken back`);
      await page
        .waitForFunction(() => !document.querySelector('#redo').disabled)
        .catch(() => assert.fail(`${what}: Redo offered`));
      await page.click('#redo');
      await expectRows(rows, screenAfter(golden, at + 1), `${what} played again`);
      await page.waitForFunction(() => !document.querySelector('#undo').disabled);
      assert.ok(await disabled(page, '#redo'), `${what}: nothing more to redo`);
      undone += 1;
      moveStarts.push(moveStart);
    }
    moveStart = null;
  }
  assert.ok(undone > 2, `${name}: moves taken back`);
  // Two moves back, then a new answer: the moves taken back are gone.
  const starts = moveStarts.slice(-2);
  await page.click('#undo');
  await expectRows(rows, screenAfter(golden, starts[1]), `${name}: the last move taken back`);
  await page.waitForFunction(() => !document.querySelector('#undo').disabled);
  await page.click('#undo');
  await expectRows(rows, screenAfter(golden, starts[0]), `${name}: the move before taken back`);
  await page
    .waitForFunction(() => !document.querySelector('#redo').disabled)
    .catch(() => assert.fail(`${name}: Redo after two Undos`));
  // Anything typed since (even a refused answer) leaves nothing to redo.
  await typeLine(page, '99');
  await page.waitForFunction(() => document.querySelector('#redo').disabled);
  await page.click('#new-game');
  await settled(page);
  assert.ok(await disabled(page, '#redo'), `${name}: a new game leaves nothing to redo`);
  assert.ok(await disabled(page, '#undo'), `${name}: a new game, nothing to take back`);
  await context.close();
  console.log(`${name}: every move taken back and played again, the transcript the golden one each time`);
}

const boardNumbers = (page) => page.$$eval('#cells .cell', (cells) => cells.map((cell) => cell.querySelector('.number').textContent));
const text = (page, selector) => page.$eval(selector, (element) => element.textContent);

async function checkMoveList(browser, problems) {
  const golden = await loadGolden(buildDir, dataDir, 'seed1');
  const { page, context } = await openPage(browser, problems, `${pageUrl}?lang=ja`, {
    media: [{ name: 'prefers-reduced-motion', value: 'reduce' }],
    beforeScripts: watchTheGame,
    consoleProblems: false,
  });
  await page.select('#players', 'two');
  const rows = rowsOf(page);
  // The board and scores as each move left them, as the game showed them.
  const after = [];
  for (let at = 0; at < golden.lines.length - 2; ++at) {
    await typeLine(page, golden.lines[at]);
    await expectRows(rows, screenAfter(golden, at + 1), `the move list, line ${at + 1}`);
    await settled(page);
    const listed = await page.$$eval('#moves > li', (items) => items.length);
    if (listed > after.length) after.push({ board: await boardNumbers(page), scores: await text(page, '#scores') });
  }
  assert.ok(after.length >= 4, 'the move list: moves to step through');
  const live = { board: await boardNumbers(page), scores: await text(page, '#scores'), turn: await text(page, '#turn') };
  const shows = async (move, what) => {
    assert.deepStrictEqual(await boardNumbers(page), after[move - 1].board, `${what}: the board`);
    assert.strictEqual(await text(page, '#scores'), after[move - 1].scores, `${what}: the scores`);
    assert.strictEqual(await text(page, '#turn'), `${move}手目のあとの盤です`, `${what}: the turn line`);
    assert.strictEqual(await page.$$eval('#cells button', (buttons) => buttons.length), 0, `${what}: nothing to take`);
    assert.deepStrictEqual(
      await page.$$eval('#moves > li', (items) => items.map((item) => item.getAttribute('aria-current'))),
      after.map((_, index) => (index === move - 1 ? 'step' : null)),
      `${what}: the move marked in the list`,
    );
    assert.ok(!(await page.$eval('#back-to-game', (button) => button.hidden)), `${what}: Back to the game`);
  };
  const backAtTheGame = async (what) => {
    assert.deepStrictEqual(await boardNumbers(page), live.board, `${what}: the board`);
    assert.strictEqual(await text(page, '#turn'), live.turn, `${what}: the turn line`);
    assert.ok((await page.$$eval('#cells button', (buttons) => buttons.length)) > 0, `${what}: the line to take from`);
    assert.ok(await page.$eval('#back-to-game', (button) => button.hidden), `${what}: no Back to the game`);
  };
  await page.click('#move-list summary');
  await page.click('#moves > li:nth-child(2) button');
  await shows(2, 'move 2 chosen');
  for (const [key, move] of [['ArrowDown', 3], ['ArrowUp', 2], ['Home', 1], ['ArrowUp', 1], ['End', after.length]]) {
    await page.keyboard.press(key);
    await shows(move, `${key} in the list`);
    assert.strictEqual(
      await page.evaluate(() => document.activeElement.closest('li') === document.querySelector('#moves li[aria-current]')),
      true,
      `${key}: the focus on the move shown`,
    );
  }
  await page.keyboard.press('Escape');
  await backAtTheGame('Escape');
  // ◀ and ▶ under the board step through the same boards from the game and
  // back to it, without the list; at the first move ◀ is spent and hands
  // its focus to ▶.
  const last = after.length;
  const steps = [['#previous-move', last - 1], ['#previous-move', last - 2], ['#next-move', last - 1], ['#next-move', null]];
  for (let move = last - 1; move >= 1; --move) steps.push(['#previous-move', move]);
  for (const [button, move] of steps) {
    await page.click(button);
    const what = `${button} to ${move === null ? 'the game' : `move ${move}`}`;
    if (move === null) await backAtTheGame(what);
    else await shows(move, what);
  }
  assert.deepStrictEqual(
    await page.evaluate(() => [document.querySelector('#previous-move').disabled, document.activeElement.id]),
    [true, 'next-move'],
    '◀ at the first move',
  );
  for (let move = 2; move < last; ++move) await page.click('#next-move');
  await page.click('#next-move');
  await backAtTheGame('▶ to the end');
  assert.strictEqual(await page.$eval('#next-move', (button) => button.disabled), true, '▶ at the game');
  // The game goes on beneath a past board, and Back to the game shows it.
  await page.click('#moves > li:nth-child(1) button');
  await shows(1, 'move 1 chosen');
  const at = golden.lines.length - 2;
  await typeLine(page, golden.lines[at]);
  await expectRows(rows, screenAfter(golden, at + 1), 'a move played while a past board is shown');
  await settled(page);
  assert.strictEqual(await text(page, '#turn'), '1手目のあとの盤です', 'a move played: the past board stays');
  await page.click('#back-to-game');
  assert.notDeepStrictEqual(await boardNumbers(page), live.board, 'Back to the game: the board after the new move');
  assert.ok(await page.evaluate(() => document.querySelector('#cells').contains(document.activeElement)), 'Back to the game: the focus on the board');
  await context.close();
  console.log('seed1: each listed move shows the board it left, by tap and by arrow keys; Escape and Back to the game give the game back');
}

// Moves pasted at once are taken back one by one, as typed ones are.
async function checkPastedMoves(browser, problems) {
  const golden = await loadGolden(buildDir, dataDir, 'seed1');
  const { page, context } = await openPage(browser, problems, `${pageUrl}?lang=ja`, {
    beforeScripts: watchTheGame,
    consoleProblems: false,
  });
  await page.select('#players', 'two');
  const rows = rowsOf(page);
  await settled(page);
  const pasted = 4;
  await paste(page, golden.lines.slice(0, pasted).join('\n') + '\n');
  // Pasted lines are echoed as they arrive, before the game reads them:
  // the screen is the golden one only once a move is played again.
  await page.waitForFunction((moves) => document.querySelectorAll('#moves > li').length === moves, {}, pasted - 1);
  await settled(page);
  for (let line = pasted - 1; line >= 1; --line) {
    await page.waitForFunction(() => !document.querySelector('#undo').disabled).catch(() => assert.fail(`pasted: Undo offered at line ${line + 1}`));
    await page.click('#undo');
    await expectRows(rows, screenAfter(golden, line), `pasted: the move of line ${line + 1} taken back`);
  }
  await settled(page);
  assert.ok(await disabled(page, '#undo'), 'pasted: every move taken back');
  await context.close();
  console.log('seed1: moves pasted at once taken back one by one');
}

runInChromium(testArguments, async (browser, problems) => {
  await checkPastedMoves(browser, problems);
  await checkMoveList(browser, problems);
  for (const [name, setup] of kGames) await checkGame(browser, problems, name, setup);
});
