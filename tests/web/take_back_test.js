// Taking moves back on the page, in headless Chromium: golden games typed
// answer by answer, with Undo after each of a person's moves and Redo
// after it. After Undo the screen is the golden transcript of the game
// without that move's answers (against the computer, its reply goes too);
// after Redo it is the golden one again; an answer typed after Undo, or a
// new game, leaves nothing to redo.
//
//   node take_back_test.js BUILD_DIR DATA_DIR CHROMIUM

'use strict';

const assert = require('assert');
const { chromiumTestArguments, openPage, rowsOf, runInChromium, watchTheGame } = require('./page_in_chromium.js');
const { expectRows, screenAfter } = require('./screen.js');
const { loadGolden } = require('./transcripts.js');

const testArguments = chromiumTestArguments();
const { buildDir, dataDir, pageUrl } = testArguments;

const settled = (page) =>
  page
    .waitForFunction(() => window.gameWaits === true)
    .then(() => page.evaluate(() => new Promise((resolve) => window.requestAnimationFrame(() => window.requestAnimationFrame(resolve)))));

async function typeLine(page, line) {
  await settled(page);
  await page.focus('.xterm-helper-textarea');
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

runInChromium(testArguments, async (browser, problems) => {
  for (const [name, setup] of kGames) await checkGame(browser, problems, name, setup);
});
