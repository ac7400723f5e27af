// The board's sixteen cells, drawn: each cell's number (the + for the
// marker, nothing for an empty cell), the hint's margin under it, its name
// for a screen reader, and a button where a person here may take it; and
// the keyboard's focus kept on the board as the buttons come and go. What
// a cell may take is the board's (board.js); their size is the page's
// style's, which grows the numbers with the board.

/** @typedef {import('./board.js').BoardView} BoardView */
/** @typedef {import('./board.js').BoardGame} BoardGame */

class CellsView {
  // board: the board whose cells these are; its #cells holds them.
  /** @param {BoardView} board */
  constructor(board) {
    this.board = board;
    /** @type {HTMLElement[]} */
    this.cells = [];
    for (let row = 0; row < 4; ++row) {
      for (let column = 0; column < 4; ++column) {
        const cell = document.createElement('div');
        cell.className = 'cell';
        cell.dataset.row = String(row);
        cell.dataset.column = String(column);
        board.cellsElement.appendChild(cell);
        this.cells.push(cell);
      }
    }
  }

  // Draws the game shown (the game's, or a move's from the list), with the
  // hint's margins by place in the mover's line.
  /**
   * @param {BoardGame} game
   * @param {Map<number, number>} margins
   */
  draw(game, margins) {
    const { board } = this;
    const { says, cellsElement } = board;
    const viewing = board.moves.viewing !== null;
    const take = game.lastTake;
    // A cell's button is rebuilt only when it comes or goes, so that the
    // keyboard's focus stays where it is; where it goes with its button,
    // the board keeps it (below).
    const active = document.activeElement;
    const focused = active !== null && cellsElement.contains(active) ? active.closest('.cell') : null;
    for (const cell of this.cells) {
      const row = Number(cell.dataset.row);
      const column = Number(cell.dataset.column);
      const code = game.board ? game.board[row * 4 + column] : null;
      const index = board.lineIndex(row, column);
      const inLine = game.board !== null && !game.result && !viewing && index >= 0;
      const margin = inLine && margins.has(index) ? /** @type {number} */ (margins.get(index)) : null;
      const tappable = board.tappable(row, column);
      // At the question of which one, the cells it may name.
      const match = tappable && game.question === 'ordinal';
      cell.classList.toggle('in-line', inLine);
      cell.classList.toggle('match', match);
      cell.classList.toggle('marker', code === -1);
      cell.classList.toggle('empty', code === 0);
      cell.classList.toggle('last-take', take !== null && take.row === row && take.column === column);
      const shown = code === null ? '' : code === -1 ? '+' : code === 0 ? '' : String(code);
      const name =
        code === null
          ? ''
          : says.cellName({ row: row + 1, column: column + 1, code, inLine, first: game.mover === 'first', margin, match });
      const key = `${tappable}|${shown}|${margin}|${name}`;
      if (cell.dataset.key === key) continue;
      cell.dataset.key = key;
      /** @type {HTMLElement} */
      let holder = cell;
      const button = cell.querySelector('button');
      if (tappable && button) {
        holder = button;
        button.replaceChildren();
      } else if (tappable) {
        cell.replaceChildren();
        const created = document.createElement('button');
        created.type = 'button';
        holder = created;
        cell.appendChild(holder);
      } else {
        cell.replaceChildren();
      }
      const number = document.createElement('span');
      number.className = 'number';
      number.textContent = shown;
      number.setAttribute('aria-hidden', 'true');
      holder.appendChild(number);
      if (margin !== null) {
        const hint = document.createElement('span');
        hint.className = 'margin';
        hint.textContent = `${margin > 0 ? '+' : ''}${margin}`;
        hint.setAttribute('aria-hidden', 'true');
        holder.appendChild(hint);
      }
      const label = document.createElement('span');
      label.className = 'visually-hidden';
      label.textContent = name;
      holder.appendChild(label);
    }
    this.keepFocus(focused);
  }

  // The one cell of the line that Tab stops at: the one last focused.
  /** @param {Element} button */
  rove(button) {
    for (const other of this.board.cellsElement.querySelectorAll('button')) other.tabIndex = other === button ? 0 : -1;
  }

  // Focus that was on the board stays there: on the same cell while a
  // person may take it, else on the first cell a person may take, else on
  // the board itself until there is one (the computer's move, the next
  // question).
  /** @param {Element | null} focused */
  keepFocus(focused) {
    const { cellsElement } = this.board;
    const active = document.activeElement;
    const tabStop = cellsElement.querySelector('button[tabindex="0"]');
    const roving = (focused && focused.querySelector('button')) || tabStop || cellsElement.querySelector('button');
    if (roving) this.rove(roving);
    const lost = focused !== null && !cellsElement.contains(active);
    const waiting = active === cellsElement;
    if (!lost && !waiting) return;
    const first = cellsElement.querySelector('button');
    const same = focused && focused.querySelector('button');
    const target = same || first || cellsElement;
    if (target !== active) target.focus({ preventScroll: true });
  }
}

export { CellsView };
