// What the page's terminal shows, as the browser tests compare it: the rows
// a text takes on the terminal, the screen after each line typed into a
// game, and the wait for the page's rows to show it.

'use strict';

const assert = require('assert');
const { play } = require('../../web/play_in_node.cjs');
const { columnsOf, nextTabStop } = require('../../web/terminal.js');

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

// Waits until `shownRows()` (the rows on the page) shows the end of `text`:
// the rows, but for empty ones at the bottom, are its last rows, and all of
// them where they fit. Fails with both where they differ after five seconds.
async function expectRows(shownRows, text, what) {
  const expected = withoutTrailingEmptyRows(screenRows(text));
  let shown = [];
  const deadline = Date.now() + 5000;
  for (;;) {
    shown = withoutTrailingEmptyRows(await shownRows());
    const tail = expected.slice(Math.max(0, expected.length - shown.length));
    const allThatFits = shown.length === expected.length || expected.length > shown.length;
    if (shown.length > 0 && allThatFits && JSON.stringify(tail) === JSON.stringify(shown)) return;
    if (Date.now() > deadline) break;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  assert.fail(`${what}: the screen shows\n${shown.join('\n')}\n--- where it should show\n${expected.slice(-shown.length).join('\n')}`);
}

// A game played by the page's game under Node.js from `input` (bytes): the
// lines typed, the output (UTF-8 text) up to each wait and in all, and
// whether it read the end of input.
async function playedUnderNode(buildDir, input, args = []) {
  const { output, waits, readTheEnd } = await play(buildDir, input, { args });
  const text = new TextDecoder('utf-8').decode(output);
  const lines = input.toString('utf8').split('\n');
  if (lines[lines.length - 1] === '') lines.pop();
  const before = waits.map((at) => new TextDecoder('utf-8').decode(output.subarray(0, at)));
  return { lines, before, text, readTheEnd, args };
}

// What the screen shows once the first `count` lines are typed and
// answered: the output with each line echoed where the game waited for it.
function screenAfter(game, count) {
  let text = '';
  let shown = 0;
  for (let line = 0; line < count; ++line) {
    const at = game.before[line].length;
    text += game.text.slice(shown, at) + game.lines[line] + '\n';
    shown = at;
  }
  const next = count < game.before.length ? game.before[count].length : game.text.length;
  return text + game.text.slice(shown, next);
}

// Opens the transcript if it is closed and has no terminal yet (a tap on
// its button, as a player makes it), and waits for its terminal: the page builds the terminal once
// the board shows the game's first question and the transcript is open, a
// few frames later on a busy machine.
async function openTranscript(page) {
  // Once built, the terminal stays rendered, and readable, closed.
  await page.evaluate(() => {
    const built = document.querySelector('.xterm-helper-textarea') !== null;
    if (!built && document.querySelector('#transcript.collapsed')) document.querySelector('#transcript-toggle').click();
  });
  return page.waitForSelector('.xterm-helper-textarea', { timeout: 20000 });
}

// The terminal's rows as the screen shows them, the transcript opened
// first if need be.
const rowsOf = (page) => async () => {
  await openTranscript(page);
  return page.$$eval('.xterm-rows > div', (rows) => rows.map((row) => row.textContent.replace(/\u00a0/g, ' ').trimEnd()));
};

// Puts the keyboard in the terminal, the transcript opened first if need be.
async function focusTerminal(page) {
  const area = await openTranscript(page);
  await area.focus();
}

module.exports = { expectRows, focusTerminal, openTranscript, playedUnderNode, rowsOf, screenAfter, screenRows, withoutTrailingEmptyRows };
