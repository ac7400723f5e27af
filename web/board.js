// The board beside the transcript: the game as the board knows it from the
// game's events (the game hands them to the page as plain objects,
// Module.page.event), never from the text the game writes; whose turn it
// is and in which line, both scores, the last take, the hint's margins,
// the circles, the game's id and the result card; before the deal, the
// seed question's Deal button and seed field. Its parts: the cells drawn
// (board_cells.js), the taps and keys on them (board_input.js), the move
// list with ◀ ▶ (move_list.js) and what it says in words (board_words.js).
//
// A cell is a button exactly when a person here is to answer (between
// friends on two devices, only on the device whose turn it is) and the cell
// is one the answer may name: a cell of the mover's line (the marker's own
// included) at the move's question, a matching cell at the question of
// which one.

import { CellsView } from './board_cells.js';
import { BoardInput } from './board_input.js';
import { BoardWords } from './board_words.js';
import { circleCloses, goingRoundInCircles, staysAfter } from './game_controller.js';
import { part } from './markup.js';
import { MoveList } from './move_list.js';

/** @typedef {import('./types/game.js').Seat} Seat */
/** @typedef {import('./types/game.js').Board} Board */
/** @typedef {import('./types/game.js').Marker} Marker */
/** @typedef {import('./types/game.js').Scores} Scores */
/** @typedef {import('./types/game.js').GameEvent} GameEvent */
/** @typedef {import('./types/game.js').GameResult} GameResult */
/** @typedef {import('./types/game.js').PlayersHere} PlayersHere */
/** @typedef {import('./types/page_texts.js').PageTexts} PageTexts */
/** @typedef {import('./types/page_texts.js').HintMove} HintMove */
/**
 * A move taken: where, what (the cell's code), whether by the computer, and by which seat.
 * @typedef {{ row: number, column: number, code: number, byComputer: boolean, mover: Seat }} LastTake
 */
/**
 * The game as the board knows it from the events.
 * @typedef {{ board: Board | null, marker: Marker | null, mover: Seat, person: boolean, scores: Scores,
 *             question: 'seed' | 'move' | 'ordinal' | 'closing' | null, open: boolean,
 *             matches: number[] | null, ordinalNumber: number | null, hint: HintMove[] | null,
 *             lastTake: LastTake | null, result: GameResult | null, computer: Seat | null,
 *             seed: number | null, named?: number }} BoardGame
 */

