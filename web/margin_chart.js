// The game as a chart of who was ahead: the margin under best play after
// each move, from the player's side (the person's seat against the
// computer or a friend; the first seat between two people here), drawn as
// a line across the moves, each move that gave up points marked with how
// many. A tap on a point shows the board that move left (the move list's
// view); a table, for screen readers, says the same.
//
// The margins are the game's own: its answers (the seed, every move, every
// question of which one) are played again in a game of their own, for two
// people with hints, whose hint at every turn gives each move's margin
// from there on. A point is the scores' difference before the move plus
// the margin of the move taken; nothing here knows the rules.

import { signed } from './page_texts.js';

/** @typedef {import('./types/game.js').Seat} Seat */
/** @typedef {import('./types/game.js').GameEvent} GameEvent */
/** @typedef {import('./types/game.js').GamePage} GamePage */
/** @typedef {import('./types/game.js').PlayersHere} PlayersHere */
/** @typedef {import('./types/page_texts.js').PageTexts} PageTexts */
/** @typedef {import('./types/page_texts.js').HintMove} HintMove */
/** @typedef {Extract<GameEvent, { type: 'turn' }>} TurnEvent */
/** @typedef {Extract<GameEvent, { type: 'take' }>} TakeEvent */
/**
 * The game played again for its hints, and where it stands.
 * @typedef {{ abandoned: boolean, read: number, waiting: ((text: string) => void) | null,
 *             turn: TurnEvent | null, hint: HintMove[] | null, closing: boolean }} Shadow
 */
/**
 * A point of the chart: the margin after a move, who made it, and what it gave up.
 * @typedef {{ margin: number, mover: Seat | null, givenUp: number }} Point
 */

const kSvgNamespace = 'http://www.w3.org/2000/svg';
// The chart's own units; it is scaled to the width it is given.
const kChartWidth = 320;
const kChartHeight = 120;
const kChartPad = 14;
// A game of more answers than anyone plays (a paste of thousands) is not
// charted: playing it again would only cost the page.
const kMostChartedAnswers = 2000;
// Answers handed to the game played again at each of its reads.
const kAnswersPerRead = 64;

class MarginChart {
  // section: holds svg#margin-chart, p#chart-legend and table#margin-table.
  // startGame(args, page): starts a game (Module.page as in page.js).
  // view(index): shows the board after the move `index` (from 0).
  /**
   * @param {HTMLElement} section
   * @param {{ startGame: (args: string[], page: GamePage) => unknown, view: (index: number) => void,
   *           says: PageTexts }} options
   */
  constructor(section, { startGame, view, says }) {
    this.section = section;
    this.svg = /** @type {SVGSVGElement} */ (section.querySelector('#margin-chart'));
    this.table = /** @type {HTMLTableElement} */ (section.querySelector('#margin-table'));
    this.legend = /** @type {HTMLElement} */ (section.querySelector('#chart-legend'));
    this.startGame = startGame;
    this.says = says;
    // Called once the game is charted to its end.
    this.onFinished = () => {};
    this.svg.addEventListener('click', (event) => {
      const target = /** @type {SVGElement | null} */ (/** @type {Element} */ (event.target).closest('[data-move]'));
      if (target) view(Number(target.dataset.move) - 1);
    });
    // Each game's, set by reset().
    /** @type {Shadow | null} */ this.shadow;
    /** @type {PlayersHere} */ this.players;
    /** @type {Seat} */ this.seat;
    /** @type {string[]} */ this.answers;
    /** @type {Point[]} */ this.points;
    /** @type {boolean} */ this.finished;
    /** @type {boolean} */ this.scheduled;
    this.reset(null);
  }

  // A new game, charted from the side of the one person here (players:
  // { you, other }, as page.js knows them), else the first seat's.
  /** @param {PlayersHere} players */
  reset(players) {
    const abandoned = this.shadow;
    this.shadow = null;
    if (abandoned) {
      // Its game ends at its next read, or now if it waits for one.
      abandoned.abandoned = true;
      this.feed(abandoned);
    }
    this.players = players;
    this.seat = players ? players.you : 'first';
    this.answers = [];
    this.points = [];
    this.finished = false;
    this.scheduled = false;
    this.render();
  }

