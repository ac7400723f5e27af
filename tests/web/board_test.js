// The page's board in headless Chromium with a touch screen: whole golden
// games played by tapping alone, between two people and against the
// computer in each seat, at six screen sizes from a small phone to a
// desktop, with the transcript checked after every tap; the board in view
// after every move and the result and New game at the end; nothing typed
// or tapped while the computer moves reaches the game; what the live region
// says; every control at 7:1 contrast in both schemes; a tap on the marker
// and on an empty cell; New game asking only once a move has been made and
// until the game is decided; the result card with Play again in view and
// focused at the end, and the end kept in view while the closing answer
// is typed; Deal tapped at the first paint, or as a seat is first chosen,
// dealt once the game asks.
//
//   node board_test.js BUILD_DIR DATA_DIR CHROMIUM

'use strict';

const assert = require('assert');
const path = require('path');
const { chromiumTestArguments, openPage, rowsOf, runInChromium } = require('./page_in_chromium.js');
const { expectRows, focusTerminal, playedUnderNode, screenAfter } = require('./screen.js');
const { cellsOnThePage, playByTapping } = require('./tapping.js');
const { loadGolden } = require('./transcripts.js');

const testArguments = chromiumTestArguments();
const { buildDir, dataDir, pageUrl } = testArguments;

const kSizes = [
  [320, 568],
  [360, 740],
  [390, 844],
  [740, 360],
  [768, 1024],
  [1280, 800],
];
// Two people, the computer first, the computer second answering an ordinal
// question, and hints with the person's ordinal questions.
const kTapped = ['seed1', 'computer_first_tapped', 'computer_second', 'hint'];

function loadTranscript(name) {
  return loadGolden(buildDir, dataDir, name);
}

// The board's tests look as a Japanese browser on a touch screen would.
const openSized = (browser, problems, viewport, media = []) =>
  openPage(browser, problems, pageUrl, {
    viewport,
    touch: true,
    media,
    acceptDialogs: false,
    beforeScripts: () =>
      Object.defineProperty(navigator, 'languages', { get: () => ['ja', 'en'], configurable: true }),
  });

// The page's choice of players, level and hints for a game's arguments.
async function choose(page, args) {
  const value = (name) => {
    const at = args.findIndex((arg) => arg === name || arg.startsWith(`${name}=`));
    if (at === -1) return null;
    return args[at].includes('=') ? args[at].slice(name.length + 1) : args[at + 1];
  };
  await page.select('#players', value('--computer') || 'two');
  if (value('--computer')) await page.select('#level', value('--level') || 'perfect');
  const hint = await page.$eval('#hint', (box) => box.checked);
  if (hint !== args.includes('--hint')) await page.click('#hint');
}

function tappingOps(page, extra = {}) {
  return {
    cells: () => page.evaluate(cellsOnThePage),
    tap: (row, column) => page.tap(`.cell[data-row="${row}"][data-column="${column}"] button`),
    rows: rowsOf(page),
    // The seed in the board's own field, as a player answers it there.
    typeSeed: async (seed) => {
      await page.waitForSelector('#seed-deal:not([disabled])');
      await page.tap('#seed-number');
      await page.keyboard.type(seed);
      await page.tap('#seed-deal');
    },
    ...extra,
  };
}

// Whether the element is wholly inside the viewport.
function inView(page, selector) {
  return page.$eval(selector, (element) => {
    const box = element.getBoundingClientRect();
    const view = window.visualViewport || { height: window.innerHeight, width: window.innerWidth };
    return box.top >= -1 && box.bottom <= view.height + 1 && box.left >= -1 && box.right <= view.width + 1;
  });
}

