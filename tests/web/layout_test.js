// The page's layout in headless Chromium with a touch screen, at seven
// sizes from a small phone (and a phone with its on-screen keyboard up) to
// a desktop, in Japanese and in English: a first visit asks how to play;
// a short game against the computer, dealt by the Deal button and played by
// tapping cells, shows after every move the turn line, every cell, both
// scores and the last move without scrolling; the transcript opens and
// closes from its button; a seed of one's own deals the console's deal; a
// choice under Players answers the first visit's question, and the next
// visit starts as chosen.
//
//   node layout_test.js BUILD_DIR DATA_DIR CHROMIUM

'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { launchChromium } = require('./chromium.js');
const { expectRows, focusTerminal, rowsOf, screenAfter } = require('./screen.js');
const { loadGolden } = require('./transcripts.js');

const [buildDir, dataDir, chromium] = process.argv.slice(2);
if (!chromium || !fs.existsSync(chromium)) {
  console.log('skipped: no Chromium (Debian: chromium)');
  process.exit(process.env.CI ? 1 : 77);
}
const pageUrl = `file://${path.resolve(buildDir, 'pelsor.html')}`;

// Upright phones, a phone with its keyboard up, a phone held sideways, a
// tablet and a desktop.
const kSizes = [
  [320, 568],
  [360, 740],
  [390, 844],
  [360, 400],
  [740, 360],
  [768, 1024],
  [1280, 800],
];
// Where the transcript opens beside the board at first: a wide screen
// held sideways, taller than a phone.
const kOpenBeside = ([width, height]) => width >= 768 && width > height && height >= 528;
// Moves tapped in each game: enough for the longest lines (the computer's
// take, a score in two digits).
const kMoves = 5;

async function openFresh(browser, problems, [width, height], query) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn') problems.push(`console: ${message.text()}`);
  });
  await page.setViewport({ width, height, hasTouch: true, isMobile: true });
  await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  await page.goto(`${pageUrl}${query}`, { waitUntil: 'load' });
  await page.waitForFunction(() => document.querySelector('#loading').hidden);
  return { page, context };
}

// Run in the page, once it has drawn: each element's box, whether it is
// shown, and the visual viewport.
async function boxesOnThePage(selectors) {
  await new Promise((resolve) => window.requestAnimationFrame(() => window.requestAnimationFrame(resolve)));
  const visual = window.visualViewport;
  const boxes = {};
  for (const selector of selectors) {
    boxes[selector] = [...document.querySelectorAll(selector)].map((element) => {
      const box = element.getBoundingClientRect();
      return {
        top: box.top,
        bottom: box.bottom,
        left: box.left,
        right: box.right,
        shown: element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden',
        text: element.textContent,
      };
    });
  }
  return {
    boxes,
    view: { width: visual.width, height: visual.height },
    scrolled: window.scrollY,
    scrollWidth: document.documentElement.scrollWidth,
  };
}

const boxText = (box) => `${Math.round(box.left)},${Math.round(box.top)}–${Math.round(box.right)},${Math.round(box.bottom)}`;

// Every element the selectors name is shown and wholly in the viewport.
async function expectInView(page, selectors, what) {
  // The board draws an event in the next frame: a busy machine may be a
  // moment behind the turn, so the boxes are read again until every one is
  // shown, for a few seconds at most.
  let measured = await page.evaluate(boxesOnThePage, selectors);
  for (let tries = 0; tries < 30 && !selectors.every((selector) => measured.boxes[selector].length > 0 && measured.boxes[selector].every((box) => box.shown)); ++tries) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    measured = await page.evaluate(boxesOnThePage, selectors);
  }
  const { boxes, view, scrollWidth } = measured;
  for (const selector of selectors) {
    assert.ok(boxes[selector].length > 0, `${what}: ${selector} on the page`);
    for (const box of boxes[selector]) {
      assert.ok(box.shown, `${what}: ${selector} shown`);
      const inside = box.top >= -1 && box.bottom <= view.height + 1 && box.left >= -1 && box.right <= view.width + 1;
      assert.ok(inside, `${what}: ${selector} at ${boxText(box)}, outside ${view.width} × ${view.height}`);
    }
  }
  assert.ok(scrollWidth <= view.width + 1, `${what}: the page is ${scrollWidth} wide in ${view.width}`);
  return boxes;
}

// Waits until the board waits for a tap, or the game is decided.
async function nextTurn(page) {
  await page.waitForFunction(
    () => document.querySelector('#cells button') !== null || document.querySelector('#board-view').classList.contains('over'),
  );
}

// The keypad, where shown, starts on the screen.
async function checkKeypad(page, what) {
  const keypad = await page.evaluate(() => {
    const element = document.querySelector('#keypad');
    const panel = document.querySelector('#transcript');
    return {
      shown: getComputedStyle(element).display !== 'none' && !panel.classList.contains('collapsed'),
      top: element.getBoundingClientRect().top,
      height: window.visualViewport.height,
    };
  });
  if (keypad.shown) assert.ok(keypad.top < keypad.height, `${what}: the keypad starts at ${keypad.top}, below the screen`);
}

