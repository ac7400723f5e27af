// The page in a real browser: headless Chromium, driven by puppeteer-core,
// opens pelsor.html from file:// and is played as a person plays it, key by
// key. After every line typed, the terminal's rows on the page must show
// the golden transcript's text with each typed line echoed where it was
// typed. It also checks Ctrl-D, a whole transcript pasted at once, Ctrl-C,
// a new game after the end, that the page asked nothing of the network and
// logged no error, and it saves a screenshot.
//
//   node browser_test.js BUILD_DIR DATA_DIR CHROMIUM

'use strict';

const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { play } = require('../../web/play_in_node.js');
const { columnsOf, nextTabStop } = require('../../web/terminal.js');
const { shownOnThePage, transcriptArguments, transcriptNames } = require('./transcripts.js');

const [buildDir, dataDir, chromium] = process.argv.slice(2);
if (!chromium || !fs.existsSync(chromium)) {
  console.log('skipped: no Chromium (Debian: chromium)');
  process.exit(process.env.CI ? 1 : 77);
}
const puppeteer = require(path.resolve(buildDir, 'web/node_modules/puppeteer-core'));
const pageUrl = `file://${path.resolve(buildDir, 'pelsor.html')}`;
const kColumns = 40; // the page's terminal

// The rows a terminal of kColumns shows for `text` (line ends "\n", tabs
// to every eighth column, wide characters in two columns), without the
// spaces at their ends.
function screenRows(text) {
  const rows = [];
  for (const line of text.replace(/\r\n/g, '\n').split('\n')) {
    let row = '';
    let column = 0;
    for (const character of line) {
      const width =
        character === '\t' ? nextTabStop(column) - column : columnsOf(character.codePointAt(0));
      if (column + width > kColumns) {
        rows.push(row);
        row = '';
        column = 0;
      }
      row += character === '\t' ? ' '.repeat(width) : character;
      column += width;
    }
    rows.push(row);
  }
  return rows.map((row) => row.trimEnd());
}

function withoutTrailingEmptyRows(rows) {
  const kept = [...rows];
  while (kept.length > 0 && kept[kept.length - 1] === '') kept.pop();
  return kept;
}

// The terminal's rows as the page shows them.
function shownRows(page) {
  return page.$$eval('.xterm-rows > div', (rows) =>
    rows.map((row) => row.textContent.replace(/\u00a0/g, ' ').trimEnd()),
  );
}