  /** @param {PageTexts} says */
  setTexts(says) {
    this.says = says;
    this.render();
  }

  // An answer the game took (its value): the next line of the game played
  // again.
  /** @param {number} value */
  answered(value) {
    // One over the most is enough to know the game is not charted.
    if (this.answers.length > kMostChartedAnswers) return;
    this.answers.push(String(value));
    if (this.shadow) this.feed(this.shadow);
  }

  // Charts the game from here on: its answers so far are played again, and
  // each one after as it comes.
  start() {
    if (this.shadow || this.answers.length > kMostChartedAnswers) return;
    /** @type {Shadow} */
    const shadow = { abandoned: false, read: 0, waiting: null, turn: null, hint: null, closing: false };
    this.shadow = shadow;
    const encoder = new TextEncoder();
    this.startGame(['--hint', '--lang=en'], {
      readLine: (capacity) =>
        new Promise((resolve) => {
          shadow.waiting = (text) => resolve(encoder.encode(text).subarray(0, capacity));
          this.feed(shadow);
        }),
      write: () => {},
      close: () => {},
      event: (data) => this.shadowEvent(shadow, data),
    });
  }

  // Hands the waiting game what has been answered since its last read; the
  // end of input once it is over or given up.
  /** @param {Shadow} shadow */
  feed(shadow) {
    const resolve = shadow.waiting;
    if (resolve === null) return;
    const ended = shadow.abandoned || shadow.closing || this.answers.length > kMostChartedAnswers;
    if (!ended && shadow.read === this.answers.length) return;
    shadow.waiting = null;
    if (ended) {
      resolve('');
      return;
    }
    const lines = this.answers.slice(shadow.read, shadow.read + kAnswersPerRead);
    shadow.read += lines.length;
    // A task each read, so that a long game played again leaves the page
    // its frames.
    window.setTimeout(() => resolve(`${lines.join('\n')}\n`), 0);
  }

  /**
   * @param {Shadow} shadow
   * @param {GameEvent} data
   */
  shadowEvent(shadow, data) {
    if (shadow.abandoned) return;
    switch (data.type) {
      case 'turn':
        shadow.turn = data;
        shadow.hint = null;
        break;
      case 'hint':
        shadow.hint = data.moves;
        break;
      case 'take':
        if (shadow.turn && shadow.hint) this.addPoint(shadow.turn, shadow.hint, data);
        break;
      case 'result':
        // Every move charted: the chart is whole, and drawn so now, so that
        // what is told of it (today's text to share) is what it shows.
        this.finished = true;
        this.render();
        this.onFinished();
        break;
      case 'closing':
        shadow.closing = true;
        break;
      default:
        break;
    }
  }

  // A move's point: the margin before it and after it, from the player's
  // side, and what it gave up against the best move.
  /**
   * @param {TurnEvent} turn
   * @param {HintMove[]} hint
   * @param {TakeEvent} take
   */
  addPoint(turn, hint, take) {
    const index = turn.mover === 'first' ? take.column : take.row;
    const taken = hint.find((move) => move.index === index && move.number === take.code);
    if (!taken) return;
    const best = Math.max(...hint.map((move) => move.margin));
    const side = (/** @type {Seat} */ seat) => (seat === this.seat ? 1 : -1);
    const lead = (turn.scores[0] - turn.scores[1]) * side('first');
    if (this.points.length === 0) this.points.push({ margin: lead + side(turn.mover) * best, mover: null, givenUp: 0 });
    this.points.push({ margin: lead + side(turn.mover) * taken.margin, mover: turn.mover, givenUp: best - taken.margin });
    this.scheduleRender();
  }

