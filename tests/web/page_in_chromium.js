// What every test of the page in Chromium starts with: its arguments (and
// the skip where Chromium is missing), the one-file page's address, a page
// opened in a fresh context that reports its errors, and the browser run
// around the checks.
//
//   node SOME_test.js BUILD_DIR DATA_DIR CHROMIUM

'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { launchChromium } = require('./chromium.js');
const { rowsOf } = require('./screen.js');

// The test's arguments; without Chromium the test is skipped (status 77),
// except in CI, where a missing browser is a failure.
function chromiumTestArguments() {
  const [buildDir, dataDir, chromium] = process.argv.slice(2);
  if (!chromium || !fs.existsSync(chromium)) {
    console.log('skipped: no Chromium (Debian: chromium)');
    process.exit(process.env.CI ? 1 : 77);
  }
  return { buildDir, dataDir, chromium, pageUrl: `file://${path.resolve(buildDir, 'pelsor.html')}` };
}

// A page in a context of its own (its own storage), its errors and the
// console's errors and warnings pushed to problems. Options: viewport
// [width, height], touch (a phone's touch screen), media features, a
// function (or a list of them) run before the page's scripts, whether to accept every dialog,
// console messages that are no problem, whether to wait for the terminal
// to load, how long any wait on the page may take (puppeteer's 30 s unless
// given).
async function openPage(
  browser,
  problems,
  url,
  {
    viewport = [1280, 800],
    touch = false,
    media = [],
    beforeScripts = null,
    acceptDialogs = true,
    consoleProblems = true,
    expectedInConsole = () => false,
    waitForLoad = false,
    context = null,
    timeout = null,
  } = {},
) {
  const ownContext = context || (await browser.createBrowserContext());
  const page = await ownContext.newPage();
  if (timeout !== null) page.setDefaultTimeout(timeout);
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  if (consoleProblems) {
    page.on('console', (message) => {
      if (expectedInConsole(message)) return;
      if (message.type() === 'error' || message.type() === 'warn') problems.push(`console: ${message.text()}`);
    });
  }
  if (acceptDialogs) page.on('dialog', (dialog) => dialog.accept());
  for (const script of [].concat(beforeScripts || [])) await page.evaluateOnNewDocument(script);
  await page.setViewport({ width: viewport[0], height: viewport[1], ...(touch ? { hasTouch: true, isMobile: true } : {}) });
  if (media.length > 0) await page.emulateMediaFeatures(media);
  await page.goto(url, { waitUntil: 'load' });
  if (waitForLoad) await page.waitForFunction(() => document.querySelector('#loading').hidden);
  return { page, context: ownContext };
}

// Runs checks(browser, problems) in one browser, fails if the pages
// reported any problem, and exits non-zero on any failure.
function runInChromium({ buildDir, chromium }, checks) {
  const run = async () => {
    const { browser, close } = await launchChromium(buildDir, chromium);
    const problems = [];
    try {
      await checks(browser, problems);
      assert.deepStrictEqual(problems, [], 'errors on the page');
    } finally {
      await close();
    }
  };
  run().catch((error) => {
    console.error(error);
    process.exit(1);
  });
}

// Run in the page before its scripts: whether the game waits for a
// person's answer (window.gameWaits), and each game's events as the game
// hands them over (window.heardEvents, the latest game's; window.allEvents,
// every game's).
function watchTheGame() {
  window.heardEvents = [];
  window.allEvents = [];
  let create;
  Object.defineProperty(window, 'createPelsor', {
    configurable: true,
    get: () => create,
    set: (original) => {
      create = (options) => {
        // The chart's own game, which plays the page's game again, is not
        // one a person sees.
        if (options.page.chart) return original(options);
        const events = [];
        window.heardEvents = events;
        window.allEvents.push(events);
        const { event, readLine } = options.page;
        options.page.event = (data) => {
          events.push(data);
          event(data);
        };
        window.gameWaits = false;
        options.page.readLine = (capacity) => {
          window.gameWaits = true;
          return readLine(capacity).then((bytes) => {
            window.gameWaits = false;
            return bytes;
          });
        };
        return original(options);
      };
    },
  });
}

// Pastes text into the terminal, as the browser does with what is on the
// clipboard.
function paste(page, text) {
  return page.evaluate((pasted) => {
    const data = new DataTransfer();
    data.setData('text/plain', pasted);
    // Where the transcript is closed, at the page, which takes it too.
    (document.querySelector('.xterm-helper-textarea') || document.body)
      .dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
}

module.exports = { chromiumTestArguments, openPage, paste, rowsOf, runInChromium, watchTheGame };