async function checkTappedGames(browser, problems, games) {
  for (const size of kSizes) {
    for (const name of kTapped) {
      const { page, context } = await openSized(browser, problems, size, [
        { name: 'prefers-reduced-motion', value: 'reduce' },
      ]);
      const what = `${name} at ${size.join(' × ')}`;
      await choose(page, games[name].args);
      const openAtFirst = await page.$eval('#transcript', (panel) => !panel.classList.contains('collapsed'));
      await expectRows(rowsOf(page), screenAfter(games[name], 0), `${what}: the opening`);
      // Opened to read it, closed again: the board's layout as it starts.
      if (!openAtFirst) await page.evaluate(() => document.querySelector('#transcript-toggle').click());
      let taps = 0;
      await playByTapping(
        tappingOps(page, {
          afterTap: async (step) => {
            assert.ok(await inView(page, '#cells'), `${step}: the board in view`);
            const smallest = await page.$$eval('#cells button', (buttons) =>
              Math.min(...buttons.map((button) => Math.min(button.offsetWidth, button.offsetHeight))),
            );
            assert.ok(smallest >= 44 || smallest === Infinity, `${step}: a tappable cell of ${smallest} px`);
            // The READMEs show the board on a phone held upright, with hints.
            taps += 1;
            if (name === 'hint' && size[0] === 360 && taps === 2) {
              await page.screenshot({ path: path.join(buildDir, 'pelsor-board-phone.png') });
            }
          },
        }),
        games[name],
        what,
      );
      await page.waitForFunction(() => document.querySelector('#board-view').classList.contains('over'));
      // The game ended by a tap: the result card's Play again takes the focus.
      await page
        .waitForFunction(() => document.activeElement === document.querySelector('#play-again'))
        .catch(() => assert.fail(`${what}: Play again focused at the end`));
      for (const selector of ['#new-game', '#turn', '#play-again']) {
        assert.ok(await inView(page, selector), `${what}: ${selector} in view at the end`);
      }
      // Typing the closing answer keeps the end in view.
      if (name === 'seed1') {
        await focusTerminal(page);
        await page.keyboard.type('x');
        await page.keyboard.press('Enter');
        await page.waitForFunction(() => document.querySelector('#status').textContent !== '');
        await page.evaluate(() => new Promise((resolve) => window.requestAnimationFrame(() => window.requestAnimationFrame(resolve))));
        for (const selector of ['#new-game', '#turn', '#play-again']) {
          assert.ok(await inView(page, selector), `${what}: ${selector} in view after the closing answer`);
        }
      }
      await context.close();
    }
    console.log(`${size.join(' × ')}: ${kTapped.join(', ')} played by tapping alone`);
  }
}

// While the computer moves (its pause, 600 ms), taps on the board and the
// keypad and keys typed reach nothing: the game goes on as the transcript.
// The live region says what the computer took, and at the end the result.
async function checkTheComputersTurn(browser, problems, game) {
  const { page, context } = await openSized(browser, problems, [390, 844]);
  await choose(page, game.args);
  await expectRows(rowsOf(page), screenAfter(game, 0), 'the computer second: the opening');
  let tapped = 0;
  const ops = tappingOps(page, {
    tap: async (row, column) => {
      await page.tap(`.cell[data-row="${row}"][data-column="${column}"] button`);
      if (tapped++ > 2) return;
      // The computer's turn, within its pause: nothing is tappable, and
      // taps on the cells and the keypad and text typed count for nothing.
      const during = await page.evaluate(async () => {
        // The board is drawn a frame after the answer.
        await new Promise((resolve) => window.requestAnimationFrame(() => window.requestAnimationFrame(resolve)));
        const noButtons = document.querySelectorAll('#cells button').length === 0;
        for (const cell of document.querySelectorAll('#cells .cell')) cell.click();
        document.querySelector('#keypad button[data-key="2"]').click();
        const area = document.querySelector('.xterm-helper-textarea');
        area.dispatchEvent(new InputEvent('input', { inputType: 'insertText', data: '7', bubbles: true }));
        document.querySelector('#keypad button[data-key="enter"]').click();
        return noButtons && document.querySelectorAll('#cells button').length === 0;
      });
      assert.ok(during, 'no cell tappable while the computer moves');
      await page.keyboard.type('5');
      await page.keyboard.press('Enter');
    },
    afterTap: async (step) => {
      // Emptied, then said a moment later: said again even where the same.
      await page
        .waitForFunction(() => /コンピューターが\d行\d列の\d+を取りました|の番|の勝ち|引き分け/.test(document.querySelector('#announce').textContent))
        .catch(() => assert.fail(`${step}: the live region says nothing of the move`));
    },
  });
  await playByTapping(ops, game, 'the computer second, with stray taps and keys');
  await page.waitForFunction(() => /あなたの勝ち|コンピューターの勝ち|引き分け/.test(document.querySelector('#announce').textContent));
  assert.match(await page.$eval('#turn', (turn) => turn.textContent), /の勝ち|引き分け/);
  await context.close();
  console.log('the computer moves: stray taps and keys reach nothing; the live region says its take and the result');
}

