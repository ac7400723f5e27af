// The move list and ◀ ▶ under the board: each move taken, listed with who
// took what and where (and, with a hint on its turn, the margin it gave up
// against the best move), and the board as that move left it, shown in
// place of the game's until Back to the game, while the game goes on
// beneath. The board (board.js) hands it each take and each position, and
// draws what it shows.

import { part } from './markup.js';

/** @typedef {import('./board.js').BoardView} BoardView */
/** @typedef {import('./board.js').BoardGame} BoardGame */
/** @typedef {import('./board.js').LastTake} LastTake */
/** @typedef {import('./types/game.js').Board} Board */
/** @typedef {import('./types/game.js').Marker} Marker */
/** @typedef {import('./types/game.js').Scores} Scores */
/**
 * A position of the move list: the board a move left.
 * @typedef {{ board: Board, marker: Marker, scores: Scores, lastTake: LastTake }} Position
 */

// Text set into markup as text.
/** @param {string} text */
function escapeMarkup(text) {
  /** @type {Record<string, string>} */
  const entities = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };
  return text.replace(/[&<>"]/g, (character) => entities[character]);
}

// The board after each listed move, kept flat in one growing array of
// integers: a paste lists tens of thousands of moves, and objects for each
// would be a heap for the garbage collector to go through again and again.
// A position: the 16 cells, the marker, the scores and the last take (its
// row and column, number, whether the computer took it, and its mover).
const kPositionLength = 16 + 2 + 2 + 5;
class PositionLog {
  constructor() {
    this.values = new Int32Array(kPositionLength * 64);
    this.length = 0;
  }

  /** @param {Position} position */
  push({ board, marker, scores, lastTake }) {
    if ((this.length + 1) * kPositionLength > this.values.length) {
      const grown = new Int32Array(this.values.length * 2);
      grown.set(this.values);
      this.values = grown;
    }
    const at = this.length * kPositionLength;
    const { values } = this;
    values.set(board, at);
    values.set(marker, at + 16);
    values.set(scores, at + 18);
    values.set([lastTake.row, lastTake.column, lastTake.code, lastTake.byComputer ? 1 : 0, lastTake.mover === 'first' ? 0 : 1], at + 20);
    this.length += 1;
  }

  // REQUIRES: 0 <= index < length.
  /**
   * @param {number} index
   * @returns {Position}
   */
  get(index) {
    const at = index * kPositionLength;
    const values = this.values.subarray(at, at + kPositionLength);
    return {
      board: Array.from(values.subarray(0, 16)),
      marker: [values[16], values[17]],
      scores: [values[18], values[19]],
      lastTake: /** @type {LastTake} */ ({ row: values[20], column: values[21], code: values[22], byComputer: values[23] === 1, mover: values[24] === 0 ? 'first' : 'second' }),
    };
  }
}

class MoveList {
  // board: the board it belongs to, which tells, draws and says the takes.
  /** @param {BoardView} board */
  constructor(board) {
    this.board = board;
    // The move list sits under the transcript, out of the first screen's way.
    // Each move in it shows the board as that move left it, until Back to
    // the game; the arrow keys step along the list.
    this.movesList = part(document, '#moves');
    this.backToGame = part(document, '#back-to-game');
    this.movesList.addEventListener('click', (event) => {
      const item = /** @type {Element} */ (event.target).closest('li');
      if (!item) return;
      this.view([...this.movesList.children].indexOf(item));
      // The list is under the board: the board, which shows the move, is
      // brought into view, Back to the game at its top.
      const board = part(document, '#board-view');
      const cells = part(document, '#cells').getBoundingClientRect();
      if (cells.top < 0 || cells.bottom > window.innerHeight) board.scrollIntoView({ block: 'start' });
    });
    this.movesList.addEventListener('keydown', (event) => {
      const last = this.positions.length - 1;
      const at = this.viewing === null ? last + 1 : this.viewing;
      /** @type {Record<string, number>} */
      const steps = { ArrowUp: at - 1, ArrowLeft: at - 1, ArrowDown: at + 1, ArrowRight: at + 1, Home: 0, End: last };
      const to = steps[event.key];
      if (event.key === 'Escape' && this.viewing !== null) {
        event.preventDefault();
        this.leaveView();
      } else if (to !== undefined && last >= 0) {
        event.preventDefault();
        this.view(Math.max(0, Math.min(last, to)));
        part(this.movesList.children[/** @type {number} */ (this.viewing)], 'button').focus();
      }
    });
    this.backToGame.addEventListener('click', () => this.leaveView(true));
    // ◀ and ▶ under the board step through the moves on the board itself,
    // from the game back to its first move and forth again, so that the
    // list need not be in sight.
    /** @type {HTMLButtonElement} */
    this.previousMove = part(document, '#previous-move');
    /** @type {HTMLButtonElement} */
    this.nextMove = part(document, '#next-move');
    this.previousMove.addEventListener('click', () => {
      const to = this.viewing === null ? this.positions.length - 2 : this.viewing - 1;
      if (to >= 0) this.view(to);
    });
    this.nextMove.addEventListener('click', () => {
      if (this.viewing === null) return;
      // The board after the last move is the game's own.
      if (this.viewing + 1 >= this.positions.length - 1) this.leaveView();
      else this.view(this.viewing + 1);
    });
    // Each game's, set by reset() (the board's).
    /** @type {PositionLog} */ this.positions;
    /** @type {number | null} */ this.viewing;
    /** @type {number} */ this.movesListed;
    /** @type {string} */ this.unlistedMoves;
    /** @type {Element | null} */ this.markedMove;
  }

  // A new game: no move listed.
  reset() {
    // The board after each listed move, and the one shown in place of the
    // game's, if any.
    this.positions = new PositionLog();
    this.viewing = null;
    this.movesList.replaceChildren();
    // Moves are listed once a frame (a paste plays thousands in one), from
    // markup, so that a long list holds no script objects for the garbage
    // collector to go through; the one viewed is marked alone.
    this.movesListed = 0;
    this.unlistedMoves = '';
    this.markedMove = null;
  }

  // The move list's item for a take: its number, who took what and where,
  // and with a hint on the turn, the margin given up against the best move.
  /** @param {LastTake} take */
  listMove(take) {
    const { game, says } = this.board;
    let givenUp = null;
    if (game.hint && game.hint.length > 0) {
      const index = game.mover === 'first' ? take.column : take.row;
      const taken = game.hint.find((move) => move.index === index && move.number === take.code);
      if (taken) givenUp = Math.max(...game.hint.map((move) => move.margin)) - taken.margin;
    }
    this.movesListed += 1;
    const text = says.moveItem(this.movesListed, this.board.words.takeText(take), givenUp);
    this.unlistedMoves += `<li><button type="button">${escapeMarkup(text)}</button></li>`;
  }

  // The board the last listed move left, once the game shows it.
  /** @param {Position} position */
  keep(position) {
    if (this.positions.length < this.movesListed) this.positions.push(position);
  }

  // Shows the board as the listed move `index` left it. The game goes on
  // underneath, and nothing on the board can be taken meanwhile.
  /** @param {number} index */
  view(index) {
    if (index < 0 || index >= this.positions.length) return;
    this.viewing = index;
    const { lastTake } = this.positions.get(index);
    this.board.tell(this.board.says.viewedMove(index + 1, lastTake ? this.board.words.takeText(lastTake) : ''));
    this.board.render();
  }

  // The game's own board again; the focus back on it when asked.
  leaveView(focusBoard = false) {
    if (this.viewing === null) return;
    this.viewing = null;
    this.board.tell('');
    this.board.render();
    if (focusBoard) {
      const first = this.board.cellsElement.querySelector('button');
      (first || this.board.cellsElement).focus({ preventScroll: true });
    }
  }

  // What the board shows: the game, or the position viewed from the list.
  /**
   * @param {BoardGame} game
   * @returns {BoardGame}
   */
  shown(game) {
    if (this.viewing === null) return game;
    return { ...game, ...this.positions.get(this.viewing), question: null, hint: null, result: null, open: false };
  }

  // The moves listed from `from` on, as they were taken.
  /** @param {number} from */
  takesSince(from) {
    const takes = [];
    for (let at = from; at < this.positions.length; ++at) takes.push(this.positions.get(at).lastTake);
    return takes;
  }

  // The list and the steps through it as they stand: the moves taken since
  // the last frame added, the one viewed marked.
  render() {
    const viewing = this.viewing !== null;
    this.backToGame.hidden = !viewing;
    this.previousMove.disabled = viewing ? this.viewing === 0 : this.positions.length < 2;
    this.nextMove.disabled = !viewing;
    // A step button that has come to the end passes the focus on rather
    // than drop it.
    const stuck = [this.previousMove, this.nextMove].find((button) => button.disabled && button === document.activeElement);
    if (stuck) {
      const other = stuck === this.previousMove ? this.nextMove : this.previousMove;
      (other.disabled ? this.board.cellsElement : other).focus({ preventScroll: true });
    }
    if (this.unlistedMoves !== '') {
      this.movesList.insertAdjacentHTML('beforeend', this.unlistedMoves);
      this.unlistedMoves = '';
    }
    const marked = this.viewing !== null ? this.movesList.children[this.viewing] : null;
    if (marked !== this.markedMove) {
      if (this.markedMove) this.markedMove.removeAttribute('aria-current');
      if (marked) marked.setAttribute('aria-current', 'step');
      this.markedMove = marked;
    }
  }
}

export { MoveList };
