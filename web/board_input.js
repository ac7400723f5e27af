// Taps and keys on the board's cells: a tap on a cell a person here may
// take answers as typing does (the cell's number, 0 for an empty cell, -1
// for the marker's own; at the question of which one, its place among the
// matches), once: the second half of a double tap takes nothing. A tap on
// a cell outside the mover's line says why it took nothing. The mover's
// cells are one stop of Tab, the arrow keys moving between them. Digits
// typed at the board reach the game through line_input.js, as all typing
// does.

/** @typedef {import('./board.js').BoardView} BoardView */
/** @typedef {import('./types/game.js').Board} Board */
/** @typedef {import('./types/game.js').Marker} Marker */

// A double tap, or a tap repeated on a key, lands its second half on the
// board of the next turn, where the cell just taken holds the + (the other
// player's -1) or lies empty (0 for the same player, the computer having
// replied at once): a tap on the cell of the last tap, this soon after it,
// is taken for the same tap. Nobody plays a move this fast on purpose.
const kRepeatedTapMs = 500;

class BoardInput {
  // board: the board whose cells take the taps and keys.
  /** @param {BoardView} board */
  constructor(board) {
    this.board = board;
    const { cellsElement } = board;
    cellsElement.addEventListener('click', (event) => {
      const target = /** @type {Element} */ (event.target);
      const button = target.closest('button');
      // A tap leaves the focus on the cell tapped (some browsers focus no
      // button on a click), from where the board keeps it.
      if (button && document.activeElement !== button) button.focus({ preventScroll: true });
      const holder = button ? /** @type {HTMLElement} */ (button.parentElement) : null;
      if (holder) this.tap(Number(holder.dataset.row), Number(holder.dataset.column));
      const cell = button ? null : /** @type {HTMLElement | null} */ (target.closest('.cell'));
      if (cell) this.tappedElsewhere(Number(cell.dataset.row), Number(cell.dataset.column));
    });
    // The cells a person may take are one stop of Tab; the arrow keys move
    // between them, in the line's order (the buttons' own), and Enter or
    // Space takes the one focused.
    cellsElement.addEventListener('keydown', (event) => {
      const button = /** @type {Element} */ (event.target).closest('button');
      if (!button || event.ctrlKey || event.altKey || event.metaKey) return;
      const buttons = [...cellsElement.querySelectorAll('button')];
      const at = buttons.indexOf(button);
      /** @type {Record<string, number>} */
      const steps = { ArrowLeft: at - 1, ArrowUp: at - 1, ArrowRight: at + 1, ArrowDown: at + 1, Home: 0, End: buttons.length - 1 };
      if (!(event.key in steps)) return;
      event.preventDefault();
      const to = buttons[Math.max(0, Math.min(buttons.length - 1, steps[event.key]))];
      board.cellsView.rove(to);
      to.focus();
    });
    cellsElement.addEventListener('focusin', (event) => {
      const button = /** @type {Element} */ (event.target).closest('button');
      if (button) board.cellsView.rove(button);
    });
    // A tap, kept to know the next one for its second half.
    /** @type {{ row: number, column: number, at: number } | null} */
    this.lastTap = null;
  }

  // A tap on a cell no answer may name, while a person here is to answer:
  // why it took nothing.
  /**
   * @param {number} row
   * @param {number} column
   */
  tappedElsewhere(row, column) {
    const { board } = this;
    const { game, says } = board;
    if (board.moves.viewing !== null || !game.board || game.result || !game.person || !game.open) return;
    if (!board.answersHere(game.mover) || board.tappable(row, column)) return;
    const first = game.mover === 'first';
    const marker = /** @type {Marker} */ (game.marker);
    if (game.question === 'ordinal') board.tell(says.notAChoice(Number(game.ordinalNumber), first));
    else if (game.question === 'move') board.tell(says.outOfLine(first, first ? marker[0] + 1 : marker[1] + 1));
  }

  /**
   * @param {number} row
   * @param {number} column
   */
  tap(row, column) {
    const { board } = this;
    const { game } = board;
    if (!board.tappable(row, column)) return;
    const now = performance.now();
    const last = this.lastTap;
    if (last && last.row === row && last.column === column && now - last.at < kRepeatedTapMs) return;
    this.lastTap = { row, column, at: now };
    const index = board.lineIndex(row, column);
    // Answered: the board takes no other tap until the game asks again,
    // though it still shows the cells of the question answered.
    game.open = false;
    if (game.question === 'ordinal') {
      board.answer(String(/** @type {number[]} */ (game.matches).indexOf(index) + 1));
      return;
    }
    board.tappedIndex = index;
    board.answer(String(/** @type {Board} */ (game.board)[row * 4 + column]));
  }
}

export { BoardInput };
