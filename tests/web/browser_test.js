// The page in a real browser: headless Chromium, driven by puppeteer-core,
// opens pelsor.html from file:// and is played as a person plays it, key by
// key. After every line typed, the terminal's rows on the page must show
// the golden transcript's text with each typed line echoed where it was
// typed. It also checks Ctrl-D, a whole transcript pasted at once, Ctrl-C,
// a new game after the end, every way of typing arriving once, a phone's
// screen played on the keypad, a reload in the middle of a game, Enter after
// the end, full-width digits, a browser without WebAssembly, the dark scheme
// and reduced motion, the script policy, Backspace across a wrapped row, a
// big paste, that the page asked nothing of the network and logged no
// error, and it saves screenshots.
//
//   node browser_test.js BUILD_DIR DATA_DIR CHROMIUM

'use strict';

const assert = require('assert');
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const { launchChromium } = require('./chromium.js');
const { paste } = require('./page_in_chromium.js');
const { expectRows, focusTerminal, playedUnderNode: playedUnder, screenAfter, withoutTrailingEmptyRows } = require('./screen.js');
const { loadGolden, transcriptNames } = require('./transcripts.js');

const [buildDir, dataDir, chromium] = process.argv.slice(2);
if (!chromium || !fs.existsSync(chromium)) {
  console.log('skipped: no Chromium (Debian: chromium)');
  process.exit(process.env.CI ? 1 : 77);
}
const pageUrl = `file://${path.resolve(buildDir, 'pelsor.html')}`;
const playedUnderNode = (input, args) => playedUnder(buildDir, input, args);
// The terminal's rows as the page shows them.
function shownRows(page) {
  return page.$$eval('.xterm-rows > div', (rows) =>
    rows.map((row) => row.textContent.replace(/\u00a0/g, ' ').trimEnd()),
  );
}

// Waits until the screen shows the end of `text` (see screen.js).
function expectScreen(page, text, what) {
  return expectRows(() => shownRows(page), text, what);
}

async function statusText(page) {
  return page.$eval('#status', (status) => status.textContent);
}

// A golden transcript, and where its output stands when the game waits for
// each line: from the page's game under Node.js, checked against the
// transcript's Shift_JIS bytes.
function loadTranscript(name) {
  return loadGolden(buildDir, dataDir, name);
}

// Chooses on the page the language, the players, level and hints that the
// game's arguments name. Before the first move each choice is the game's
// about to start: the page restarts it, and asks nothing.
async function chooseOnThePage(page, args) {
  const value = (name) => {
    const at = args.findIndex((arg) => arg === name || arg.startsWith(`${name}=`));
    if (at === -1) return null;
    return args[at].includes('=') ? args[at].slice(name.length + 1) : args[at + 1];
  };
  const asked = [];
  const ask = (dialog) => {
    asked.push(dialog.message());
    dialog.accept();
  };
  page.on('dialog', ask);
  await page.click(`#language button[data-language="${value('--lang') || 'ja'}"]`);
  await page.select('#players', value('--computer') || 'two');
  if (value('--computer')) await page.select('#level', value('--level') || 'perfect');
  const hint = await page.$eval('#hint', (box) => box.checked);
  if (hint !== args.includes('--hint')) await page.click('#hint');
  page.off('dialog', ask);
  assert.deepStrictEqual(asked, [], 'a choice before the first move asks nothing');
  await focusTerminal(page);
}

function watch(page, problems) {
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn') problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`failed request: ${request.url()}`));
  page.on('request', (request) => {
    if (request.url().split('?')[0] !== pageUrl) problems.push(`request: ${request.url()}`);
  });
}

// A page in the browser's own context, whose storage the pages opened so
// share.
async function openPage(browser, problems) {
  const context = browser.defaultBrowserContext();
  return (await openFreshPage(browser, problems, { context, viewport: { width: 1000, height: 900 } })).page;
}