// A fresh page at one size in one language: the first visit's question,
// answered there (the computer second, at a level); the Deal button; then
// taps, the board's information in view after each; the transcript's
// button.
async function checkGame(browser, problems, size, language) {
  const what = `${size.join(' × ')}, ${language}`;
  const { page, context } = await openFresh(browser, problems, size, `?lang=${language}`);
  // Every way to play is in sight with the seed question, a keyboard up or
  // not.
  // (A friend on another device is a fourth, only where a server serves
  // the page: friend_test.js.)
  await expectInView(page, ['#turn', '#deal', '#seed-number', '#first-visit-seats button:not([hidden])', '#first-visit-level'], `${what}, first visit`);
  // Upright, the board not yet dealt stays whole under the question; only
  // a keyboard's leftover (360 × 400) or a sideways phone, whose board
  // stands beside it, is let off.
  if (size[1] >= 700) await expectInView(page, ['#cells'], `${what}, first visit: the whole board`);
  assert.strictEqual(await page.$$eval('#first-visit-seats button:not([hidden])', (buttons) => buttons.length), 3, `${what}: three ways to play`);
  await checkKeypad(page, `${what}, the seed question`);
  await page.select('#first-visit-level', 'greedy');
  await page.tap('#first-visit-seats button[data-players="second"]');
  assert.deepStrictEqual(
    await page.$eval('#setup', () => [document.querySelector('#players').value, document.querySelector('#level').value]),
    ['second', 'greedy'],
    `${what}: the first visit's choice is the setup`,
  );
  await page.waitForFunction(() => document.querySelector('#first-visit').hidden);
  await page.waitForSelector('#deal:not([disabled])');
  const deal = await page.$eval('#deal', (button) => button.textContent);
  const seed = Number(deal.match(/\d+/)[0]);
  assert.ok(seed >= 0 && seed <= 32767, `${what}: the deal's seed ${seed}`);
  await page.tap('#deal');
  const kInfo = ['#turn', '#cells .cell', '#scores'];
  let boxes = null;
  for (let move = 0; move < kMoves; ++move) {
    await nextTurn(page);
    boxes = await expectInView(page, move === 0 ? kInfo : [...kInfo, '#last-move'], `${what}, seed ${seed}, move ${move + 1}`);
    await checkKeypad(page, `${what}, move ${move + 1}`);
    const cells = boxes['#cells .cell'];
    const smallest = Math.min(...cells.map((cell) => Math.min(cell.right - cell.left, cell.bottom - cell.top)));
    assert.ok(smallest >= 44, `${what}: a cell of ${smallest} px`);
    if (await page.$eval('#board-view', (view) => view.classList.contains('over'))) break;
    await page.tap('#cells button');
  }
  await nextTurn(page);
  boxes = await expectInView(page, [...kInfo, '#last-move'], `${what}, seed ${seed}, after ${kMoves} moves`);
  const at = (selector) => boxText(boxes[selector][0]);
  const cells = boxes['#cells .cell'];
  console.log(
    `${what}: turn ${at('#turn')}, cells ${boxText({ ...cells[0], right: cells[15].right, bottom: cells[15].bottom })} ` +
      `(${Math.round(cells[0].right - cells[0].left)} px), scores ${at('#scores')}, last move ${at('#last-move')}`,
  );
  // The board as large as the screen allows: its side at least 45 % of the
  // screen's shorter side (an upright tablet's board once had 29 %).
  const side = cells[15].right - cells[0].left;
  assert.ok(side >= 0.45 * Math.min(...size), `${what}: the board's side ${Math.round(side)} px`);

  // A move chosen in the list under the board shows on the board, which
  // comes into view with Back to the game.
  await page.tap('#move-list summary');
  await page.tap('#moves > li:first-child button');
  await expectInView(page, ['#cells .cell', '#back-to-game'], `${what}: a move chosen in the list`);
  await page.tap('#back-to-game');

  // The transcript's button opens and closes it, where it is said to.
  const panel = () =>
    page.evaluate(() => ({
      expanded: document.querySelector('#transcript-toggle').getAttribute('aria-expanded'),
      controls: document.querySelector('#transcript-toggle').getAttribute('aria-controls'),
      collapsed: document.querySelector('#transcript').classList.contains('collapsed'),
      seen: getComputedStyle(document.querySelector('#transcript')).opacity !== '0',
    }));
  const open = kOpenBeside(size);
  assert.deepStrictEqual(await panel(), { expanded: String(open), controls: 'transcript', collapsed: !open, seen: open }, `${what}: the transcript at first`);
  await page.tap('#transcript-toggle');
  assert.deepStrictEqual(await panel(), { expanded: String(!open), controls: 'transcript', collapsed: open, seen: !open }, `${what}: the transcript toggled`);
  if (open) await page.tap('#transcript-toggle');
  // Open, the transcript leaves the turn, the board, the scores and the
  // last move in view with it, move after move, tapped or typed there.
  await page.waitForSelector('.xterm-helper-textarea');
  // A screen held upright has it as a sheet along the bottom; sideways,
  // beside the board, a phone's below the fold of its Transcript button.
  // Either closes from its own button.
  const [width, height] = size;
  const sheet = await page.$eval('#transcript', (panel) => getComputedStyle(panel).position === 'fixed');
  assert.strictEqual(sheet, height >= width || (width < 768 && height > 512), `${what}: the transcript a sheet`);
  const ownClose = await page.$eval('#transcript-close', (button) => button.offsetHeight > 0);
  assert.strictEqual(ownClose, sheet || height <= 512, `${what}: the transcript's own close button`);
  const withTranscript = [...kInfo, '#last-move', '#terminal', ...(ownClose ? ['#transcript-close'] : [])];
  await expectInView(page, withTranscript, `${what}: the transcript opened`);
  await checkKeypad(page, `${what}, the transcript opened`);
  for (let move = 0; move < 2 && !(await page.$eval('#board-view', (view) => view.classList.contains('over'))); ++move) {
    if (move === 0) {
      await page.tap('#cells button');
    } else {
      // The first number of the mover's line, named by its place in it.
      const place = await page.evaluate(() => {
        const cells = [...document.querySelectorAll('#cells .cell')].filter((cell) => cell.querySelector('button'));
        const across = cells.every((cell) => cell.dataset.row === cells[0].dataset.row);
        const number = cells.find((cell) => /\d/.test(cell.textContent) && !cell.classList.contains('marker')) || cells[0];
        return Number(across ? number.dataset.column : number.dataset.row) + 1;
      });
      await focusTerminal(page);
      await page.keyboard.type(String(place));
      await page.keyboard.press('Enter');
    }
    await nextTurn(page);
    await expectInView(page, withTranscript, `${what}, the transcript open, move ${move + 1}`);
  }
  if (!open) await page.tap(ownClose ? '#transcript-close' : '#transcript-toggle');
  // Closed, the board's top is in view again.
  if (!open) await expectInView(page, ['#turn', '#cells .cell'], `${what}: the transcript closed`);
  assert.deepStrictEqual((await panel()).expanded, String(open), `${what}: the transcript closed again`);
  await context.close();
}