class BoardView {
  // element: the board's section, holding #turn, #cells, #scores and
  // #last-move. answer(text): types text as the answer to the open question.
  // says: the page's texts in its language.
  /**
   * @param {HTMLElement} element
   * @param {{ answer: (text: string) => void, says: PageTexts }} options
   */
  constructor(element, { answer, says }) {
    this.element = element;
    this.answer = answer;
    this.says = says;
    this.turnLine = part(element, '#turn');
    this.cellsElement = part(element, '#cells');
    this.scoresLine = part(element, '#scores');
    this.lastMoveLine = part(element, '#last-move');
    this.hintLegend = part(element, '#hint-legend');
    // While both players stay on the +, the game goes round in circles.
    this.circlesLine = part(element, '#circles');
    // The game's id during play, its seed, with a link that deals it again.
    this.gameId = part(element, '#game-id');
    this.gameSeed = part(element, '#game-seed');
    this.gameLink = part(element, '#game-link');
    // The seed question answered on the board: a random deal, or a seed of
    // one's own, each the answer the console would have typed.
    this.seedForm = part(element, '#seed-form');
    this.dealButton = /** @type {HTMLButtonElement} */ (part(element, '#deal'));
    this.seedNumber = /** @type {HTMLInputElement} */ (part(element, '#seed-number'));
    this.seedDeal = /** @type {HTMLButtonElement} */ (part(element, '#seed-deal'));
    // The keyboard's focus goes on to the board, which keeps it (keepFocus)
    // until its first cell can take it. A deal asked for while the game is
    // still starting (the page's first moments, or a new game just set up)
    // waits for the game's question, so that a tap at once is not lost.
    /** @param {string} seed */
    const seedAnswered = (seed) => {
      this.cellsElement.focus({ preventScroll: true });
      this.answerSeed(seed);
    };
    this.dealButton.addEventListener('click', () => {
      if (this.dealOffered()) seedAnswered(String(this.dealSeed));
    });
    this.seedForm.addEventListener('submit', (event) => {
      event.preventDefault();
      const seed = this.seedNumber.value.trim();
      if (seed === '' || !this.dealOffered()) return;
      this.seedNumber.value = '';
      seedAnswered(seed);
    });
    // The seat of the one person playing here and who plays the other
    // ('computer' or 'friend'), or null: the page knows.
    /** @type {() => PlayersHere} */
    this.playersHere = () => null;
    // Whether the seat to answer ('first' or 'second') answers on this
    // device: between friends on two devices, only the one whose turn it
    // is; the page knows.
    /** @type {(mover: Seat) => boolean} */
    this.answersHere = () => true;
    // Shown with the seed question until the players are chosen once.
    this.firstVisit = part(element, '#first-visit');
    this.asksHowToPlay = false;
    // Play again sits beside New game, which is in view at the end.
    this.playAgain = part(document, '#play-again');
    // What the board has to tell the player (a tap that took nothing, and
    // why); the page shows it and says it.
    this.messageLine = part(element, '#board-message');
    /** @type {(text: string) => void} */
    this.tell = (text) => {
      this.messageLine.textContent = text;
    };
    // The cells drawn, the taps and keys on them, the move list with ◀ ▶,
    // and the board's words.
    this.cellsView = new CellsView(this);
    this.input = new BoardInput(this);
    this.moves = new MoveList(this);
    this.words = new BoardWords(this);
    // Each game's, set by reset().
    /** @type {BoardGame} */ this.game;
    /** @type {number | null} */ this.tappedIndex;
    /** @type {number | null} */ this.ordinalToAnswer;
    /** @type {number} */ this.stays;
    /** @type {string | null} */ this.seedToAnswer;
    /** @type {boolean} */ this.seedGiven;
    /** @type {number} */ this.dealSeed;
    /** @type {boolean} */ this.renderScheduled;
    this.reset();
  }

  // A new game: nothing dealt yet. A deal asked for while it started
  // (keepDealAsked) is its first answer.
  reset({ keepDealAsked = false } = {}) {
    const dealAsked = keepDealAsked && this.seedToAnswer !== null ? { seed: this.seedToAnswer, shown: this.dealSeed } : null;
    this.game = {
      board: null,
      marker: null,
      mover: 'first',
      person: false,
      scores: [0, 0],
      question: 'seed',
      open: false,
      matches: null,
      ordinalNumber: null,
      hint: null,
      lastTake: null,
      result: null,
      computer: null, // the computer's seat, once it has moved
      seed: null, // once dealt
    };
    this.tappedIndex = null;
    this.ordinalToAnswer = null;
    this.messageLine.textContent = '';
    // The stays on the + in a row, since the last number or empty cell taken.
    this.stays = 0;
    // A deal asked for before the game asked; one handed to the game.
    this.seedToAnswer = dealAsked ? dealAsked.seed : null;
    this.seedGiven = false;
    // The seeds the game's own random source deals from: 0 to 32767.
    this.dealSeed = dealAsked ? dealAsked.shown : Math.floor(Math.random() * 32768);
    this.renderScheduled = false;
    this.moves.reset();
    this.render();
  }

  /** @param {PageTexts} says */
  setTexts(says) {
    this.says = says;
    this.render();
  }

  // Drawn once per frame however many events come: a paste of thousands of
  // answers sends thousands of turns.
  scheduleRender() {
    if (this.renderScheduled) return;
    this.renderScheduled = true;
    window.requestAnimationFrame(() => {
      this.renderScheduled = false;
      this.render();
    });
  }

