// The game as the page keeps it, apart from what shows it: the record of a
// game (its arguments, the lines handed to it, today's date for today's
// deal), what Undo and Redo make of it, the game kept in storage for a
// reload (one game for every tab, and what a tab does when another saved
// over its game), where a line typed between friends goes, and when the
// game goes round in circles. Nothing here touches the document: the page
// (page.js) tells it what happened and shows what it answers, and the
// tests drive it under Node.js.

import { utf8Length } from './terminal.js';

/** @typedef {import('./storage.js').PageStorage} PageStorage */

/**
 * A game kept for a reload, as storage holds it.
 * @typedef {{ args: string[], lines: string[], today?: string | null, tab?: string }} SavedGame
 */

/**
 * What the controller asks of a game under way: its record, and whether it
 * is over or still being played again up to where it was.
 * @typedef {{ record: GameRecord, over: boolean, replaying: boolean }} GameSession
 */

/**
 * A game's answers as another game can play them again.
 * @typedef {{ args: string[], lines: string[] }} Replay
 */

export const kGameKey = 'pelsor.game';
// A game of more lines than anyone types (a paste of thousands) is not
// kept: writing it would stall the page.
export const kMostKeptLines = 5000;
// The lines of a game are written at most this often, and when the page
// goes away.
export const kKeepDelayMs = 500;
// Both players staying on the + one after the other leave the board as it
// was two moves before: the game goes round in circles.
export const kCircleStays = 2;

/**
 * The stays on the + in a row once a take of `code` is made (-1 is the +).
 * @param {number} stays
 * @param {number} code
 * @returns {number}
 */
export function staysAfter(stays, code) {
  return code === -1 ? stays + 1 : 0;
}

/**
 * Whether `stays` in a row close the circle now (said once), or keep the
 * game in it (shown while it lasts).
 * @param {number} stays
 */
export const circleCloses = (stays) => stays === kCircleStays;
/** @param {number} stays */
export const goingRoundInCircles = (stays) => stays >= kCircleStays;

/**
 * A kept game a reload can play again.
 * @param {unknown} saved
 * @returns {saved is SavedGame}
 */
export function keptGameReadable(saved) {
  if (saved === null || typeof saved !== 'object') return false;
  const { args, lines } = /** @type {{ args?: unknown, lines?: unknown }} */ (saved);
  return (
    Array.isArray(args) && Array.isArray(lines) && lines.length > 0 &&
    args.every((arg) => typeof arg === 'string') && lines.every((line) => typeof line === 'string')
  );
}

/**
 * @param {string[]} one
 * @param {string[]} other
 */
const sameLines = (one, other) => one.length === other.length && one.every((line, at) => line === other[at]);

// One game's record: its command line, every line handed to it, and, for
// taking moves back, where each line ends in bytes, how many the game has
// read whole, and where each of a person's moves began (the lines before
// its turn; null where a read of several lines hides it).
export class GameRecord {
  /** @param {string[]} args */
  constructor(args) {
    this.args = args;
    /** @type {string[]} */
    this.lines = [];
    /** @type {string | null} today's deal's date, for its day counted at its end */
    this.today = null;
    this.lineEnds = [0];
    this.bytesRead = 0;
    this.linesRead = 0;
    this.manyLinesRead = false;
    /** @type {number | null | undefined} undefined between turns */
    this.turnStart = undefined;
    /** @type {(number | null | undefined)[]} */
    this.personMoves = [];
    /** @type {unknown} the timer of the next write to storage */
    this.keepTimer = null;
    // Not kept: a friend game (the server keeps it), too long, or refused.
    this.unkept = false;
  }

  /** @param {string} line a line handed to the game, with its line end if any */
  add(line) {
    this.lines.push(line);
    this.lineEnds.push(this.lineEnds[this.lineEnds.length - 1] + utf8Length(line));
  }