// A swipe on the transcript scrolls its earlier turns, not the page.
async function checkSwipe(browser, problems) {
  const { page, context } = await openSized(browser, problems, [360, 740]);
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  for (let move = 0; move < 6; ++move) {
    // The last board goes a frame after the answer.
    await new Promise((resolve) => setTimeout(resolve, 100));
    await tapWhenShown(page, '.cell.marker button');
  }
  await page.waitForSelector('#cells button');
  // On a phone held upright the transcript is a tap away; its terminal
  // comes a few frames later.
  await page.tap('#transcript-toggle');
  await page.waitForSelector('.xterm-rows > div');
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const before = await page.evaluate(() => ({
    y: window.scrollY,
    top: document.querySelector('.xterm-rows > div').textContent,
  }));
  const middle = await page.$eval('#terminal', (terminal) => {
    const box = terminal.getBoundingClientRect();
    return { x: box.x + box.width / 2, y: box.y + box.height / 3 };
  });
  const session = await page.createCDPSession();
  await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [middle] });
  for (let down = 10; down <= 200; down += 10) {
    await session.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: middle.x, y: middle.y + down }] });
  }
  await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await new Promise((resolve) => setTimeout(resolve, 300));
  const after = await page.evaluate(() => ({
    y: window.scrollY,
    top: document.querySelector('.xterm-rows > div').textContent,
  }));
  assert.strictEqual(after.y, before.y, 'the page stays where it was');
  assert.notStrictEqual(after.top, before.top, 'the transcript shows earlier turns');
  await context.close();
  console.log('a swipe on the transcript scrolls its earlier turns, not the page');
}

// Taps a cell's button once the board, drawn a frame after each event,
// shows it.
async function tapWhenShown(page, selector) {
  await page.waitForSelector(selector);
  await page.tap(selector);
}