// Types text as an input method commits it: composed, then committed; and
// waits, as a person would, to see it on the screen before the next key.
async function typeThroughInputMethod(page, text) {
  const count = async () => (await shownRows(page)).join('\n').split(text).length;
  const before = await count();
  const session = await page.createCDPSession();
  await session.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
  await session.send('Input.insertText', { text });
  await session.detach();
  const deadline = Date.now() + 5000;
  while ((await count()) === before && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

// Text committed with no key behind it, as dictation or a picker commits it.
async function insertText(page, text) {
  const session = await page.createCDPSession();
  await session.send('Input.insertText', { text });
  await session.detach();
}

// Types a line and Enter: ASCII as keys, a tab as text, anything else
// through the input method.
async function typeLine(page, line, slip) {
  // A slip, taken back: a wrong digit, then Backspace.
  if (slip) {
    await page.keyboard.type('9');
    await page.keyboard.press('Backspace');
  }
  for (const character of line) {
    // Tab moves the focus on a page: a tab is typed as text.
    if (character === '\t') await insertText(page, '\t');
    else if (character >= ' ' && character <= '~') await page.keyboard.type(character);
    else await typeThroughInputMethod(page, character);
  }
  await page.keyboard.press('Enter');
}

async function pressWithControl(page, key) {
  await page.keyboard.down('Control');
  await page.keyboard.press(key);
  await page.keyboard.up('Control');
}

// A page in a browser context of its own: storage that no other page has
// touched, unless `context` is given.
async function openFreshPage(
  browser,
  problems,
  { context = null, viewport = null, media = [], beforeLoad = null, query = '' } = {},
) {
  const own = context || (await browser.createBrowserContext());
  const page = await own.newPage();
  watch(page, problems);
  if (viewport) await page.setViewport(viewport);
  if (media.length > 0) await page.emulateMediaFeatures(media);
  // A browser set to Japanese, as the players' are; headless Chromium
  // reports English whatever --lang says.
  await page.evaluateOnNewDocument(() =>
    Object.defineProperty(navigator, 'languages', { get: () => ['ja', 'en'], configurable: true }),
  );
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.goto(pageUrl + query, { waitUntil: 'load' });
  return { page, context: own };
}

// New game deals at once, from the page's random source: fixed here, so
// that the deal is `seed`'s.
function dealNext(page, seed) {
  return page.evaluate((value) => {
    Math.random = () => value / 32768;
  }, seed);
}

// Starts a new game from the button, giving up the one under way.
async function newGameGivingUp(page) {
  page.once('dialog', (dialog) => dialog.accept());
  await page.click('#new-game');
  await focusTerminal(page);
}

// Run in the page: an input method's composition of `text` and its commit,
// as `order` (an engine) sends the events.
function compose(text, order) {
  const area = document.querySelector('.xterm-helper-textarea');
  const fire = (event) => area.dispatchEvent(event);
  fire(new CompositionEvent('compositionstart', { data: '', bubbles: true }));
  fire(new CompositionEvent('compositionupdate', { data: text, bubbles: true }));
  area.value = text;
  fire(new InputEvent('input', { inputType: 'insertCompositionText', data: text, isComposing: true, bubbles: true }));
  if (order === 'safari') fire(new KeyboardEvent('keydown', { key: 'Enter', keyCode: 229, bubbles: true }));
  fire(new CompositionEvent('compositionend', { data: text, bubbles: true }));
  if (order === 'firefox') {
    fire(new InputEvent('input', { inputType: 'insertCompositionText', data: text, isComposing: false, bubbles: true }));
  }
}

// Every way of typing, each many times so that a race would show: the seed
// 1718 typed so, then Enter, must deal seed 1718, its digits arriving once
// each, with the terminal's screen-reader mode on.
// Each way types 1718 at the first move of the game New game deals, seed
// 1718's, whose row has no such number.
async function checkInputPaths(browser, problems) {
  const game = await playedUnderNode(Buffer.from('1718\n1718\n'));
  const { page, context } = await openFreshPage(browser, problems);
  await dealNext(page, 1718);
  const session = await page.createCDPSession();
  const key229 = async (type) =>
    session.send('Input.dispatchKeyEvent', { type, windowsVirtualKeyCode: 229, nativeVirtualKeyCode: 229, key: 'Unidentified', code: '' });
  const softBackspace = () =>
    page.evaluate(() => {
      const area = document.querySelector('.xterm-helper-textarea');
      area.dispatchEvent(new InputEvent('input', { inputType: 'deleteContentBackward', bubbles: true }));
    });
  const ways = {
    keys: async (text) => page.keyboard.type(text),
    'insertText alone': async (text) => {
      for (const character of text) await session.send('Input.insertText', { text: character });
    },
    'key code 229 around each insertText': async (text) => {
      for (const character of text) {
        await key229('rawKeyDown');
        await session.send('Input.insertText', { text: character });
        await key229('keyUp');
      }
    },
    'a soft Backspace': async (text) => {
      await session.send('Input.insertText', { text: `${text}9` });
      await key229('rawKeyDown');
      await softBackspace();
      await key229('keyUp');
    },
    composition: async (text) => {
      await session.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
      await session.send('Input.insertText', { text });
    },
    // The same commit in the orders of the other engines, Enter right
    // after: Firefox sends an input event after compositionend; Safari, when
    // Enter confirms the conversion, the Enter key (code 229) before it.
    'composition as Firefox orders it': (text) => page.evaluate(compose, text, 'firefox'),
    'composition as Safari orders it': (text) => page.evaluate(compose, text, 'safari'),
    paste: (text) => paste(page, text),
  };
  for (const [way, type] of Object.entries(ways)) {
    for (let time = 0; time < 8; ++time) {
      await newGameGivingUp(page);
      await expectScreen(page, screenAfter(game, 1), `${way}: a new game`);
      await type('1718');
      await page.keyboard.press('Enter');
      await expectScreen(page, screenAfter(game, 2), `${way}, time ${time + 1}`);
    }
    console.log(`typed by ${way}: each character once, 8 times`);
  }
  await session.detach();
  await context.close();
}

// Whether the row of the cursor is inside the visual viewport, and nothing
// is wider than the page.
async function cursorInSightAndNoSidewaysScroll(page, what) {
  const seen = await page.evaluate(() => {
    const rows = document.querySelectorAll('.xterm-rows > div');
    let cursor = null;
    rows.forEach((row) => {
      if (row.querySelector('.xterm-cursor')) cursor = row.getBoundingClientRect();
    });
    const visual = window.visualViewport;
    return {
      cursor: cursor && { top: cursor.top, bottom: cursor.bottom },
      top: visual.offsetTop,
      bottom: visual.offsetTop + visual.height,
      scrollWidth: document.documentElement.scrollWidth,
      clientWidth: document.documentElement.clientWidth,
    };
  });
  assert.ok(seen.cursor, `${what}: a cursor row`);
  assert.ok(seen.cursor.top >= seen.top - 1 && seen.cursor.bottom <= seen.bottom + 1,
    `${what}: the cursor's row ${JSON.stringify(seen.cursor)} is outside the visual viewport ${seen.top} to ${seen.bottom}`);
  assert.ok(seen.scrollWidth <= seen.clientWidth, `${what}: the page is ${seen.scrollWidth} wide in ${seen.clientWidth}`);
}

// A phone held upright and sideways, by touch: a whole game on the keypad
// alone, the line being answered in sight after every line.
async function checkPhone(browser, problems, seed1) {
  // The keypad types digits and '-': the closing answer is a 1.
  const keyed = seed1.lines.map((line) => (/^-?\d+$/.test(line) ? line : '1'));
  const game = await playedUnderNode(Buffer.from(keyed.map((line) => `${line}\n`).join('')));
  for (const [width, height] of [[360, 740], [740, 360]]) {
    const { page, context } = await openFreshPage(browser, problems, {
      viewport: { width, height, isMobile: true, hasTouch: true, deviceScaleFactor: 1 },
    });
    // The transcript, where the keypad types, is a tap away on a phone.
    await page.tap('#transcript-toggle');
    assert.ok(await page.$eval('#keypad', (keypad) => getComputedStyle(keypad).display !== 'none'), 'the keypad on a touch screen');
    const sizes = await page.$$eval('#keypad button', (buttons) =>
      buttons.map((button) => [button.textContent, button.getBoundingClientRect().width, button.getBoundingClientRect().height]),
    );
    assert.deepStrictEqual(sizes.map(([text]) => text), ['1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '⌫', '⏎']);
    for (const [text, w, h] of sizes) assert.ok(w >= 44 && h >= 44, `the key ${text} is ${w} × ${h}`);
    await expectScreen(page, screenAfter(game, 0), `${width} × ${height}: the opening`);
    await cursorInSightAndNoSidewaysScroll(page, `${width} × ${height}, the opening`);
    for (let line = 0; line < game.lines.length; ++line) {
      const keys = [...game.lines[line]];
      if (line === 0) keys.push('9', '⌫'); // a slip, taken back
      for (const key of [...keys, '⏎']) {
        const button = await page.$(`#keypad button[data-key="${{ '⌫': 'backspace', '⏎': 'enter' }[key] || key}"]`);
        await button.tap();
      }
      await expectScreen(page, screenAfter(game, line + 1), `${width} × ${height}, line ${line + 1}`);
      if (line === 2 && width < height) await page.screenshot({ path: path.join(buildDir, 'pelsor-phone.png') });
      if (line + 1 < game.lines.length) {
        await cursorInSightAndNoSidewaysScroll(page, `${width} × ${height}, line ${line + 1}`);
      }
    }
    await context.close();
    console.log(`a phone at ${width} × ${height}: seed1 played on the keypad, the question in sight`);
  }
  // At 320 CSS pixels (a phone at 400 % zoom... of 1280), nothing scrolls
  // sideways and no row is cut.
  const { page, context } = await openFreshPage(browser, problems, { viewport: { width: 320, height: 480 } });
  // The board fills this screen; the transcript, opened, is a sheet under it.
  await page.click('#transcript-toggle');
  await focusTerminal(page);
  await page.$eval('#terminal', (terminal) => terminal.scrollIntoView({ block: 'end' }));
  await expectScreen(page, screenAfter(seed1, 0), '320 pixels wide: the opening');
  await typeLine(page, '1', false);
  await expectScreen(page, screenAfter(seed1, 1), '320 pixels wide');
  await cursorInSightAndNoSidewaysScroll(page, '320 pixels wide');
  const cut = await page.evaluate(() => {
    const screen = document.querySelector('.xterm-screen').getBoundingClientRect();
    const box = document.querySelector('#terminal').getBoundingClientRect();
    return screen.right > box.right + 1 || screen.left < box.left - 1;
  });
  assert.ok(!cut, 'at 320 pixels the terminal is cut');
  await context.close();
}

// What the page keeps in the browser, and its players as shown.
function kept(page) {
  return page.evaluate(() => {
    let storage;
    try {
      storage = { ...window.localStorage };
    } catch (error) {
      storage = `refused: ${error.name}`;
    }
    return JSON.stringify({ storage, players: document.querySelector('#players').value });
  });
}

// Headless Chromium, busy, now and then opens a file:// page whose storage
// reads as if nothing had been kept (the same page, loaded again, reads
// it). A check of what a page remembers is made again after one more load
// before it fails, and the first miss is logged.
async function rememberedAfterLoading(page, check, what) {
  try {
    await check();
  } catch (error) {
    console.log(`${what}: not remembered at the first load (${await kept(page)}); loaded again`);
    await page.reload({ waitUntil: 'load' });
    await check();
  }
}

// A reload in the middle of a game shows the same screen, and the game goes
// on to the transcript's end; a finished game is not resumed.
async function checkReload(browser, problems, transcript, name) {
  const { page, context } = await openFreshPage(browser, problems);
  if (transcript.args.length > 0) await chooseOnThePage(page, transcript.args);
  await expectScreen(page, screenAfter(transcript, 0), `${name}: the opening`);
  const half = Math.floor(transcript.lines.length / 2);
  for (let line = 0; line < half; ++line) {
    await typeLine(page, transcript.lines[line], false);
    await expectScreen(page, screenAfter(transcript, line + 1), `${name} before the reload, line ${line + 1}`);
  }
  await page.reload({ waitUntil: 'load' });
  await rememberedAfterLoading(page, () => expectScreen(page, screenAfter(transcript, half), `${name} after the reload`), name);
  for (let line = half; line < transcript.lines.length; ++line) {
    await typeLine(page, transcript.lines[line], false);
    await expectScreen(page, screenAfter(transcript, line + 1), `${name} after the reload, line ${line + 1}`);
  }
  await page.waitForFunction(() => /ゲーム終了|Game over/.test(document.querySelector('#status').textContent));
  // Enter after the end starts nothing: the final screen stays.
  const final = await shownRows(page);
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.deepStrictEqual(await shownRows(page), final, `${name}: Enter after the end`);
  assert.match(await statusText(page), /ゲーム終了|Game over/);
  await page.reload({ waitUntil: 'load' });
  await rememberedAfterLoading(
    page,
    () => expectScreen(page, screenAfter(transcript, 0), `${name}: a finished game is not resumed`),
    name,
  );
  await context.close();
  console.log(`${name}: reloaded halfway, the same screen, played to the end; Enter after the end starts nothing`);
}

// Without WebAssembly the page says why, in the page's language.
async function checkNoWebAssembly(browser, problems) {
  for (const [query, expected] of [
    ['', /このブラウザーではゲームを動かせません。.*WebAssembly/],
    ['?lang=en', /^This browser cannot run the game: it runs as WebAssembly/],
  ]) {
    const { page, context } = await openFreshPage(browser, problems, {
      beforeLoad: () => delete window.WebAssembly,
      query,
    });
    const said = await page.$eval('#unsupported', (note) => (note.hidden ? '' : note.textContent));
    assert.match(said, expected);
    await context.close();
  }
}

// Where storage is refused (a private window, a full quota), the page plays
// as ever and says nothing of it.
async function checkStorageRefused(browser, problems, seed1) {
  const { page, context } = await openFreshPage(browser, problems, {
    beforeLoad: () => {
      const refuse = () => {
        throw new DOMException('refused', 'SecurityError');
      };
      Object.defineProperty(window, 'localStorage', { get: refuse });
    },
  });
  await expectScreen(page, screenAfter(seed1, 0), 'storage refused: the opening');
  for (let line = 0; line < seed1.lines.length; ++line) {
    await typeLine(page, seed1.lines[line], false);
    await expectScreen(page, screenAfter(seed1, line + 1), `storage refused, line ${line + 1}`);
  }
  await context.close();
}

// The dark scheme and reduced motion: dark colours at 7:1 or more, no
// blinking cursor, the computer's answers at once.
async function checkDarkAndReducedMotion(browser, problems) {
  const contrast = (a, b) => {
    const luminance = ([r, g, b]) => {
      const linear = (c) => (c / 255 <= 0.03928 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4);
      return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    };
    const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (light + 0.05) / (dark + 0.05);
  };
  const rgb = (text) => text.match(/\d+/g).slice(0, 3).map(Number);
  for (const scheme of ['light', 'dark']) {
    const { page, context } = await openFreshPage(browser, problems, {
      media: [
        { name: 'prefers-color-scheme', value: scheme },
        { name: 'prefers-reduced-motion', value: scheme === 'dark' ? 'reduce' : 'no-preference' },
      ],
    });
    await typeLine(page, '1', false);
    // The cursor is drawn blinking once the terminal, built after the board,
    // has the keys and has drawn a frame.
    await page.waitForFunction(() => document.activeElement === document.querySelector('.xterm-helper-textarea'));
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    if (scheme !== 'dark') await page.waitForSelector('.xterm-cursor-blink', { timeout: 5000 }).catch(() => {});
    const colours = await page.evaluate(() => {
      const style = (selector) => getComputedStyle(document.querySelector(selector));
      return {
        page: [style('body').color, getComputedStyle(document.documentElement).backgroundColor],
        terminal: [style('.xterm-rows').color, style('#terminal').backgroundColor],
        blinking: document.querySelector('.xterm-cursor-blink') !== null,
      };
    });
    for (const [what, [text, background]] of Object.entries({ page: colours.page, terminal: colours.terminal })) {
      const ratio = contrast(rgb(text), rgb(background));
      assert.ok(ratio >= 7, `${scheme}: ${what} has ${ratio.toFixed(1)}:1`);
    }
    const dark = contrast(rgb(colours.terminal[1]), [0, 0, 0]) < contrast(rgb(colours.terminal[1]), [255, 255, 255]);
    assert.strictEqual(dark, scheme === 'dark', `${scheme}: the terminal's background`);
    assert.strictEqual(colours.blinking, scheme !== 'dark', `${scheme}: a blinking cursor`);
    await context.close();
  }
}

// The page's policy names its scripts by hash, exactly those that run (the
// terminal's among them, run from the text the page keeps): no
// 'unsafe-inline', and the page still runs (a refused script would be
// logged as an error).
async function checkPolicy(browser, problems) {
  const { page, context } = await openFreshPage(browser, problems);
  await page.waitForSelector('.xterm');
  const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (meta) => meta.content);
  const scripts = policy.split(';').find((part) => part.trim().startsWith('script-src'));
  assert.ok(!scripts.includes("'unsafe-inline'"), policy);
  const ran = await page.$$eval('script', (elements) =>
    elements.filter((element) => !element.src && element.type === '').map((element) => element.textContent),
  );
  const hashOf = (text) => `'sha256-${crypto.createHash('sha256').update(text, 'utf8').digest('base64')}'`;
  assert.deepStrictEqual(new Set(ran.map(hashOf)), new Set(scripts.match(/'sha256-[^']+'/g)), scripts);
  assert.ok(/default-src 'none'/.test(policy), policy);
  await context.close();
}

// For assistive technology: the loading note gone once the game asks, the
// question being asked in a live region, the board as a table with the
// marker and the mover's line named, Japanese labels, and Tab and
// Shift+Tab leaving the terminal.
async function checkAssistiveTechnology(browser, problems, seed1) {
  const { page, context } = await openFreshPage(browser, problems);
  await expectScreen(page, screenAfter(seed1, 0), 'the opening');
  assert.strictEqual(await page.$eval('#loading', (note) => note.hidden), true, 'the loading note after the opening');
  await typeLine(page, '1', false);
  await expectScreen(page, screenAfter(seed1, 1), 'seed 1 dealt');
  // The page's live region says whose turn it is, in words; xterm.js's
  // own says nothing.
  await page.waitForFunction(() => document.querySelector('#announce').textContent === '先行(横)の番: 1行目から取ります');
  assert.strictEqual(await page.$eval('#announce', (live) => live.getAttribute('aria-live')), 'polite');
  assert.strictEqual(await page.$eval('.xterm .live-region', (live) => live.getAttribute('aria-live')), 'off');
  // Every cell has a name: row, column, the number, empty or the marker,
  // and whether it is in the mover's line.
  const names = await page.$$eval('#cells .cell', (cells) =>
    cells.map((cell) => cell.querySelector('.visually-hidden').textContent),
  );
  assert.deepStrictEqual(names.slice(0, 5), [
    '1行1列: 2 (手番の行)',
    '1行2列: 6 (手番の行)',
    '1行3列: 目印 (手番の行)',
    '1行4列: 1 (手番の行)',
    '2行1列: 8',
  ]);
  assert.strictEqual(await page.$eval('#turn', (turn) => turn.textContent), '先行(横)の番: 1行目から取ります');
  assert.strictEqual(
    await page.$eval('.xterm-helper-textarea', (area) => area.getAttribute('aria-label')),
    'ゲームの入力',
  );
  assert.match(await page.$eval('#terminal', (region) => region.getAttribute('aria-label')), /ゲーム画面/);
  await focusTerminal(page);
  await page.keyboard.press('Tab');
  assert.ok(await page.evaluate(() => !document.activeElement.classList.contains('xterm-helper-textarea')), 'Tab leaves the terminal');
  await focusTerminal(page);
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  assert.ok(await page.evaluate(() => !document.activeElement.classList.contains('xterm-helper-textarea')), 'Shift+Tab leaves the terminal');
  await expectScreen(page, screenAfter(seed1, 1), 'nothing typed by Tab');
  await context.close();
}

// The page in one language at a time: from ?lang= in the address, from the
// switch (remembered, and the game so far played again in the other
// language), or from the browser's preferred languages.
async function checkLanguages(browser, problems, seed1) {
  const english = await loadTranscript('en_draw');
  const { page, context } = await openFreshPage(browser, problems, { query: '?lang=en' });
  await expectScreen(page, screenAfter(english, 0), 'English from ?lang=en: the opening');
  const shown = () =>
    page.evaluate(() => ({
      lang: document.documentElement.lang,
      title: document.title,
      newGame: document.querySelector('#new-game').textContent,
      level: document.querySelector('#level').selectedOptions[0].textContent,
      keypad: document.querySelector('#keypad').getAttribute('aria-label'),
      pressed: document.querySelector('#language [aria-pressed="true"]').dataset.language,
    }));
  assert.deepStrictEqual(await shown(), {
    lang: 'en',
    title: 'pelsor — a number-taking game',
    newGame: 'New game',
    level: 'Perfect (Elo 470)',
    keypad: 'number keys',
    pressed: 'en',
  });
  await typeLine(page, english.lines[0], false);
  await expectScreen(page, screenAfter(english, 1), 'English: the board dealt');
  await page.waitForFunction(() => /First \(across\) to move: takes from row/.test(document.querySelector('#turn').textContent));
  assert.match(await page.$eval('#cells .cell .visually-hidden', (name) => name.textContent), /^Row 1, column 1: /);
  // The switch: the page and the game so far in Japanese.
  await page.click('#language button[data-language="ja"]');
  const japanese = await loadTranscript('draw');
  await expectScreen(page, screenAfter(japanese, 1), 'switched to Japanese: the game so far again');
  assert.strictEqual((await shown()).newGame, '新しいゲーム');
  assert.strictEqual((await shown()).lang, 'ja');
  for (let line = 1; line < japanese.lines.length; ++line) {
    await typeLine(page, japanese.lines[line], false);
    await expectScreen(page, screenAfter(japanese, line + 1), `switched to Japanese, line ${line + 1}`);
  }
  await page.waitForFunction(() => document.querySelector('#status').textContent === 'ゲーム終了。');
  // Remembered: the address without ?lang= shows Japanese; ?lang= wins.
  await page.goto(pageUrl, { waitUntil: 'load' });
  await expectScreen(page, screenAfter(seed1, 0), 'the language remembered');
  await page.goto(`${pageUrl}?lang=en`, { waitUntil: 'load' });
  await expectScreen(page, screenAfter(english, 0), '?lang=en over the remembered language');
  await context.close();
  // The browser's preference: whichever of the two comes first.
  for (const [languages, expected] of [
    [['en-GB', 'ja'], 'en'],
    [['ja-JP', 'en'], 'ja'],
    [['fr', 'de'], 'en'],
    [['fr', 'ja'], 'ja'],
  ]) {
    const fresh = await openFreshPage(browser, problems, {
      beforeLoad: `Object.defineProperty(navigator, 'languages', { get: () => ${JSON.stringify(languages)}, configurable: true });`,
    });
    const opening = expected === 'en' ? screenAfter(english, 0) : screenAfter(seed1, 0);
    await expectScreen(fresh.page, opening, `preferred ${languages}`);
    assert.strictEqual(await fresh.page.evaluate(() => document.documentElement.lang), expected, `${languages}`);
    await fresh.context.close();
  }
}

// Backspace and Ctrl-U take back what they erase across a wrapped row.
async function checkBackspaceAcrossRows(browser, problems, seed1) {
  const { page, context } = await openFreshPage(browser, problems);
  await expectScreen(page, screenAfter(seed1, 0), 'the opening');
  await page.keyboard.type('7'.repeat(60));
  for (let i = 0; i < 60; ++i) await page.keyboard.press('Backspace');
  await typeLine(page, '1', false);
  await expectScreen(page, screenAfter(seed1, 1), 'sixty digits taken back with Backspace');
  await page.keyboard.type('8'.repeat(90));
  await pressWithControl(page, 'KeyU');
  await typeLine(page, '1', false);
  await expectScreen(page, screenAfter(seed1, 2), 'ninety digits taken back with Ctrl-U');
  await context.close();
}

async function main() {
  const { browser, close } = await launchChromium(buildDir, chromium, ['--lang=ja']);
  const problems = [];
  try {
    // Every transcript typed line by line, with a slip in every third line,
    // its players chosen on the page; those with the computer play it.
    let remembered = 'two';
    for (const name of transcriptNames(dataDir)) {
      const transcript = await loadTranscript(name);
      const page = await openPage(browser, problems);
      // The last choice made on the page is remembered.
      await rememberedAfterLoading(
        page,
        async () => assert.strictEqual(await page.$eval('#players', (select) => select.value), remembered, name),
        name,
      );
      await chooseOnThePage(page, transcript.args);
      remembered = await page.$eval('#players', (select) => select.value);
      await expectScreen(page, screenAfter(transcript, 0), `${name}, the opening`);
      for (let line = 0; line < transcript.lines.length; ++line) {
        await typeLine(page, transcript.lines[line], line % 3 === 1);
        await expectScreen(page, screenAfter(transcript, line + 1), `${name}, line ${line + 1}`);
      }
      if (transcript.readTheEnd) {
        // The input ends where the game waits: Ctrl-D. The question's line
        // is ended, and the page says that the game is over.
        await pressWithControl(page, 'KeyD');
        const typed = transcript.lines.length;
        const lineEnd = transcript.text.slice(transcript.before[typed].length);
        assert.strictEqual(lineEnd, '\n', `${name}: the game's last words after the end of input`);
        await expectScreen(page, screenAfter(transcript, typed) + lineEnd, `${name}, after Ctrl-D`);
      }
      await page.waitForFunction(() => document.querySelector('#status').textContent !== '');
      assert.match(await statusText(page), /ゲーム終了|Game over/, name);
      assert.strictEqual(await page.$eval('#new-game', (button) => button.hidden), false, name);
      await page.close();
      console.log(`${name}: typed, ${transcript.lines.length} lines`);
    }

    const seed1 = await loadTranscript('seed1');
    let page = await openPage(browser, problems);
    // The terminal has the keyboard from the start: once it is built, which
    // a busy machine may leave a moment after the page's load, with nothing
    // done meanwhile.
    await page
      .waitForFunction(() => document.activeElement.classList.contains('xterm-helper-textarea'), { timeout: 10000 })
      .catch(() => assert.fail('the terminal has the keyboard from the start'));
    // The page remembers the choices of the game played last, which may have
    // had hints: this one is for two people, without.
    await chooseOnThePage(page, seed1.args);

    // Ctrl-D at the first move: the prompt's line is ended, the game is over.
    await typeLine(page, '1', false);
    await pressWithControl(page, 'KeyD');
    await expectScreen(page, screenAfter(seed1, 1) + '\n', 'Ctrl-D at the first move');
    await page.waitForFunction(() => /ゲーム終了|Game over/.test(document.querySelector('#status').textContent));
    const rows = await shownRows(page);
    assert.strictEqual(rows[withoutTrailingEmptyRows(rows).length], '', 'the row after the prompt');

    // A new game, from the button, without a reload, dealt at once: the
    // rest of seed1 pasted at once. Every line is echoed as it arrives,
    // before the game answers any of them, as on a terminal.
    assert.strictEqual(seed1.lines[0], '1');
    await dealNext(page, 1);
    await page.click('#new-game');
    await expectScreen(page, screenAfter(seed1, 1), 'a new game, dealt');
    assert.strictEqual(await statusText(page), '');
    await paste(page, seed1.lines.slice(1).join('\n') + '\n');
    const echoed = seed1.lines.slice(1).map((line) => `${line}\n`).join('');
    const dealt = seed1.before[1];
    await expectScreen(page, dealt + echoed + seed1.text.slice(dealt.length), 'seed1 pasted');
    await page.waitForFunction(() => /ゲーム終了|Game over/.test(document.querySelector('#status').textContent));

    // A page opened afresh asks for the seed. Keys that are no text never
    // reach the game; a non-number asks again; Backspace takes a wide
    // character back whole; Ctrl-U erases the line; a full-width digit typed
    // through an input method is the digit; Ctrl-C ends the game as at a
    // terminal.
    await page.close();
    page = await openPage(browser, problems);
    await expectScreen(page, screenAfter(seed1, 0), 'a page opened afresh');
    for (const key of ['ArrowUp', 'ArrowLeft', 'F1', 'Home', 'PageDown', 'Escape']) await page.keyboard.press(key);
    await typeLine(page, 'x', false);
    const prompt = seed1.before[0];
    const promptLine = prompt.slice(prompt.lastIndexOf('\n') + 1);
    await expectScreen(page, `${prompt}x\n${promptLine}`, 'a non-number');
    await typeThroughInputMethod(page, '先');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('77');
    await pressWithControl(page, 'KeyU');
    await typeLine(page, '５', false);
    const seed5 = await playedUnderNode(Buffer.from('5\n'));
    const afterSeed5 = `${prompt}x\n${promptLine}5\n${seed5.text.slice(prompt.length, seed5.before[1].length)}`;
    await expectScreen(page, afterSeed5, 'a full-width 5, after Backspace and Ctrl-U');
    await pressWithControl(page, 'KeyC');
    await page.waitForFunction(() => /ゲーム終了|Game over/.test(document.querySelector('#status').textContent));
    // The terminal shows the ^C once it has drawn what came before.
    await expectScreen(page, `${afterSeed5}^C\n`, 'Ctrl-C');

    await dealNext(page, 1);
    await page.click('#new-game');
    await expectScreen(page, screenAfter(seed1, 1), 'a new game for the screenshot');
    await page.screenshot({ path: path.join(buildDir, 'pelsor-page.png') });
    await page.close();

    await checkInputPaths(browser, problems);
    await checkPhone(browser, problems, seed1);
    await checkReload(browser, problems, seed1, 'seed1');
    await checkReload(browser, problems, await loadTranscript('computer_second'), 'computer_second');
    await checkNoWebAssembly(browser, problems);
    await checkStorageRefused(browser, problems, seed1);
    await checkDarkAndReducedMotion(browser, problems);
    await checkPolicy(browser, problems);
    await checkBackspaceAcrossRows(browser, problems, seed1);
    await checkAssistiveTechnology(browser, problems, seed1);
    await checkLanguages(browser, problems, seed1);
  } finally {
    await close();
  }
  assert.deepStrictEqual(problems, [], 'requests made and errors logged');
  console.log('the page asked nothing of the network and logged no error');
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