  /**
   * The game read `byteCount` more bytes: how many lines it has now read
   * whole in that read.
   * @param {number} byteCount
   */
  read(byteCount) {
    const before = this.linesRead;
    this.bytesRead += byteCount;
    while (this.linesRead + 1 < this.lineEnds.length && this.lineEnds[this.linesRead + 1] <= this.bytesRead) {
      this.linesRead += 1;
    }
    this.manyLinesRead = this.linesRead - before > 1;
    return this.linesRead - before;
  }

  // A turn's first question: the move begins after the lines read so far
  // (a refusal asks again within the same turn).
  turnBegan() {
    if (this.turnStart === undefined) this.turnStart = this.manyLinesRead ? null : this.linesRead;
  }

  /** @param {boolean} byPerson whether a person here made the move */
  moveTaken(byPerson) {
    if (byPerson) this.personMoves.push(this.turnStart);
    this.turnStart = undefined;
  }

  /** @param {number} seed today's deal, dealt: played again as that seed */
  dealt(seed) {
    this.args = this.args.map((arg) => (arg === '--seed=today' ? `--seed=${seed}` : arg));
  }
}

// The page's game as kept, taken back and played again. One controller a
// page; `storage` is where games are kept, `tabId` this tab's name for the
// game it keeps, `timers` the clock (the page's, or a test's).
export class GameController {
  /**
   * @param {{ storage: PageStorage, tabId: string,
   *           timers?: { set: (run: () => void, ms: number) => unknown, clear: (timer: unknown) => void },
   *           otherTabChanged?: (saved: SavedGame | null) => void }} options
   */
  constructor({ storage, tabId, timers, otherTabChanged }) {
    this.storage = storage;
    this.tabId = tabId;
    this.timers = timers || {
      set: (run, ms) => setTimeout(run, ms),
      clear: (timer) => clearTimeout(/** @type {ReturnType<typeof setTimeout>} */ (timer)),
    };
    this.otherTabChanged = otherTabChanged || (() => {});
    // The answers taken back, the last taken first: each as the game stood.
    /** @type {string[][]} */
    this.redoLines = [];
    // The game another tab saved over this one's, while this one has not
    // moved since.
    /** @type {SavedGame | null} */
    this.gameOfOtherTab = null;
  }

  // The game kept for a reload.

  /** @returns {SavedGame | null} the kept game, if a reload can play it */
  savedGame() {
    const saved = this.storage.get(kGameKey);
    return keptGameReadable(saved) ? saved : null;
  }

  /**
   * The first line of the kept game, its seed, if any.
   * @returns {string | null}
   */
  savedSeed() {
    const saved = /** @type {{ lines?: unknown } | null} */ (this.storage.get(kGameKey));
    return saved && Array.isArray(saved.lines) && typeof saved.lines[0] === 'string' ? saved.lines[0].trim() : null;
  }

  forgetSaved() {
    this.storage.remove(kGameKey);
  }

  /** @param {GameRecord} record */
  save(record) {
    const saved = this.storage.set(kGameKey, { args: record.args, lines: record.lines, today: record.today, tab: this.tabId });
    if (saved) this.setOtherTab(null);
    return saved;
  }

  // The lines kept, once the game is where it was: a game played again (a
  // reload, Undo, another language) is not written line by line on its way.
  /** @param {GameSession} session */
  keep(session) {
    const { record } = session;
    if (record.keepTimer !== null || record.unkept || session.replaying) return;
    if (record.lines.length > kMostKeptLines) {
      record.unkept = true;
      this.forgetSaved();
      return;
    }
    record.keepTimer = this.timers.set(() => {
      record.keepTimer = null;
      if (!session.over && !this.save(record)) {
        record.unkept = true;
        this.forgetSaved();
      }
    }, kKeepDelayMs);
  }

  // Played again to where it was: kept, unless another tab's game is
  // kept since (only a move here writes over that).
  /** @param {GameSession} session */
  replayed(session) {
    if (this.gameOfOtherTab === null) this.keep(session);
  }

