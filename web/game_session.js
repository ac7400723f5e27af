// One game on the page at a time: the game's side of the page (Module.page:
// its reads, writes, pauses and events) for a game started from its
// arguments and the lines to play again (a reload, Undo, another
// language), or a friend game's record. Its output goes to the transcript
// (decoded a batch at a time), its events to the board, the live region,
// the chart and the controller; what is typed reaches it through its line
// editing, a line at a read, or a paste in slices sized to play in a few
// milliseconds each.

import { GameRecord } from './game_controller.js';
import { LineDiscipline } from './terminal.js';
import { showTheEnd } from './transcript_sheet.js';

/** @typedef {import('./types/game.js').GameEvent} GameEvent */
/** @typedef {import('./types/game.js').GameOptions} GameOptions */
/** @typedef {import('./types/game.js').PlayersHere} PlayersHere */
/** @typedef {import('./types/game.js').Seat} Seat */
/** @typedef {import('./types/friend.js').FriendState} FriendState */
/** @typedef {import('./types/friend.js').FriendSession} FriendSession */
/** @typedef {import('./types/page_texts.js').PageTexts} PageTexts */
/** @typedef {import('./board.js').LastTake} LastTake */
/**
 * A game on the page: its record, its line editing, its output, and where
 * it stands.
 * @typedef {FriendSession & {
 *   replay: string[], arrivalSaid: string | null, decoder: TextDecoder, output: Uint8Array,
 *   outputLength: number, outputScheduled: boolean, readSlice: number, sliceGiven: number,
 *   sliceGivenAt: number | null, unanswered: 'move' | 'ordinal' | null, follow?: boolean,
 *   moved?: boolean, playAgain?: boolean, takenBack?: { from: number, takes: LastTake[] },
 *   pasted?: number, playedAgainFrom?: number }} PageGame
 */

// The computer's answers come after this pause, so that a person can
// follow them; at once for those who ask for reduced motion.
const kComputerPauseMs = 600;
// A read hands the game as many lines as it played in about this long
// the read before: a big paste is then played a slice at a time, each
// task short enough that the page draws and takes taps in between.
const kReadTaskMs = 8;
const kSmallestReadSlice = 16;
const kLargestReadSlice = 4096;
// A paste of up to this many lines is handed over a line a read, so that
// the game's turns can be matched to its lines and each of its moves
// taken back like a typed one; a longer one goes in slices, which is
// fast, until this many lines are left.
const kLinesReadOneByOne = 64;

/**
 * What a game asks of the page.
 * @typedef {{ createGame: (options: GameOptions) => Promise<unknown>, unsupported: () => void,
 *             game: () => PageGame | null, setGame: (game: PageGame) => void,
 *             transcript: import('./transcript_panel.js').TranscriptPanel,
 *             board: import('./board.js').BoardView, chart: import('./margin_chart.js').MarginChart,
 *             controller: import('./game_controller.js').GameController,
 *             friendLink: ReturnType<typeof import('./friend_link.js').createFriendLink>,
 *             says: () => PageTexts, announce: (text: string) => void,
 *             loading: HTMLElement, status: HTMLElement,
 *             playersHere: (game: PageGame) => PlayersHere, answersHere: (game: PageGame, mover: Seat) => boolean,
 *             chartEvent: (game: PageGame, data: GameEvent) => void, noteMove: (game: PageGame, data: GameEvent) => void,
 *             showSetupNote: () => void, showTakeBack: () => void, showTakeBackSoon: () => void,
 *             showTodays: () => void, closingAsked: () => void, typingPending: () => boolean,
 *             playNextGame: (options: { focusOnBoard: boolean }) => void }} SessionHost
 */