// A seed of one's own deals the console's deal for that seed, whether the
// transcript is in sight or not; a choice under Players answers the first
// visit's question, and the next visit starts as chosen without asking.
async function checkOwnSeedAndLaterVisit(browser, problems) {
  const seed1 = await loadGolden(buildDir, dataDir, 'seed1');
  for (const size of [[360, 740], [1280, 800]]) {
    const { page, context } = await openFresh(browser, problems, size, '?lang=ja');
    assert.strictEqual(await page.$eval('#first-visit', (card) => card.hidden), false, `${size}: a first visit asks`);
    await page.select('#players', 'two');
    await page.waitForFunction(() => document.querySelector('#first-visit').hidden);
    await expectRows(rowsOf(page), screenAfter(seed1, 0), `${size}: the seed question`);
    await page.tap('#seed-number');
    await page.keyboard.type('1');
    await page.tap('#seed-deal');
    await expectRows(rowsOf(page), screenAfter(seed1, 1), `${size}: seed 1 dealt from the seed field`);
    assert.strictEqual(await page.$eval('#seed-form', (form) => form.hidden), true, `${size}: no seed question once dealt`);
    // Typing at the terminal, in sight or not, still answers.
    await focusTerminal(page);
    await page.keyboard.type(seed1.lines[1]);
    await page.keyboard.press('Enter');
    await expectRows(rowsOf(page), screenAfter(seed1, 2), `${size}: a move typed`);

    const later = await context.newPage();
    await later.setViewport({ width: size[0], height: size[1], hasTouch: true, isMobile: true });
    await later.goto(`${pageUrl}?lang=ja`, { waitUntil: 'load' });
    await later.waitForFunction(() => document.querySelector('#loading').hidden);
    assert.strictEqual(await later.$eval('#first-visit', (card) => card.hidden), true, `${size}: a later visit does not ask`);
    assert.strictEqual(await later.$eval('#players', (select) => select.value), 'two', `${size}: a later visit as chosen`);
    await context.close();
  }
  console.log('a seed of one\'s own deals the console\'s deal; Players answers the first visit; a later visit starts as chosen');
}

async function main() {
  const { browser, close } = await launchChromium(buildDir, chromium);
  const problems = [];
  try {
    await checkOwnSeedAndLaterVisit(browser, problems);
    for (const size of kSizes) {
      for (const language of ['ja', 'en']) await checkGame(browser, problems, size, language);
    }
    assert.deepStrictEqual(problems, [], 'errors on the page');
  } finally {
    await close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
