// The board beside the transcript: sixteen large cells, whose turn it is and
// in which line, both scores, the last take, the hint's margins and the
// result; before the deal, the seed question's Deal button and seed field. It is drawn from the game's events (the game hands
// them to the page as plain objects, Module.page.event) and never from the
// text the game writes.
//
// A cell is a button exactly when a person here is to answer (between
// friends on two devices, only on the device whose turn it is) and the cell
// is one the answer may name: a cell of the mover's line (the marker's own
// included) at the move's question, a matching cell at the question of
// which one. A tap answers as typing does: the cell's number, 0 for an
// empty cell or -1 for the marker's own; where the game then asks which one,
// the tapped cell's place among the matches.

import { circleCloses, goingRoundInCircles, staysAfter } from './game_controller.js';

/** @typedef {import('./types/game.js').Seat} Seat */
/** @typedef {import('./types/game.js').Board} Board */
/** @typedef {import('./types/game.js').Marker} Marker */
/** @typedef {import('./types/game.js').Scores} Scores */
/** @typedef {import('./types/game.js').GameEvent} GameEvent */
/** @typedef {import('./types/game.js').GameResult} GameResult */
/** @typedef {import('./types/game.js').PlayersHere} PlayersHere */
/** @typedef {import('./types/page_texts.js').PageTexts} PageTexts */
/** @typedef {import('./types/page_texts.js').HintMove} HintMove */
/** @typedef {import('./types/page_texts.js').Who} Who */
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
/**
 * A position of the move list: the board a move left.
 * @typedef {{ board: Board, marker: Marker, scores: Scores, lastTake: LastTake }} Position
 */

/**
 * An element of the board's section, there by the page's markup.
 * @template {Element} [T=HTMLElement]
 * @param {ParentNode} parent
 * @param {string} selector
 * @returns {T}
 */
const part = (parent, selector) => /** @type {T} */ (parent.querySelector(selector));