/** @param {SessionHost} host */
export function gameSessions(host) {
  const reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)');

  // After what was done at once (Undo, Redo, a paste, a reload): the
  // scores it left, where asked and while the game goes on, then where the
  // game stands.
  /** @param {boolean} withScores */
  function sayWhereTheGameStands(withScores) {
    const { game } = host.board;
    if (withScores && game.board && !game.result) host.announce(host.says().scores(...game.scores));
    for (const said of host.board.words.presentTexts()) host.announce(said);
  }

  // The game over: its end shown, and nothing more kept.
  /** @param {PageGame} ended */
  function endGame(ended) {
    if (ended.over) return;
    showOutput(ended);
    ended.over = true;
    ended.asking = false;
    host.controller.ended(ended);
    host.showSetupNote();
    host.showTakeBack();
    host.transcript.write(ended.decoder.decode());
    host.loading.hidden = true;
    host.status.textContent = host.says().gameOver;
    host.board.questionClosed();
    showTheEnd();
    if (ended.playAgain && ended === host.game()) host.playNextGame({ focusOnBoard: true });
  }

  // The game's output, kept as it writes and decoded a batch at a time,
  // once the game stops (a read), and before anything else is shown: a
  // paste plays thousands of moves at once, and every array handed to the
  // browser's decoder leaves it a handle to clear at the next full garbage
  // collection.
  /**
   * @param {PageGame} current
   * @param {Uint8Array} bytes
   */
  function keepOutput(current, bytes) {
    const length = current.outputLength + bytes.length;
    if (length > current.output.length) {
      const grown = new Uint8Array(Math.max(length, current.output.length * 2));
      grown.set(current.output.subarray(0, current.outputLength));
      current.output = grown;
    }
    current.output.set(bytes, current.outputLength);
    current.outputLength = length;
    if (!current.outputScheduled) {
      current.outputScheduled = true;
      queueMicrotask(() => showOutput(current));
    }
  }
  /** @param {PageGame} current */
  function showOutput(current) {
    current.outputScheduled = false;
    if (current.over || current.outputLength === 0) return;
    const text = current.decoder.decode(current.output.subarray(0, current.outputLength), { stream: true });
    current.outputLength = 0;
    host.transcript.write(text);
  }

  // A line the game took no number from, at a person's question: why.
  /** @param {'move' | 'ordinal'} question */
  function notANumber(question) {
    const { mover, marker, ordinalNumber } = host.board.game;
    if (!marker) return;
    const first = mover === 'first';
    if (question === 'ordinal') host.board.tell(host.says().notANumberOrdinal(Number(ordinalNumber), first));
    else host.board.tell(host.says().notANumber(first, first ? marker[0] + 1 : marker[1] + 1));
  }

  // A line handed to the game, on its record.
  /**
   * @param {import('./types/friend.js').FriendSession} current
   * @param {string} text
   */
  function handOverLine(current, text) {
    host.controller.lineHandedOver(current, text);
    current.discipline.handOver(text);
    host.showTakeBackSoon();
  }

  /**
   * @param {string[]} args
   * @param {string[]} replay
   * @param {FriendState | null} [friendGame]
   * @returns {PageGame}
   */
  function startGame(args, replay, friendGame = null) {
    host.transcript.reset();
    host.status.textContent = '';
    /** @type {PageGame} */
    const current = {
      over: false,
      replay: [...replay],
      replaying: replay.length > 0,
      // Said once the replay is over, before where the game stands.
      arrivalSaid: null,
      decoder: new TextDecoder('utf-8'),
      output: new Uint8Array(4096),
      outputLength: 0,
      outputScheduled: false,
      // The record: the arguments, the lines, what Undo takes back.
      record: new GameRecord(args),
      // The size of the next slice a read hands over, and the last one's.
      readSlice: kSmallestReadSlice * 16,
      sliceGiven: 0,
      sliceGivenAt: null,
      // The question ('move' or 'ordinal') a person's line was read at,
      // until the game takes a number from it.
      unanswered: null,
      // A friend game (the server's record is kept, not the lines here);
      // the server's lines waiting for the game to ask; whether a line
      // handed to the game now is one the server sent.
      friend: friendGame,
      fedLines: [],
      incoming: [],
      feeding: false,
      asking: false,
      // Its line editing, which hands its lines to the game (below).
      discipline: /** @type {LineDiscipline} */ (/** @type {unknown} */ (null)),
    };
    if (friendGame !== null) current.record.unkept = true;
    current.discipline = new LineDiscipline({
      echo: (text) => {
        if (current !== host.game()) return;
        showOutput(current);
        host.transcript.write(text, !current.replaying && current.follow !== false);
      },
      column: () => host.transcript.column(),
      interrupt: () => endGame(current),
      // In a friend game a line typed here goes to the server, and reaches
      // the game only when the server sends it back.
      lineTyped: (text) => {
        if (host.controller.lineGoesTo(current, current.friend !== null && host.friendLink.friendGameOver(current)) === 'server') {
          host.friendLink.sendAnswer(current, text);
        } else handOverLine(current, text);
      },
    });
    host.setGame(current);
    // A game that starts at its seed question takes a deal tapped while it
    // started (the page's first moments).
    host.board.reset({ keepDealAsked: replay.length === 0 && friendGame === null });
    host.board.playersHere = () => host.playersHere(current);
    host.board.answersHere = (mover) => host.answersHere(current, mover);
    host.showSetupNote();
    host.showTakeBack();
    host.chart.reset(host.playersHere(current));
    host.showTodays();
    host.createGame({
      arguments: args,
      page: {
        pause: () =>
          new Promise((resolve) =>
            window.setTimeout(resolve, current.replaying || reducedMotion.matches ? 0 : kComputerPauseMs),
          ),
        readLine: (capacity) => {
          // A game given up (a new game, another language) reads the end
          // of its input, and shows nothing more.
          if (current !== host.game()) return Promise.resolve(new Uint8Array(0));
          host.loading.hidden = true;
          host.transcript.attachSoon();
          // The game is replayed until it asks beyond the lines kept: then
          // it is where it was, and says so once, in the page's language.
          if (current.replaying && current.replay.length === 0 && current.discipline.ready.length === 0) {
            current.replaying = false;
            // Not over a game another tab saved since: only a move does that.
            host.controller.replayed(current);
            host.showTakeBack();
            // After Undo or Redo: what was done, and the scores it left.
            if (current.takenBack) {
              const { from, takes } = current.takenBack;
              const gone = takes.slice(Math.max(0, host.board.moves.positions.length - from));
              current.arrivalSaid = gone.length > 0 ? host.board.words.takenBackText(gone) : host.says().takeBackAgreed;
            }
            if (current.playedAgainFrom !== undefined) {
              const again = host.board.moves.takesSince(current.playedAgainFrom);
              if (again.length > 0) current.arrivalSaid = host.board.words.playedAgainText(again);
            }
            if (current.arrivalSaid) host.board.tell(current.arrivalSaid);
            sayWhereTheGameStands(Boolean(current.arrivalSaid));
          }
          if (current.replay.length > 0 && current.discipline.ready.length === 0) {
            const line = /** @type {string} */ (current.replay.shift());
            current.discipline.receive(line.endsWith('\n') ? line : `${line}\x04`);
          }
          // A line read at a person's question that the game took no
          // number from: said why, in words.
          if (current.unanswered !== null && !current.replaying && current === host.game()) notANumber(current.unanswered);
          current.unanswered = null;
          // A paste is said once it is all played, not a move at a time:
          // how many of its lines were played, the scores, and what the
          // game asks now.
          if (current.pasted && current.discipline.ready.length === 0 && !host.typingPending()) {
            host.announce(host.says().pastePlayed(current.pasted));
            sayWhereTheGameStands(true);
            current.pasted = 0;
          }
          const asked = host.board.game;
          const question = asked.person && (asked.question === 'move' || asked.question === 'ordinal') ? asked.question : null;
          current.asking = true;
          if (!current.replaying) host.friendLink.feedIncoming(current);
          host.board.questionOpened();
          // How fast the game played the last slice it was handed (it plays
          // it between that read and this one) sizes the next.
          if (current.sliceGivenAt !== null) {
            const took = performance.now() - current.sliceGivenAt;
            const rate = current.sliceGiven / Math.max(took, 0.5);
            current.readSlice = Math.round(Math.min(kLargestReadSlice, Math.max(kSmallestReadSlice, rate * kReadTaskMs)));
            current.sliceGivenAt = null;
          }
          return new Promise((resolve) => window.setTimeout(resolve, 0))
            .then(() => {
              const manyLines = current.discipline.ready.length > kLinesReadOneByOne;
              return current.discipline.readLine(Math.min(capacity, current.readSlice), manyLines ? Infinity : 1);
            })
            .then((bytes) => {
              if (bytes.length > 1) {
                current.sliceGiven = bytes.length;
                current.sliceGivenAt = performance.now();
              }
              // A read of several lines (a long paste) is played a line at
              // a time with no read between: where its turns begin is not
              // known, and those moves cannot be taken back.
              const linesRead = current.record.read(bytes.length);
              // Lines read several at once, or with more waiting: a paste.
              if (!current.replaying && (current.pasted || linesRead > 1 || current.discipline.ready.length > 0)) {
                current.pasted = (current.pasted || 0) + linesRead;
              }
              if (question !== null && linesRead === 1) current.unanswered = question;
              current.asking = false;
              if (current === host.game()) host.board.questionClosed();
              return bytes;
            });
        },
        event: (data) => {
          if (current !== host.game()) return;
          host.chartEvent(current, data);
          if (data.type === 'take') current.moved = true;
          if (current.friend && data.type === 'take' && host.board.game.mover === current.friend.seat) {
            current.movedHere = true;
          }
          host.noteMove(current, data);
          if (data.type === 'answer' || data.type === 'result') current.unanswered = null;
          const said = host.board.event(data);
          if (said !== null && !current.replaying && !current.pasted) for (const text of /** @type {string[]} */ ([]).concat(said)) host.announce(text);
          if (data.type === 'closing' && !current.replaying) host.closingAsked();
        },
        write: (bytes) => {
          if (!current.over) keepOutput(current, bytes);
        },
        close: () => endGame(current),
      },
    }).catch(host.unsupported);
    return current;
  }

  return { start: startGame, handOverLine };
}