// A tap on the marker's own cell answers -1, but not as the second tap of a
// double tap on the cell it took; on an empty cell, 0; New game
// deals at once, and asks only once a move has been made, and no longer at
// the closing question.
async function checkMarkerAndEmptyCells(browser, problems) {
  const game = await playedUnderNode(buildDir, Buffer.from('0\n9\n-1\n0\n'));
  const seed1 = await playedUnderNode(buildDir, Buffer.from('1\n'));
  const { page, context } = await openSized(browser, problems, [1280, 800]);
  // The deals of New game, from the page's random source fixed here.
  const dealNext = (seed) =>
    page.evaluate((value) => {
      Math.random = () => value / 32768;
    }, seed);
  let asked = 0;
  page.on('dialog', (dialog) => {
    asked += 1;
    dialog.accept();
  });
  await dealNext(0);
  await page.tap('#new-game');
  assert.strictEqual(asked, 0, 'New game before any move asks nothing');
  await expectRows(rowsOf(page), screenAfter(game, 1), 'a new game, dealt at once');
  // The 9 double-tapped, as a hurried finger does, and a tap on the + the
  // board still shows: neither plays anything for the other player, the
  // first before the game has taken the 9, the second once the 9's cell
  // holds the other player's +.
  const secondTapAfter = await page.evaluate(async () => {
    const frame = () => new Promise((resolve) => window.requestAnimationFrame(resolve));
    const nine = '.cell[data-row="0"][data-column="2"] button';
    while (document.querySelector(nine) === null) await frame();
    const first = performance.now();
    document.querySelector(nine).click();
    document.querySelector('.cell.marker button').click();
    const marker = '.cell.marker[data-row="0"][data-column="2"] button';
    while (document.querySelector(marker) === null) await frame();
    document.querySelector(marker).click();
    return performance.now() - first;
  });
  // A machine too busy to draw the next turn within the double tap's time
  // (the page's 500 ms) checks nothing of it: its second tap was a move.
  const movesListed = () => page.$$eval('#moves > li', (items) => items.length);
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 300)));
  if (secondTapAfter < 450) {
    await expectRows(rowsOf(page), screenAfter(game, 2), `a double tap ${Math.round(secondTapAfter)} ms apart: one move`);
    assert.strictEqual(await movesListed(), 1, 'a double tap: one move');
  } else {
    console.log(`the double tap came ${Math.round(secondTapAfter)} ms apart, too late to check here`);
  }
  // A tap on the + well after the last one is the other player's -1.
  if ((await movesListed()) === 1) {
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 600)));
    await tapWhenShown(page, '.cell.marker button');
  }
  await expectRows(rowsOf(page), screenAfter(game, 3), 'the marker tapped: -1');
  await tapWhenShown(page, '.cell[data-row="0"][data-column="1"] button'); // empty since the first take
  await expectRows(rowsOf(page), screenAfter(game, 4), 'an empty cell tapped: 0');
  await dealNext(1);
  await page.tap('#new-game');
  assert.strictEqual(asked, 1, 'New game after a move asks');
  await expectRows(rowsOf(page), screenAfter(seed1, 1), 'a new game after a move');
  await page.waitForSelector('#cells button');
  for (const line of ['1', '4', '10', '4', '3', '1', '1']) {
    await page.waitForSelector('#cells button');
    await focusTerminal(page);
    await page.keyboard.type(line);
    await page.keyboard.press('Enter');
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  // At the closing question there is nothing left to give up.
  await page.waitForFunction(() => !document.querySelector('#play-again').hidden);
  await page.tap('#new-game');
  assert.strictEqual(asked, 1, 'New game at the closing question asks nothing');
  await context.close();
  console.log('the marker tapped answers -1, an empty cell 0; New game deals at once, and asks only once a move is made');
}

// The board plays before the terminal is there: Deal, tapped the moment the
// game asks for the seed, deals, and the terminal, built afterwards, shows
// that game from its start.
async function checkPlaysBeforeTheTerminal(browser, problems) {
  const { page, context } = await openPage(browser, problems, pageUrl, {
    viewport: [390, 844],
    beforeScripts: () => {
      Object.defineProperty(navigator, 'languages', { get: () => ['ja', 'en'], configurable: true });
      new MutationObserver((changes, observer) => {
        const deal = document.querySelector('#deal');
        if (!deal || deal.disabled) return;
        observer.disconnect();
        window.terminalWhenDealt = document.querySelector('.xterm') !== null;
        window.dealtSeed = deal.textContent.replace(/\D/g, '');
        deal.click();
      }).observe(document, { childList: true, subtree: true, attributes: true });
    },
  });
  await page.waitForSelector('#cells button');
  const { terminalWhenDealt, dealtSeed } = await page.evaluate(() => ({
    terminalWhenDealt: window.terminalWhenDealt,
    dealtSeed: window.dealtSeed,
  }));
  assert.strictEqual(terminalWhenDealt, false, 'Deal was tappable before the terminal was built');
  const dealt = await playedUnderNode(buildDir, Buffer.from(`${dealtSeed}\n`));
  await expectRows(rowsOf(page), screenAfter(dealt, 1), 'the terminal shows the game dealt before it came');
  // A seat chosen on a first visit starts another game; Deal tapped at once,
  // while that game still starts, deals it.
  await context.close();
  const fresh = await openPage(browser, problems, `${pageUrl}?lang=ja`, { viewport: [390, 844] });
  await fresh.page.waitForSelector('#deal:not([disabled])');
  const chosen = await fresh.page.evaluate(() => {
    const players = document.querySelector('#players');
    players.value = 'first';
    players.dispatchEvent(new Event('change', { bubbles: true }));
    const deal = document.querySelector('#deal');
    const tappable = !deal.disabled;
    deal.click();
    return { tappable, seed: deal.textContent.replace(/\D/g, ''), level: document.querySelector('#level').value };
  });
  assert.ok(chosen.tappable, 'Deal takes a tap while the game chosen starts');
  await fresh.page.waitForSelector('#cells button');
  const againstTheComputer = await playedUnderNode(buildDir, Buffer.from(`${chosen.seed}\n`), [
    '--computer=first',
    `--level=${chosen.level}`,
    '--lang=ja',
  ]);
  await expectRows(rowsOf(fresh.page), screenAfter(againstTheComputer, 1), 'the deal tapped as the seat was chosen');
  await fresh.context.close();
  console.log('the board plays before the terminal is built, and the terminal shows what it missed; a deal tapped while a game starts is played');
}

