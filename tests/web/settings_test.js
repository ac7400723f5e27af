// The page's settings in headless Chromium: hints turned on or off halfway
// through a game apply at once, the game played again with or without
// them (its transcript then the golden one of the same answers); the
// players and the level changed halfway say beside the setup that they
// apply from the next game, and the game goes on as it was; the language
// chosen on the page survives a reload, whatever the address said. Two
// tabs share one saved game, and neither loses the other's in silence.
//
//   node settings_test.js BUILD_DIR DATA_DIR CHROMIUM

'use strict';

const assert = require('assert');
const { chromiumTestArguments, openPage, rowsOf, runInChromium } = require('./page_in_chromium.js');
const { expectRows, focusTerminal, playedUnderNode, screenAfter } = require('./screen.js');
const { loadGolden, transcriptArguments } = require('./transcripts.js');
const { pageTexts } = require('../../web/page_texts.js');

const testArguments = chromiumTestArguments();
const { buildDir, dataDir, pageUrl } = testArguments;

const openSettings = (browser, problems, query, context = null) =>
  openPage(browser, problems, `${pageUrl}${query}`, {
    media: [{ name: 'prefers-reduced-motion', value: 'reduce' }],
    waitForLoad: true,
    context,
  });

async function typeLine(page, line) {
  await focusTerminal(page);
  await page.keyboard.type(line);
  await page.keyboard.press('Enter');
}

const noteText = (page) => page.$eval('#setup-note', (note) => note.textContent);

// Hints off for the first answers of the golden hint game, then on: the
// screen is the golden game's with hints from the start. Then the level
// and the players changed: the note says when they apply, the game goes on
// as the golden one, and a new game takes them and clears the note.
async function checkMidGameSettings(browser, problems) {
  const withHints = await loadGolden(buildDir, dataDir, 'hint');
  const { page, context } = await openSettings(browser, problems, '?lang=ja');
  await page.select('#players', 'second');
  await page.select('#level', 'perfect');
  if (await page.$eval('#hint', (box) => box.checked)) await page.click('#hint');
  const answers = Buffer.from(`${withHints.lines.join('\n')}\n`);
  const plain = await playedUnderNode(buildDir, answers, transcriptArguments(dataDir, 'hint').filter((arg) => arg !== '--hint'));
  await expectRows(rowsOf(page), screenAfter(plain, 0), 'the opening');
  for (let line = 0; line < 3; ++line) {
    await typeLine(page, withHints.lines[line]);
    await expectRows(rowsOf(page), screenAfter(plain, line + 1), `without hints, line ${line + 1}`);
  }
  const legend = () => page.$eval('#hint-legend', (line) => (line.hidden ? null : line.textContent));
  assert.strictEqual(await legend(), null, 'no figures under the cells, no legend');
  await page.click('#hint');
  await expectRows(rowsOf(page), screenAfter(withHints, 3), 'hints turned on halfway');
  await page.waitForFunction((text) => document.querySelector('#hint-legend:not([hidden])')?.textContent === text, {}, pageTexts.ja.hintLegend);
  assert.strictEqual(await noteText(page), '', 'hints apply at once: no note');
  await page.select('#level', 'random');
  assert.strictEqual(await noteText(page), pageTexts.ja.appliesNextGame, 'the level changed halfway');
  await page.select('#level', 'perfect');
  assert.strictEqual(await noteText(page), '', 'the level as the game plays it again');
  await page.select('#players', 'first');
  assert.strictEqual(await noteText(page), pageTexts.ja.appliesNextGame, 'the players changed halfway');
  await page.click('#language button[data-language="en"]');
  assert.strictEqual(await noteText(page), pageTexts.en.appliesNextGame, 'the note in the page\'s language');
  await page.click('#language button[data-language="ja"]');
  await expectRows(rowsOf(page), screenAfter(withHints, 3), 'the game as it was, with the players changed');
  await page.click('#new-game');
  assert.strictEqual(await noteText(page), '', 'a new game as set up: no note');
  await context.close();
  console.log('hints apply at once, the players and the level from the next game, and say so');
}

// The language chosen on the page, against the address and without one.
async function checkLanguageSurvivesReload(browser, problems) {
  for (const [query, chosen] of [
    ['?lang=ja', 'en'],
    ['?lang=en', 'ja'],
    ['', 'en'],
  ]) {
    const { page, context } = await openSettings(browser, problems, query);
    await page.click(`#language button[data-language="${chosen}"]`);
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => document.querySelector('#loading').hidden);
    assert.strictEqual(await page.evaluate(() => document.documentElement.lang), chosen, `${chosen} chosen at "${query}"`);
    const pressed = await page.$eval(`#language button[data-language="${chosen}"]`, (button) => button.getAttribute('aria-pressed'));
    assert.strictEqual(pressed, 'true', `${chosen} chosen at "${query}": its button`);
    await context.close();
  }
  console.log('the language chosen on the page survives a reload, whatever the address said');
}

// Two tabs of one browser: the second takes up the game the first left
// saved; a move there saves over it, which the first then says, offering
// that game, and takes it when asked; a move in the first tells the second
// in turn. Identical games say nothing.
async function checkTwoTabs(browser, problems) {
  const golden = await loadGolden(buildDir, dataDir, 'seed1');
  const says = pageTexts.ja;
  const first = await openSettings(browser, problems, '?lang=ja');
  await first.page.select('#players', 'two');
  const play = async (tab, line, what) => {
    await tab.page.bringToFront();
    await typeLine(tab.page, golden.lines[line]);
    await expectRows(rowsOf(tab.page), screenAfter(golden, line + 1), `${what}, line ${line + 1}`);
  };
  // Polled by time: a tab in the background draws no frames to poll by.
  const keptLines = (tab, count) =>
    tab.page.waitForFunction(
      (lines) => (JSON.parse(localStorage.getItem('pelsor.game')) || { lines: [] }).lines.length === lines,
      { polling: 100 },
      count,
    );
  const noteShown = (tab) =>
    tab.page.waitForFunction(() => !document.getElementById('other-tab').hidden, { polling: 100, timeout: 20000 });
  const noteHidden = (tab) => tab.page.$eval('#other-tab', (note) => note.hidden);
  for (let line = 0; line < 3; ++line) await play(first, line, 'the first tab');
  await keptLines(first, 3);
  const second = await openSettings(browser, problems, '?lang=ja', first.context);
  await expectRows(rowsOf(second.page), screenAfter(golden, 3), 'the second tab takes up the saved game');
  await keptLines(second, 3);
  assert.ok(await noteHidden(first), 'the same game kept again says nothing');
  await play(second, 3, 'the second tab');
  await noteShown(first);
  assert.strictEqual(await first.page.$eval('#other-tab-text', (text) => text.textContent), says.otherTabSaved, 'the first tab says so');
  await first.page.bringToFront();
  await first.page.evaluate(() => {
    window.confirm = () => true;
  });
  await first.page.click('#open-other-tab');
  await expectRows(rowsOf(first.page), screenAfter(golden, 4), 'the first tab goes on with the second tab\'s game');
  assert.ok(await noteHidden(first), 'and says no more of it');
  await play(first, 4, 'the first tab again');
  await noteShown(second);
  await first.context.close();
  console.log('two tabs: the one saved over says so, offers the other\'s game and takes it; a move tells the other');
}

runInChromium(testArguments, async (browser, problems) => {
  await checkMidGameSettings(browser, problems);
  await checkTwoTabs(browser, problems);
  await checkLanguageSurvivesReload(browser, problems);
});