  // The game waits for an answer; and no longer.
  questionOpened() {
    this.game.open = true;
    // A seed the game refused (a number of one's own out of range) is
    // asked for again.
    this.seedGiven = false;
    // A deal tapped as a seed was being typed is one deal too many.
    if (this.game.board) this.seedToAnswer = null;
    if (this.seedToAnswer !== null) {
      const seed = this.seedToAnswer;
      this.seedToAnswer = null;
      this.seedGiven = true;
      this.answer(seed);
    } else if (this.ordinalToAnswer !== null) {
      const ordinal = this.ordinalToAnswer;
      this.ordinalToAnswer = null;
      this.answer(String(ordinal));
    }
    this.scheduleRender();
  }

  questionClosed() {
    this.game.open = false;
    this.scheduleRender();
  }

  // Takes one event of the game; returns what the live region should say of
  // it, if anything: a text, or several in order.
  /**
   * @param {GameEvent} data
   * @returns {string | string[] | null}
   */
  event(data) {
    const { game, says } = this;
    /** @type {string | string[] | null} */
    let said = null;
    switch (data.type) {
      case 'dealt':
        Object.assign(game, { board: data.board, marker: data.marker, lastTake: null, result: null, seed: data.seed });
        break;
      case 'turn': {
        Object.assign(game, {
          board: data.board,
          marker: data.marker,
          mover: data.mover,
          scores: data.scores,
          person: data.person,
          question: 'move',
          matches: null,
          hint: null,
        });
        if (!data.person) game.computer = data.mover;
        this.tappedIndex = null;
        this.ordinalToAnswer = null;
        said = this.words.turnText();
        break;
      }
      case 'hint':
        game.hint = data.moves;
        said = says.hintSaid(data.moves);
        break;
      case 'ordinal':
        Object.assign(game, { question: 'ordinal', matches: data.matches, ordinalNumber: data.number });
        if (this.tappedIndex !== null && data.matches.includes(this.tappedIndex)) {
          this.ordinalToAnswer = data.matches.indexOf(this.tappedIndex) + 1;
        }
        if (game.person && this.ordinalToAnswer === null) said = says.whichOne(data.number, game.mover === 'first');
        break;
      case 'take':
        this.tell('');
        game.lastTake = { row: data.row, column: data.column, code: data.code, byComputer: !game.person, mover: game.mover };
        said = this.words.takeText(game.lastTake);
        this.moves.listMove(game.lastTake);
        // Both players staying on the +, one after the other, leave the
        // board as it was two moves before: said once, as the circle
        // closes, not at every turn of it.
        this.stays = staysAfter(this.stays, data.code);
        if (circleCloses(this.stays)) said = [said, this.says.circles];
        break;
      case 'answer':
        if (data.question === 'move') game.named = data.value;
        break;
      case 'refusal':
        if (data.reason !== 'no-match') said = says.refusedOrdinal;
        else if (game.named === 0) said = says.refusedNoEmptyCell(game.mover === 'first');
        else said = says.refusedNoMatch(game.mover === 'first');
        // Seen as well as heard, until the next take.
        this.messageLine.textContent = said;
        break;
      case 'scores': {
        Object.assign(game, { scores: data.scores, board: data.board, marker: data.marker, question: null });
        const lastTake = /** @type {LastTake} */ (game.lastTake);
        this.moves.keep({ board: data.board, marker: data.marker, scores: data.scores, lastTake });
        said = says.scores(...data.scores);
        break;
      }
      case 'result':
        game.result = data;
        // Why it ended (shown in place of the last move), then who won.
        said = [this.words.endReasonText(), this.words.resultText()];
        break;
      case 'closing':
        game.question = 'closing';
        said = says.closingQuestion;
        break;
      default:
        break;
    }
    this.scheduleRender();
    return said;
  }

  // A deal at once, as if Deal were tapped (Play again).
  dealAtOnce() {
    if (this.dealOffered()) this.answerSeed(String(this.dealSeed));
  }

  /** @param {string} seed */
  answerSeed(seed) {
    if (this.game.open) {
      this.seedGiven = true;
      this.answer(seed);
    } else {
      this.seedToAnswer = seed;
    }
    this.scheduleRender();
  }