// Waits until the screen shows the end of `text`: the rows on the page,
// but for empty ones at the bottom, are its last rows, and all of them
// where they fit. Fails with both where they differ after five seconds.
async function expectScreen(page, text, what) {
  const expected = withoutTrailingEmptyRows(screenRows(text));
  let shown = [];
  const deadline = Date.now() + 5000;
  for (;;) {
    shown = withoutTrailingEmptyRows(await shownRows(page));
    const tail = expected.slice(Math.max(0, expected.length - shown.length));
    const allThatFits = shown.length === expected.length || expected.length > shown.length;
    if (shown.length > 0 && allThatFits && JSON.stringify(tail) === JSON.stringify(shown)) return;
    if (Date.now() > deadline) break;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  assert.fail(`${what}: the screen shows\n${shown.join('\n')}\n--- where it should show\n${expected.slice(-shown.length).join('\n')}`);
}

async function statusText(page) {
  return page.$eval('#status', (status) => status.textContent);
}

// A golden transcript, and where its output stands when the game waits for
// each line: from the page's game under Node.js, checked against the
// transcript's Shift_JIS bytes.
async function loadTranscript(name) {
  const input = fs.readFileSync(path.join(dataDir, `${name}.in`));
  const args = transcriptArguments(dataDir, name);
  const { output, waits, readTheEnd } = await play(buildDir, input, { args });
  const text = new TextDecoder('utf-8').decode(output);
  assert.strictEqual(text, shownOnThePage(dataDir, name, readTheEnd), `${name} under Node.js`);
  const lines = input.toString('utf8').split('\n');
  if (lines[lines.length - 1] === '') lines.pop();
  // The output up to each wait, as UTF-8 text.
  const before = waits.map((at) => new TextDecoder('utf-8').decode(output.subarray(0, at)));
  return { lines, before, text, readTheEnd, args };
}

// Chooses on the page the players, level and hints that the game's
// arguments name, and starts a new game with them, giving up the one that
// started on load.
async function chooseOnThePage(page, args) {
  const value = (name) => {
    const at = args.findIndex((arg) => arg === name || arg.startsWith(`${name}=`));
    if (at === -1) return null;
    return args[at].includes('=') ? args[at].slice(name.length + 1) : args[at + 1];
  };
  await page.select('#players', value('--computer') || 'two');
  if (value('--computer')) await page.select('#level', value('--level') || 'perfect');
  const hint = await page.$eval('#hint', (box) => box.checked);
  if (hint !== args.includes('--hint')) await page.click('#hint');
  // The game that started on load is under way: the page asks first.
  const asked = new Promise((resolve) =>
    page.once('dialog', async (dialog) => {
      await dialog.accept();
      resolve(dialog.message());
    }),
  );
  await page.click('#new-game');
  assert.match(await asked, /新しいゲーム/);
  await page.focus('.xterm-helper-textarea');
}

// What the screen shows once the first `count` lines are typed and
// answered: the output with each line echoed where the game waited for it.
function screenAfter(transcript, count) {
  let text = '';
  let shown = 0;
  for (let line = 0; line < count; ++line) {
    const at = transcript.before[line].length;
    text += transcript.text.slice(shown, at) + transcript.lines[line] + '\n';
    shown = at;
  }
  const next = count < transcript.before.length ? transcript.before[count].length : transcript.text.length;
  return text + transcript.text.slice(shown, next);
}

async function openPage(browser, problems) {
  const page = await browser.newPage();
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn') problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`failed request: ${request.url()}`));
  page.on('request', (request) => {
    if (request.url() !== pageUrl) problems.push(`request: ${request.url()}`);
  });
  await page.setViewport({ width: 1000, height: 900 });
  await page.goto(pageUrl, { waitUntil: 'load' });
  return page;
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

// Types a line and Enter: ASCII and Tab as keys, anything else through the
// input method.
async function typeLine(page, line, slip) {
  // A slip, taken back: a wrong digit, then Backspace.
  if (slip) {
    await page.keyboard.type('9');
    await page.keyboard.press('Backspace');
  }
  for (const character of line) {
    if (character === '\t') await page.keyboard.press('Tab');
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

async function main() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pelsor-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: profile,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--lang=ja',
    ],
  });
  const problems = [];
  try {
    // Every transcript typed line by line, with a slip in every third line,
    // its players chosen on the page; those with the computer play it.
    let remembered = 'two';
    for (const name of transcriptNames(dataDir)) {
      const transcript = await loadTranscript(name);
      const page = await openPage(browser, problems);
      // The last choice made on the page is remembered.
      assert.strictEqual(await page.$eval('#players', (select) => select.value), remembered, name);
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
      assert.match(await statusText(page), /Game over/, name);
      assert.strictEqual(await page.$eval('#new-game', (button) => button.hidden), false, name);
      await page.close();
      console.log(`${name}: typed, ${transcript.lines.length} lines`);
    }

    const seed1 = await loadTranscript('seed1');
    const page = await openPage(browser, problems);
    // The terminal has the keyboard from the start.
    assert.ok(await page.evaluate(() => document.activeElement.classList.contains('xterm-helper-textarea')));

    // Ctrl-D at the first move: the prompt's line is ended, the game is over.
    await typeLine(page, '1', false);
    await pressWithControl(page, 'KeyD');
    await expectScreen(page, screenAfter(seed1, 1) + '\n', 'Ctrl-D at the first move');
    await page.waitForFunction(() => /Game over/.test(document.querySelector('#status').textContent));
    const rows = await shownRows(page);
    assert.strictEqual(rows[withoutTrailingEmptyRows(rows).length], '', 'the row after the prompt');

    // A new game, from the button, without a reload: the whole of seed1
    // pasted at once. Every line is echoed as it arrives, before the game
    // answers any of them, as on a terminal.
    await page.click('#new-game');
    await expectScreen(page, screenAfter(seed1, 0), 'a new game');
    assert.strictEqual(await statusText(page), '');
    await page.evaluate((text) => {
      const data = new DataTransfer();
      data.setData('text/plain', text);
      document
        .querySelector('.xterm-helper-textarea')
        .dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    }, seed1.lines.join('\n') + '\n');
    const echoed = seed1.lines.map((line) => `${line}\n`).join('');
    const welcome = seed1.before[0];
    await expectScreen(page, welcome + echoed + seed1.text.slice(welcome.length), 'seed1 pasted');
    await page.waitForFunction(() => /Game over/.test(document.querySelector('#status').textContent));

    // Keys that are no text never reach the game; a full-width digit is no
    // number; Backspace takes a wide character back whole; Ctrl-U erases
    // the line; Ctrl-C ends the game as at a terminal.
    await page.click('#new-game');
    await expectScreen(page, screenAfter(seed1, 0), 'another new game');
    for (const key of ['ArrowUp', 'ArrowLeft', 'F1', 'Home', 'PageDown', 'Escape']) await page.keyboard.press(key);
    await typeLine(page, '５', false);
    const prompt = seed1.before[0];
    await expectScreen(page, `${prompt}５\n${prompt.slice(prompt.lastIndexOf('\n') + 1)}`, 'a full-width 5');
    await typeThroughInputMethod(page, '先');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('77');
    await pressWithControl(page, 'KeyU');
    await typeLine(page, '1', false);
    await expectScreen(page, `${prompt}５\n${prompt.slice(prompt.lastIndexOf('\n') + 1)}1\n${seed1.text.slice(prompt.length, seed1.before[1].length)}`, 'after Backspace and Ctrl-U');
    await pressWithControl(page, 'KeyC');
    await page.waitForFunction(() => /Game over/.test(document.querySelector('#status').textContent));
    assert.match((await shownRows(page)).join('\n'), /先行\(横\):\^C/);

    await page.click('#new-game');
    await typeLine(page, '1', false);
    await expectScreen(page, screenAfter(seed1, 1), 'a screenshot of a game');
    await page.screenshot({ path: path.join(buildDir, 'pelsor-page.png') });
    await page.close();
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  assert.deepStrictEqual(problems, [], 'requests made and errors logged');
  console.log('the page asked nothing of the network and logged no error');
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