// Text set into markup as text.
/** @param {string} text */
function escapeMarkup(text) {
  /** @type {Record<string, string>} */
  const entities = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };
  return text.replace(/[&<>"]/g, (character) => entities[character]);
}

// A double tap, or a tap repeated on a key, lands its second half on the
// board of the next turn, where the cell just taken holds the + (the other
// player's -1) or lies empty (0 for the same player, the computer having
// replied at once): a tap on the cell of the last tap, this soon after it,
// is taken for the same tap. Nobody plays a move this fast on purpose.
const kRepeatedTapMs = 500;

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
    // The move list sits under the transcript, out of the first screen's way.
    // Each move in it shows the board as that move left it, until Back to
    // the game; the arrow keys step along the list.
    this.movesList = part(document, '#moves');
    this.backToGame = part(document, '#back-to-game');
    this.movesList.addEventListener('click', (event) => {
      const item = /** @type {Element} */ (event.target).closest('li');
      if (item) this.view([...this.movesList.children].indexOf(item));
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
    /** @type {HTMLElement[]} */
    this.cells = [];
    for (let row = 0; row < 4; ++row) {
      for (let column = 0; column < 4; ++column) {
        const cell = document.createElement('div');
        cell.className = 'cell';
        cell.dataset.row = String(row);
        cell.dataset.column = String(column);
        this.cellsElement.appendChild(cell);
        this.cells.push(cell);
      }
    }
    this.cellsElement.addEventListener('click', (event) => {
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
    this.cellsElement.addEventListener('keydown', (event) => {
      const button = /** @type {Element} */ (event.target).closest('button');
      if (!button || event.ctrlKey || event.altKey || event.metaKey) return;
      const buttons = [...this.cellsElement.querySelectorAll('button')];
      const at = buttons.indexOf(button);
      /** @type {Record<string, number>} */
      const steps = { ArrowLeft: at - 1, ArrowUp: at - 1, ArrowRight: at + 1, ArrowDown: at + 1, Home: 0, End: buttons.length - 1 };
      if (!(event.key in steps)) return;
      event.preventDefault();
      const to = buttons[Math.max(0, Math.min(buttons.length - 1, steps[event.key]))];
      this.rove(to);
      to.focus();
    });
    this.cellsElement.addEventListener('focusin', (event) => {
      const button = /** @type {Element} */ (event.target).closest('button');
      if (button) this.rove(button);
    });
    // What the board has to tell the player (a tap that took nothing, and
    // why); the page shows it and says it.
    this.messageLine = part(element, '#board-message');
    /** @type {(text: string) => void} */
    this.tell = (text) => {
      this.messageLine.textContent = text;
    };
    // A tap, kept to know the next one for its second half.
    /** @type {{ row: number, column: number, at: number } | null} */
    this.lastTap = null;
    // Each game's, set by reset().
    /** @type {BoardGame} */ this.game;
    /** @type {number | null} */ this.tappedIndex;
    /** @type {number | null} */ this.ordinalToAnswer;
    /** @type {number} */ this.stays;
    /** @type {string | null} */ this.seedToAnswer;
    /** @type {boolean} */ this.seedGiven;
    /** @type {PositionLog} */ this.positions;
    /** @type {number | null} */ this.viewing;
    /** @type {number} */ this.dealSeed;
    /** @type {boolean} */ this.renderScheduled;
    /** @type {number} */ this.movesListed;
    /** @type {string} */ this.unlistedMoves;
    /** @type {Element | null} */ this.markedMove;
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
    // The board after each listed move, and the one shown in place of the
    // game's, if any.
    this.positions = new PositionLog();
    this.viewing = null;
    // The seeds the game's own random source deals from: 0 to 32767.
    this.dealSeed = dealAsked ? dealAsked.shown : Math.floor(Math.random() * 32768);
    this.renderScheduled = false;
    this.movesList.replaceChildren();
    // Moves are listed once a frame (a paste plays thousands in one), from
    // markup, so that a long list holds no script objects for the garbage
    // collector to go through; the one viewed is marked alone.
    this.movesListed = 0;
    this.unlistedMoves = '';
    this.markedMove = null;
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
        said = this.turnText();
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
        said = this.takeText(game.lastTake);
        this.listMove(game.lastTake);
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
        if (this.positions.length < this.movesListed) {
          const lastTake = /** @type {LastTake} */ (game.lastTake);
          this.positions.push({ board: data.board, marker: data.marker, scores: data.scores, lastTake });
        }
        said = says.scores(...data.scores);
        break;
      }
      case 'result':
        game.result = data;
        // Why it ended (shown in place of the last move), then who won.
        said = [this.endReasonText(), this.resultText()];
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

  // The move list's item for a take: its number, who took what and where,
  // and with a hint on the turn, the margin given up against the best move.
  /** @param {LastTake} take */
  listMove(take) {
    const { game, says } = this;
    let givenUp = null;
    if (game.hint && game.hint.length > 0) {
      const index = game.mover === 'first' ? take.column : take.row;
      const taken = game.hint.find((move) => move.index === index && move.number === take.code);
      if (taken) givenUp = Math.max(...game.hint.map((move) => move.margin)) - taken.margin;
    }
    this.movesListed += 1;
    const text = says.moveItem(this.movesListed, this.takeText(take), givenUp);
    this.unlistedMoves += `<li><button type="button">${escapeMarkup(text)}</button></li>`;
  }

  // Shows the board as the listed move `index` left it. The game goes on
  // underneath, and nothing on the board can be taken meanwhile.
  /** @param {number} index */
  view(index) {
    if (index < 0 || index >= this.positions.length) return;
    this.viewing = index;
    const { lastTake } = this.positions.get(index);
    this.tell(this.says.viewedMove(index + 1, lastTake ? this.takeText(lastTake) : ''));
    this.render();
  }

  // The game's own board again; the focus back on it when asked.
  leaveView(focusBoard = false) {
    if (this.viewing === null) return;
    this.viewing = null;
    this.tell('');
    this.render();
    if (focusBoard) {
      const first = this.cellsElement.querySelector('button');
      (first || this.cellsElement).focus({ preventScroll: true });
    }
  }

  // What the board shows: the game, or the position viewed from the list.
  shown() {
    if (this.viewing === null) return this.game;
    return { ...this.game, ...this.positions.get(this.viewing), question: null, hint: null, result: null, open: false };
  }

  // A take in words: who took what, and where.
  // Who made a take: where one person plays here, "you" and the computer
  // or the friend; between two people here, the seats.
  /**
   * @param {LastTake} take
   * @returns {import('./types/page_texts.js').Who}
   */
  whoTook(take) {
    return take.byComputer ? 'computer' : this.whoSits(take.mover);
  }

  // Who sits in a seat, as the player here knows it: where one person plays
  // here, "you" and the computer or the friend; between two people here,
  // the seat.
  /**
   * @param {Seat} seat
   * @returns {import('./types/page_texts.js').Who}
   */
  whoSits(seat) {
    const players = this.playersHere();
    if (players === null) return seat;
    return seat === players.you ? 'you' : players.other;
  }

  // The moves listed from `from` on, as they were taken.
  /** @param {number} from */
  takesSince(from) {
    const takes = [];
    for (let at = from; at < this.positions.length; ++at) takes.push(this.positions.get(at).lastTake);
    return takes;
  }

  /** @param {LastTake} take */
  takeText(take) {
    return this.says.took({ who: this.whoTook(take), code: take.code, row: take.row + 1, column: take.column + 1 });
  }

  // Moves taken back, or played again, in words: who took what, and where.
  /** @param {LastTake[]} takes */
  takenBackText(takes) {
    return this.says.takenBack(this.takesNamed(takes));
  }

  /** @param {LastTake[]} takes */
  playedAgainText(takes) {
    return this.says.playedAgain(this.takesNamed(takes));
  }

  /** @param {LastTake[]} takes */
  takesNamed(takes) {
    return takes.map((take) => ({ who: this.whoTook(take), code: take.code, row: take.row + 1, column: take.column + 1 }));
  }

  // What the game asks now, for one who has just come (a reload, another
  // language): whose turn and which line, with the hint; or which one.
  presentTexts() {
    const { game, says } = this;
    if (!game.board) return [];
    if (game.result) return [this.endReasonText(), this.resultText()];
    // The computer's own question of which one is its business, not the player's.
    if (game.question === 'ordinal' && game.person && this.answersHere(game.mover)) return [says.whichOne(Number(game.ordinalNumber), game.mover === 'first')];
    const texts = [this.turnText()];
    if (game.hint && game.person) texts.push(says.hintSaid(game.hint));
    return texts;
  }

  turnText() {
    const { game, says } = this;
    const first = game.mover === 'first';
    const marker = /** @type {Marker} */ (game.marker);
    const line = first ? marker[0] + 1 : marker[1] + 1;
    if (!game.person) return says.computerToMove(first, line);
    // Where one person plays here, that person is addressed as you, and the
    // friend on another device as your friend.
    const players = this.playersHere();
    if (players?.other === 'friend' && players.you !== game.mover) return says.friendToMove(first, line);
    if (players !== null) return says.youToMove(first, line);
    return first ? says.firstToMove(line) : says.secondToMove(line);
  }

  // Who won, as the player here knows the seats: you or the other, where
  // one person plays here; else the seat.
  resultText() {
    const { says } = this;
    const result = /** @type {GameResult} */ (this.game.result);
    if (result.outcome === 'draw') return says.draw;
    const players = this.playersHere();
    if (players === null) return (result.outcome === 'first' ? says.firstWins : says.secondWins)(result.difference);
    if (result.outcome === players.you) return says.youWin(result.difference);
    return (players.other === 'computer' ? says.computerWins : says.friendWins)(result.difference);
  }

  // Why the game ended: who was left with no number in which line.
  endReasonText() {
    const { stuck, line } = /** @type {GameResult} */ (this.game.result);
    return this.says.endReason({ who: this.whoSits(stuck), first: stuck === 'first', line: line + 1 });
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

  seedText() {
    const { says } = this;
    if (this.dealOffered()) return says.dealPrompt;
    const players = this.playersHere();
    return players?.other === 'friend' && players.you !== 'first' ? says.friendDeals : says.dealing;
  }

  /**
   * @param {number} row
   * @param {number} column
   */
  tappable(row, column) {
    const { game } = this;
    if (this.viewing !== null) return false;
    if (!game.board || game.result || !game.person || !game.open || !this.answersHere(game.mover)) return false;
    const index = this.lineIndex(row, column);
    if (index < 0) return false;
    if (game.question === 'move') return true;
    return game.question === 'ordinal' && /** @type {number[]} */ (game.matches).includes(index);
  }

  // A tap on a cell no answer may name, while a person here is to answer:
  // why it took nothing.
  /**
   * @param {number} row
   * @param {number} column
   */
  tappedElsewhere(row, column) {
    const { game, says } = this;
    if (this.viewing !== null || !game.board || game.result || !game.person || !game.open) return;
    if (!this.answersHere(game.mover) || this.tappable(row, column)) return;
    const first = game.mover === 'first';
    const marker = /** @type {Marker} */ (game.marker);
    if (game.question === 'ordinal') this.tell(says.notAChoice(Number(game.ordinalNumber), first));
    else if (game.question === 'move') this.tell(says.outOfLine(first, first ? marker[0] + 1 : marker[1] + 1));
  }

  // The one cell of the line that Tab stops at: the one last focused.
  /** @param {Element} button */
  rove(button) {
    for (const other of this.cellsElement.querySelectorAll('button')) other.tabIndex = other === button ? 0 : -1;
  }

  /**
   * @param {number} row
   * @param {number} column
   */
  tap(row, column) {
    const { game } = this;
    if (!this.tappable(row, column)) return;
    const now = performance.now();
    const last = this.lastTap;
    if (last && last.row === row && last.column === column && now - last.at < kRepeatedTapMs) return;
    this.lastTap = { row, column, at: now };
    const index = this.lineIndex(row, column);
    // Answered: the board takes no other tap until the game asks again,
    // though it still shows the cells of the question answered.
    game.open = false;
    if (game.question === 'ordinal') {
      this.answer(String(/** @type {number[]} */ (game.matches).indexOf(index) + 1));
      return;
    }
    this.tappedIndex = index;
    this.answer(String(/** @type {Board} */ (game.board)[row * 4 + column]));
  }

  render() {
    const { says } = this;
    const game = this.shown();
    const viewing = this.viewing !== null;
    this.element.classList.toggle('over', game.result !== null);
    this.element.classList.toggle('viewing', viewing);
    this.backToGame.hidden = !viewing;
    this.previousMove.disabled = viewing ? this.viewing === 0 : this.positions.length < 2;
    this.nextMove.disabled = !viewing;
    // A step button that has come to the end passes the focus on rather
    // than drop it.
    const stuck = [this.previousMove, this.nextMove].find((button) => button.disabled && button === document.activeElement);
    if (stuck) {
      const other = stuck === this.previousMove ? this.nextMove : this.previousMove;
      (other.disabled ? this.cellsElement : other).focus({ preventScroll: true });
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
    // The result card (the turn line, framed) says who won; Play again
    // shows with it.
    // A watcher of friends on other devices plays no game of its own: it
    // watches on, into their next game.
    this.playAgain.hidden = this.game.result === null || (!this.answersHere('first') && !this.answersHere('second'));
    this.element.classList.toggle('first-moves', game.mover === 'first');
    if (this.viewing !== null) {
      this.turnLine.textContent = says.viewingMove(this.viewing + 1);
      // The move viewed is said (view()); on screen the turn line and the
      // last move already show it.
      this.messageLine.textContent = '';
    }
    else if (game.result) this.turnLine.textContent = this.resultText();
    else if (!game.board) this.turnLine.textContent = this.seedText();
    else if (game.question === 'ordinal' && game.person && this.answersHere(game.mover)) this.turnLine.textContent = says.whichOne(Number(game.ordinalNumber), game.mover === 'first');
    else this.turnLine.textContent = this.turnText();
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
    if (game.result) this.lastMoveLine.textContent = this.endReasonText();
    else this.lastMoveLine.textContent = take ? this.takeText(take) : '';
    const seeding = !game.board && !game.result;
    this.seedForm.hidden = !seeding || !this.answersHere('first');
    this.firstVisit.hidden = !(seeding && this.asksHowToPlay);
    this.dealButton.textContent = says.deal(this.dealSeed);
    this.dealButton.disabled = !this.dealOffered();
    this.seedDeal.disabled = !this.dealOffered();
    this.cellsElement.setAttribute('aria-label', says.board);
    const margins = new Map();
    if (game.hint && game.question === 'move') for (const move of game.hint) margins.set(move.index, move.margin);
    // The figures under the cells say what they are wherever they show.
    this.hintLegend.hidden = margins.size === 0;
    const circling = goingRoundInCircles(this.stays) && !this.game.result && !viewing;
    this.circlesLine.hidden = !circling;
    if (circling) this.circlesLine.textContent = says.circles;
    // A cell's button is rebuilt only when it comes or goes, so that the
    // keyboard's focus stays where it is; where it goes with its button,
    // the board keeps it (below).
    const active = document.activeElement;
    const focused = active !== null && this.cellsElement.contains(active) ? active.closest('.cell') : null;
    for (const cell of this.cells) {
      const row = Number(cell.dataset.row);
      const column = Number(cell.dataset.column);
      const code = game.board ? game.board[row * 4 + column] : null;
      const index = this.lineIndex(row, column);
      const inLine = game.board !== null && !game.result && !viewing && index >= 0;
      const margin = inLine && margins.has(index) ? margins.get(index) : null;
      const tappable = this.tappable(row, column);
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

  // Focus that was on the board stays there: on the same cell while a
  // person may take it, else on the first cell a person may take, else on
  // the board itself until there is one (the computer's move, the next
  // question).
  /** @param {Element | null} focused */
  keepFocus(focused) {
    const active = document.activeElement;
    const tabStop = this.cellsElement.querySelector('button[tabindex="0"]');
    const roving = (focused && focused.querySelector('button')) || tabStop || this.cellsElement.querySelector('button');
    if (roving) this.rove(roving);
    const lost = focused !== null && !this.cellsElement.contains(active);
    const waiting = active === this.cellsElement;
    if (!lost && !waiting) return;
    const first = this.cellsElement.querySelector('button');
    const same = focused && focused.querySelector('button');
    const target = same || first || this.cellsElement;
    if (target !== active) target.focus({ preventScroll: true });
  }
}

export { BoardView };