  // The cell's place in the mover's line (its column for the first player,
  // its row for the second), or -1 outside it.
  /**
   * @param {number} row
   * @param {number} column
   */
  lineIndex(row, column) {
    const { game } = this;
    if (!game.marker) return -1;
    if (game.mover === 'first') return row === game.marker[0] ? column : -1;
    return column === game.marker[1] ? row : -1;
  }

  // Deal takes a tap from the first paint until a deal is on its way, on
  // the device that answers the seed (the first seat's).
  dealOffered() {
    return !this.game.board && !this.game.result && this.seedToAnswer === null && !this.seedGiven && this.answersHere('first');
  }

  /**
   * @param {number} row
   * @param {number} column
   */
  tappable(row, column) {
    const { game } = this;
    if (this.moves.viewing !== null) return false;
    if (!game.board || game.result || !game.person || !game.open || !this.answersHere(game.mover)) return false;
    const index = this.lineIndex(row, column);
    if (index < 0) return false;
    if (game.question === 'move') return true;
    return game.question === 'ordinal' && /** @type {number[]} */ (game.matches).includes(index);
  }

  render() {
    const { says } = this;
    const game = this.moves.shown(this.game);
    const viewing = this.moves.viewing !== null;
    this.element.classList.toggle('over', game.result !== null);
    this.element.classList.toggle('viewing', viewing);
    this.moves.render();
    // The result card (the turn line, framed) says who won; Play again
    // shows with it.
    // A watcher of friends on other devices plays no game of its own: it
    // watches on, into their next game.
    this.playAgain.hidden = this.game.result === null || (!this.answersHere('first') && !this.answersHere('second'));
    this.element.classList.toggle('first-moves', game.mover === 'first');
    if (this.moves.viewing !== null) {
      this.turnLine.textContent = says.viewingMove(this.moves.viewing + 1);
      // The move viewed is said (view()); on screen the turn line and the
      // last move already show it.
      this.messageLine.textContent = '';
    }
    else if (game.result) this.turnLine.textContent = this.words.resultText();
    else if (!game.board) this.turnLine.textContent = this.words.seedText();
    else if (game.question === 'ordinal' && game.person && this.answersHere(game.mover)) this.turnLine.textContent = says.whichOne(Number(game.ordinalNumber), game.mover === 'first');
    else this.turnLine.textContent = this.words.turnText();
    this.scoresLine.textContent = game.board ? says.scores(...game.scores) : '';
    const { seed } = this.game;
    this.gameId.hidden = seed === null;
    if (seed !== null) {
      this.gameSeed.textContent = says.gameSeed(seed);
      // Relative, so that whoever opens it sees the deal in their own
      // language.
      const link = `?seed=${seed}`;
      if (this.gameLink.getAttribute('href') !== link) this.gameLink.setAttribute('href', link);
      this.gameLink.textContent = says.dealLink;
    }
    const take = game.lastTake;
    // Whoever moved: two people at one device see each other's take. Once
    // the game is over, why it ended stands in its place (the move is in
    // the list, and was said).
    if (game.result) this.lastMoveLine.textContent = this.words.endReasonText();
    else this.lastMoveLine.textContent = take ? this.words.takeText(take) : '';
    const seeding = !game.board && !game.result;
    this.seedForm.hidden = !seeding || !this.answersHere('first');
    this.firstVisit.hidden = !(seeding && this.asksHowToPlay);
    this.dealButton.textContent = says.deal(this.dealSeed);
    this.dealButton.disabled = !this.dealOffered();
    this.seedDeal.disabled = !this.dealOffered();
    this.cellsElement.setAttribute('aria-label', says.board);
    /** @type {Map<number, number>} */
    const margins = new Map();
    if (game.hint && game.question === 'move') for (const move of game.hint) margins.set(move.index, move.margin);
    // The figures under the cells say what they are wherever they show.
    this.hintLegend.hidden = margins.size === 0;
    const circling = goingRoundInCircles(this.stays) && !this.game.result && !viewing;
    this.circlesLine.hidden = !circling;
    if (circling) this.circlesLine.textContent = says.circles;
    this.cellsView.draw(game, margins);
  }
}

export { BoardView };