  /**
   * A line handed to the game.
   * @param {GameSession} session
   * @param {string} line
   */
  lineHandedOver(session, line) {
    session.record.add(line);
    // Something new played: what was taken back is gone for good.
    if (!session.replaying) this.redoLines = [];
    this.keep(session);
  }

  /** @param {GameSession} session over: nothing more to keep */
  ended(session) {
    if (session.record.keepTimer !== null) this.timers.clear(session.record.keepTimer);
    this.forgetSaved();
  }

  /** @param {GameSession} session the page goes away: the game written now */
  pageHidden(session) {
    if (!session.over && !session.record.unkept && this.gameOfOtherTab === null) this.save(session.record);
  }

  // Two tabs. Every tab keeps its game under one name. A tab whose game
  // another has saved over says so and offers that game; it writes its own
  // back only when a move is made here, which tells the other tab in turn.
  // A tab whose kept game is removed elsewhere (a game ended or begun
  // there) keeps its own again, so that a reload finds it.

  /** @param {SavedGame | null} saved */
  setOtherTab(saved) {
    this.gameOfOtherTab = saved;
    this.otherTabChanged(saved);
  }

  /**
   * The kept game changed in another tab.
   * @param {GameSession} session this tab's game
   */
  storageChanged(session) {
    const saved = this.storage.get(kGameKey);
    const { record } = session;
    if (saved === null) {
      if (!session.over && !record.unkept && !session.replaying && record.lines.length > 0) this.save(record);
      return;
    }
    if (!keptGameReadable(saved) || saved.tab === this.tabId) return;
    if (sameLines(saved.args, record.args) && sameLines(saved.lines, record.lines)) return;
    this.setOtherTab(saved);
  }

  /** @returns {SavedGame | null} the other tab's game, taken up here */
  takeOtherTabGame() {
    const saved = this.gameOfOtherTab;
    if (saved === null) return null;
    this.setOtherTab(null);
    this.redoLines = [];
    return saved;
  }

  // Taking back. Taken back, a person's move is the game played again from
  // its answers before that move's turn, so that its transcript is that of
  // the game without the later answers; against the computer, its reply
  // goes with it. Moves read in one block of several lines (a paste) are
  // not taken back: where their turns began is not known.

  /** @param {GameSession} session */
  canUndo(session) {
    const moves = session.record.personMoves;
    if (session.over || session.replaying || moves.length === 0) return false;
    return moves[moves.length - 1] !== null;
  }

  /**
   * The game to play in place of this one, with the last move taken back;
   * what it took back can be played again by Redo.
   * @param {GameSession} session
   * @returns {Replay | null}
   */
  undo(session) {
    if (!this.canUndo(session)) return null;
    const { record } = session;
    const start = /** @type {number} */ (record.personMoves[record.personMoves.length - 1]);
    const lines = record.lines.slice(0, record.linesRead);
    this.redoLines = [lines, ...this.redoLines];
    return { args: record.args, lines: lines.slice(0, start) };
  }

  /** @param {GameSession} session */
  canRedo(session) {
    return !session.over && !session.replaying && this.redoLines.length > 0;
  }

  /**
   * The game as it was before the last Undo.
   * @param {GameSession} session
   * @returns {Replay | null}
   */
  redo(session) {
    if (!this.canRedo(session)) return null;
    const [lines, ...rest] = this.redoLines;
    this.redoLines = rest;
    return { args: session.record.args, lines };
  }

  // Another game than the one taken back: nothing to play again.
  forgetTakenBack() {
    this.redoLines = [];
  }

  /**
   * Where a line typed here goes. Between friends on two devices, to the
   * server, which sends it back to every device, the game here included;
   * a line the server sent, the game played again and a game over go to
   * the game.
   * @param {{ friend: unknown, feeding: boolean, replaying: boolean }} session
   * @param {boolean} friendGameOver
   * @returns {'server' | 'game'}
   */
  lineGoesTo(session, friendGameOver) {
    return session.friend && !session.feeding && !session.replaying && !friendGameOver ? 'server' : 'game';
  }
}