// Every control, the cells and the keypad at 7:1 contrast or more, in both
// schemes; disabled controls apart.
async function checkContrast(browser, problems) {
  const seed1 = await playedUnderNode(buildDir, Buffer.from('1\n'));
  for (const scheme of ['light', 'dark']) {
    const { page, context } = await openSized(browser, problems, [1280, 800], [
      { name: 'prefers-color-scheme', value: scheme },
    ]);
    // Typed once the game asks, not while the terminal's script still loads.
    await expectRows(rowsOf(page), screenAfter(seed1, 0), `${scheme}: the seed question`);
    // The seed question with Deal, and the first visit's question.
    await page.waitForSelector('#deal:not([disabled])');
    const atTheSeed = await page.evaluate(contrastRatios);
    await focusTerminal(page);
    await page.keyboard.type('1');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#cells button');
    const ratios = [...atTheSeed, ...(await page.evaluate(contrastRatios))];
    for (const { selector, ratio, text } of ratios) {
      assert.ok(ratio >= 7, `${scheme}: ${selector} "${text}" at ${ratio}:1`);
    }
    await context.close();
  }
  console.log('every control at 7:1 or more, in the light and the dark scheme');
}

// Run in the page: the contrast of every control shown, the cells and the
// turn line against their backgrounds.
function contrastRatios() {
  const channel = (value) => {
    const c = value / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  const parse = (color) => color.match(/[\d.]+/g).slice(0, 4).map(Number);
  const luminance = ([r, g, b]) => 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
  // The background an element shows: its own, or the nearest opaque one.
  const backgroundOf = (element) => {
    for (let at = element; at; at = at.parentElement) {
      const parts = parse(getComputedStyle(at).backgroundColor);
      if (parts.length < 4 || parts[3] > 0) return parts;
    }
    return parse(getComputedStyle(document.documentElement).backgroundColor);
  };
  const found = [];
  const selectors = ['button', 'select', 'input', '#keypad button', '.cell', '.cell.in-line', '.cell.marker', '#turn', 'summary'];
  for (const selector of selectors) {
    for (const element of document.querySelectorAll(selector)) {
      if (element.disabled || element.offsetParent === null) continue;
      const text = luminance(parse(getComputedStyle(element).color));
      const back = luminance(backgroundOf(element));
      const ratio = (Math.max(text, back) + 0.05) / (Math.min(text, back) + 0.05);
      found.push({ selector, ratio: Math.round(ratio * 10) / 10, text: element.textContent.slice(0, 12) });
    }
  }
  return found;
}

runInChromium(testArguments, async (browser, problems) => {
  const games = {};
  for (const name of kTapped) games[name] = await loadTranscript(name);
  await checkPlaysBeforeTheTerminal(browser, problems);
  await checkMarkerAndEmptyCells(browser, problems);
  await checkSwipe(browser, problems);
  await checkContrast(browser, problems);
  await checkTheComputersTurn(browser, problems, games.computer_second);
  await checkTappedGames(browser, problems, games);
});