  // The points given up by the player's own moves.
  givenUpByPlayer() {
    return this.points.reduce((sum, point) => sum + (point.mover === this.seat ? point.givenUp : 0), 0);
  }

  scheduleRender() {
    if (this.scheduled) return;
    this.scheduled = true;
    window.requestAnimationFrame(() => {
      this.scheduled = false;
      this.render();
    });
  }

  render() {
    const { points, says } = this;
    this.section.hidden = points.length < 2;
    /**
     * @param {string} name
     * @param {Record<string, string | number>} attributes
     * @param {string} [text]
     */
    const element = (name, attributes, text) => {
      const made = document.createElementNS(kSvgNamespace, name);
      for (const [key, value] of Object.entries(attributes)) made.setAttribute(key, String(value));
      if (text !== undefined) made.textContent = text;
      return made;
    };
    const moves = points.length - 1;
    // From the highest margin (or even) down to the lowest (or even).
    const margins = points.map((point) => point.margin);
    const top = Math.max(1, ...margins);
    const bottom = Math.min(-1, ...margins);
    const x = (/** @type {number} */ move) => kChartPad + (move * (kChartWidth - 2 * kChartPad)) / Math.max(1, moves);
    const y = (/** @type {number} */ margin) => kChartPad + ((top - margin) * (kChartHeight - 2 * kChartPad)) / (top - bottom);
    const drawn = [element('line', { x1: 0, x2: kChartWidth, y1: y(0), y2: y(0), class: 'even' })];
    drawn.push(element('polyline', { points: points.map((point, move) => `${x(move)},${y(point.margin)}`).join(' ') }));
    const band = (kChartWidth - 2 * kChartPad) / Math.max(1, moves);
    points.forEach((point, move) => {
      if (move === 0) return;
      // The whole height of a move's column takes its tap.
      drawn.push(element('rect', { x: x(move) - band / 2, y: 0, width: band, height: kChartHeight, class: 'tap', 'data-move': move }));
      const gaveUp = point.givenUp > 0;
      drawn.push(
        element('circle', {
          cx: x(move),
          cy: y(point.margin),
          r: gaveUp ? 4 : 2.5,
          class: `${point.mover === this.seat ? 'own' : 'other'}${gaveUp ? ' given-up' : ''}`,
          'data-move': move,
          'data-margin': point.margin,
        }),
      );
      if (gaveUp) {
        const above = point.margin < 0;
        drawn.push(element('text', { x: x(move), y: y(point.margin) + (above ? -7 : 13), 'data-move': move }, `-${point.givenUp}`));
      }
    });
    this.svg.replaceChildren(...drawn);
    this.svg.setAttribute('viewBox', `0 0 ${kChartWidth} ${kChartHeight}`);
    this.legend.textContent = says.chartLegend(this.players !== null);
    // The same facts as a table.
    /** @type {HTMLElement} */ (this.table.querySelector('caption')).textContent = says.chartCaption;
    const head = /** @type {HTMLElement} */ (this.table.querySelector('thead tr'));
    const heading = (/** @type {string} */ title) => Object.assign(document.createElement('th'), { scope: 'col', textContent: title });
    head.replaceChildren(...says.chartColumns.map(heading));
    const rows = points.map((point, move) => {
      const row = document.createElement('tr');
      const cells = [
        move === 0 ? says.chartStart : says.chartMove(move, this.who(point.mover)),
        signed(point.margin),
        point.givenUp > 0 ? String(point.givenUp) : '',
      ];
      for (const text of cells) row.appendChild(Object.assign(document.createElement('td'), { textContent: text }));
      return row;
    });
    /** @type {HTMLElement} */ (this.table.querySelector('tbody')).replaceChildren(...rows);
  }

  // Who made a move, as the player here knows the seats.
  /**
   * @param {Seat | null} mover
   * @returns {import('./types/page_texts.js').Who}
   */
  who(mover) {
    if (this.players === null) return /** @type {Seat} */ (mover);
    return mover === this.seat ? 'you' : this.players.other;
  }
}

export { MarginChart };
