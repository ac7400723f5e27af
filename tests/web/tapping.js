// A golden game played by tapping the page's board, as the browser tests
// play it in every engine: the seed on the keypad, in the board's seed
// field or typed, then each answer of the person a tap on the cell it names
// (a number that stands more than once in the line: the cell its ordinal
// names, and the page answers the question of which one). After every tap the screen must show the
// transcript, and the tappable cells must be the mover's line.

'use strict';

const assert = require('assert');
const { expectRows, screenAfter } = require('./screen.js');

// Longer than the page's own wait before a tap on the cell tapped last
// counts as a tap of its own (kRepeatedTapMs in web/board.js).
const kRepeatedTapMs = 600;

// Run in the page: the board's cells as the page shows them, once it has
// drawn what came (it draws once per frame).
async function cellsOnThePage() {
  await new Promise((resolve) => window.requestAnimationFrame(() => window.requestAnimationFrame(resolve)));
  return [...document.querySelectorAll('#cells .cell')].map((cell) => {
    const text = cell.querySelector('.number').textContent;
    return {
      row: Number(cell.dataset.row),
      column: Number(cell.dataset.column),
      code: text === '+' ? -1 : text === '' ? 0 : Number(text),
      tappable: cell.querySelector('button') !== null,
      inLine: cell.classList.contains('in-line'),
    };
  });
}

// The cells a tap may take now: those of the mover's line, every one.
function checkTappableCells(cells, what) {
  const tappable = cells.filter((cell) => cell.tappable);
  const line = cells.filter((cell) => cell.inLine);
  assert.strictEqual(line.length, 4, `${what}: the mover's line`);
  assert.deepStrictEqual(tappable, line, `${what}: the tappable cells are the mover's line`);
  const rows = new Set(tappable.map((cell) => cell.row));
  const columns = new Set(tappable.map((cell) => cell.column));
  assert.ok(rows.size === 1 || columns.size === 1, `${what}: one row or one column`);
  return rows.size === 1 ? 'row' : 'column';
}

// ops: cells() (cellsOnThePage's result), tap(row, column), rows() (the
// terminal's rows), keypad(key) (taps a keypad key: a digit, '-' or
// 'enter') or typeSeed(text) (answers the seed question otherwise),
// afterTap(what) (checks of the caller's, optional).
async function playByTapping(ops, game, what) {
  const { lines } = game;
  if (ops.typeSeed) {
    await ops.typeSeed(lines[0]);
  } else {
    for (const key of lines[0]) await ops.keypad(key);
    await ops.keypad('enter');
  }
  await expectRows(ops.rows, screenAfter(game, 1), `${what}: the seed`);
  // The last line answers the closing wait, which no tap answers.
  let at = 1;
  let lastTap = null;
  while (at < lines.length - 1) {
    const deadline = Date.now() + 5000;
    let cells = await ops.cells();
    while (!cells.some((cell) => cell.tappable) && Date.now() < deadline) {
      await new Promise((resolve) => setTimeout(resolve, 20));
      cells = await ops.cells();
    }
    const along = checkTappableCells(cells, `${what}, answer ${at}`);
    const answer = Number(lines[at]);
    const matches = cells
      .filter((cell) => cell.tappable && cell.code === answer)
      .sort((a, b) => (along === 'row' ? a.column - b.column : a.row - b.row));
    assert.ok(matches.length > 0, `${what}, answer ${at}: ${answer} is a cell of the line`);
    let cell = matches[0];
    if (matches.length > 1) {
      cell = matches[Number(lines[at + 1]) - 1];
      assert.ok(cell, `${what}, answer ${at}: its ordinal ${lines[at + 1]} names a cell`);
    }
    // The page takes a tap on the cell tapped last, this soon after it, for
    // a double tap: a player answering at once waits as long.
    if (lastTap && lastTap.row === cell.row && lastTap.column === cell.column) {
      await new Promise((resolve) => setTimeout(resolve, Math.max(0, lastTap.at + kRepeatedTapMs - Date.now())));
    }
    await ops.tap(cell.row, cell.column);
    lastTap = { row: cell.row, column: cell.column, at: Date.now() };
    at += matches.length > 1 ? 2 : 1;
    await expectRows(ops.rows, screenAfter(game, at), `${what}, after the tap for answer ${at - 1}`);
    if (ops.afterTap) await ops.afterTap(`${what}, after the tap for answer ${at - 1}`);
  }
  const cells = await ops.cells();
  assert.ok(!cells.some((cell) => cell.tappable), `${what}: no cell is tappable after the end`);
}

module.exports = { cellsOnThePage, playByTapping };
