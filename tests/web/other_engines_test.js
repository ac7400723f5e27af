// The page in the two other engines that players' browsers are built on:
// Firefox (Gecko), driven by puppeteer-core over WebDriver BiDi, and
// WebKitGTK (WebKit, Safari's engine), driven by selenium-webdriver through
// WebKitWebDriver. In each, golden transcripts are typed key by key and the
// terminal's rows read back after every line; the game against the
// computer, with hints, is chosen on the page.
//
//   node other_engines_test.js BUILD_DIR DATA_DIR firefox FIREFOX
//   node other_engines_test.js BUILD_DIR DATA_DIR webkit WEBKITWEBDRIVER
//
// WebKitGTK has no headless mode: run that one under xvfb-run. Skips (77)
// outside CI where the browser or its driver is missing.

'use strict';

const assert = require('assert');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');
const { removeProfile } = require('./chromium.js');
const { expectRows, focusTerminal, playedUnderNode, screenAfter } = require('./screen.js');
const { serve } = require('./site_server.js');
const { cellsOnThePage, playByTapping } = require('./tapping.js');
const { loadGolden } = require('./transcripts.js');

const [buildDir, dataDir, engine, program] = process.argv.slice(2);
if (!program || !fs.existsSync(program)) {
  console.log(`skipped: no ${engine} (Debian: ${engine === 'firefox' ? 'firefox-esr' : 'webkit2gtk-driver, xvfb'})`);
  process.exit(process.env.CI ? 1 : 77);
}
const pageUrl = `file://${path.resolve(buildDir, 'pelsor.html')}`;
// Typed with the engines' own keys, where a tab would leave the terminal:
// transcripts whose input has none.
const kTranscripts = ['seed1', 'computer_first', 'hint', 'en_draw', 'en_computer_second'];

// Run in the page: chooses the players, level and hints that the game's
// arguments name, and starts a new game with them, which New game deals at
// once: `seed`'s deal, the page's random source fixed.
function chooseInPage(args, seed) {
  window.confirm = () => true;
  const value = (name) => {
    const at = args.findIndex((arg) => arg === name || arg.startsWith(`${name}=`));
    if (at === -1) return null;
    return args[at].includes('=') ? args[at].slice(name.length + 1) : args[at + 1];
  };
  const set = (id, property, chosen) => {
    const element = document.getElementById(id);
    element[property] = chosen;
    element.dispatchEvent(new Event('change'));
  };
  document.querySelector(`#language button[data-language="${value('--lang') || 'ja'}"]`).click();
  set('players', 'value', value('--computer') || 'two');
  set('level', 'value', value('--level') || 'perfect');
  set('hint', 'checked', args.includes('--hint'));
  Math.random = () => seed / 32768;
  document.getElementById('new-game').click();
}

function loadTranscript(name) {
  return loadGolden(buildDir, dataDir, name);
}

// What each engine's driver offers the test: open the page, choose the
// players, type text and Enter, read the rows; close.
async function firefox() {
  const puppeteer = require(path.resolve(buildDir, 'web/node_modules/puppeteer-core'));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pelsor-firefox-'));
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: program,
    headless: true,
    userDataDir: profile,
    extraPrefsFirefox: { 'network.proxy.type': 0, 'app.update.enabled': false },
  });
  const page = await browser.newPage();
  return {
    open: async (url = pageUrl) => {
      await page.goto(url, { waitUntil: 'load' });
    },
    choose: async (args, seed) => {
      await page.evaluate(chooseInPage, args, seed);
      await focusTerminal(page);
    },
    type: async (text) => {
      await page.keyboard.type(text);
      await page.keyboard.press('Enter');
    },
    rows: () =>
      page.$$eval('.xterm-rows > div', (rows) => rows.map((row) => row.textContent.replace(/\u00a0/g, ' ').trimEnd())),
    cells: () => page.evaluate(cellsOnThePage),
    click: (selector) => page.click(selector),
    close: async () => {
      await browser.close();
      removeProfile(profile);
    },
  };
}

function freePort() {
  return new Promise((resolve) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function webkit() {
  const { Builder, By, Key, until } = require(path.resolve(buildDir, 'web/node_modules/selenium-webdriver'));
  const port = await freePort();
  const driverProcess = spawn(program, [`--port=${port}`], { stdio: 'ignore' });
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const driver = await new Builder()
    .usingServer(`http://127.0.0.1:${port}`)
    .withCapabilities({ browserName: 'MiniBrowser', 'webkitgtk:browserOptions': { args: ['--automation'] } })
    .build();
  // The page builds its terminal a few frames after the board: waited for.
  const textarea = () => driver.wait(until.elementLocated(By.css('.xterm-helper-textarea')), 20000);
  return {
    open: async (url = pageUrl) => {
      await driver.get(url);
    },
    choose: async (args, seed) => {
      await driver.executeScript(chooseInPage, args, seed);
    },
    type: async (text) => {
      await (await textarea()).sendKeys(text, Key.ENTER);
    },
    rows: () =>
      driver.executeScript(() =>
        [...document.querySelectorAll('.xterm-rows > div')].map((row) => row.textContent.replace(/\u00a0/g, ' ').trimEnd()),
      ),
    cells: () => driver.executeScript(cellsOnThePage),
    click: async (selector) => (await driver.findElement(By.css(selector))).click(),
    close: async () => {
      await driver.quit();
      driverProcess.kill();
    },
  };
}

async function main() {
  const browser = engine === 'firefox' ? await firefox() : await webkit();
  try {
    for (const name of kTranscripts) {
      const transcript = await loadTranscript(name);
      await browser.open();
      await browser.choose(transcript.args, Number(transcript.lines[0]));
      await expectRows(browser.rows, screenAfter(transcript, 1), `${engine}, ${name}, dealt`);
      for (let line = 1; line < transcript.lines.length; ++line) {
        await browser.type(transcript.lines[line]);
        await expectRows(browser.rows, screenAfter(transcript, line + 1), `${engine}, ${name}, line ${line + 1}`);
      }
      console.log(`${engine}: ${name} typed, ${transcript.lines.length} lines, the screen as in Chromium`);
    }
    // The board: a game played by tapping (clicking) its cells alone.
    {
      const transcript = await loadTranscript('computer_second');
      await browser.open();
      await browser.choose(transcript.args, Number(transcript.lines[0]));
      await playByTapping(
        {
          cells: browser.cells,
          rows: browser.rows,
          tap: (row, column) => browser.click(`.cell[data-row="${row}"][data-column="${column}"] button`),
          // New game has dealt it.
          typeSeed: async () => {},
        },
        transcript,
        `${engine}, computer_second tapped`,
      );
      console.log(`${engine}: computer_second played by clicking the board alone`);
    }
    // The installable site, as a host serves it, plays the same.
    const server = await serve(path.resolve(buildDir, 'site'));
    try {
      const transcript = await loadTranscript('seed1');
      await browser.open(`http://127.0.0.1:${server.address().port}/`);
      await browser.choose(transcript.args, Number(transcript.lines[0]));
      await expectRows(browser.rows, screenAfter(transcript, 1), `${engine}, the site, dealt`);
      for (let line = 1; line < transcript.lines.length; ++line) {
        await browser.type(transcript.lines[line]);
        await expectRows(browser.rows, screenAfter(transcript, line + 1), `${engine}, the site, line ${line + 1}`);
      }
      console.log(`${engine}: the site served on the loopback plays seed1`);
    } finally {
      server.close();
    }
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
