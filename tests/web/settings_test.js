// The page's settings in headless Chromium: hints turned on or off halfway
// through a game apply at once, the game played again with or without
// them (its transcript then the golden one of the same answers); the
// players and the level changed halfway say beside the setup that they
// apply from the next game, and the game goes on as it was; the language
// chosen on the page survives a reload, whatever the address said.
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

const openSettings = (browser, problems, query) =>
  openPage(browser, problems, `${pageUrl}${query}`, {
    media: [{ name: 'prefers-reduced-motion', value: 'reduce' }],
    waitForLoad: true,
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

runInChromium(testArguments, async (browser, problems) => {
  await checkMidGameSettings(browser, problems);
  await checkLanguageSurvivesReload(browser, problems);
});
