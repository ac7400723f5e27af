// The page's wiring, and the bundle's entry: the page's parts built and
// told of each other, around the game controller (game_controller.js),
// which keeps the game, takes moves back and plays them again. One game at
// a time (game_session.js) is started from the WebAssembly written into
// the page, with the players and the language chosen on the page (the
// setup, remembered, handed to the game as its command line); the board
// (board.js) and the live region (announcer.js) are told what it does, the
// transcript (transcript_panel.js) shows what it writes, and everything
// typed reaches it through line_input.js. Here too: Undo and Redo, New
// game and Play again, another language, a deal's link, and whether a
// server is behind the page for a friend on another device
// (friend_link.js).
//
// The game starts before the terminal: the board plays as soon as the game
// asks, and the terminal (whose script is the page's last) is built a frame
// later, given what the game wrote meanwhile. The lines typed in a game
// are kept in localStorage, so that a reload replays them and the game
// goes on where it was.

import { Announcer } from './announcer.js';
import { firstPaint } from './first_paint.js';
import { createFriendLink } from './friend_link.js';
import { GameController, kGameKey } from './game_controller.js';
import { gameFactory } from './game_factory.js';
import { gameSessions } from './game_session.js';
import { createLineInput } from './line_input.js';
import { MarginChart } from './margin_chart.js';
import { kLanguageKey, pageTexts, showPageTexts } from './page_texts.js';
import { SetupView } from './setup_view.js';
import { PageStorage } from './storage.js';
import { utcDate } from './todays_deal.js';
import { TodaysView } from './todays_view.js';
import { TranscriptPanel, showTheEnd } from './transcript_panel.js';

/** @typedef {import('./types/game.js').GameEvent} GameEvent */
/** @typedef {import('./types/game.js').Seat} Seat */
/** @typedef {import('./types/game.js').PlayersHere} PlayersHere */
/** @typedef {import('./types/friend.js').FriendState} FriendState */
/** @typedef {import('./board.js').LastTake} LastTake */
/** @typedef {import('./game_session.js').PageGame} PageGame */

/**
 * An element of the page's markup, there by its template.
 * @template {HTMLElement} [T=HTMLElement]
 * @param {string} id
 * @returns {T}
 */
const byId = (id) => /** @type {T} */ (document.getElementById(id));

// The game's scripts come after this one, which paints first: they hand
// over the game (createPelsor, from pelsor.js) and its WebAssembly, in
// hexadecimal, once they are read.
/**
 * @param {import('./types/game.js').CreatePelsor} createPelsor
 * @param {string} pelsorWasmHex
 */
export function start(createPelsor, pelsorWasmHex) {
  const status = byId('status');
  const newGame = byId('new-game');
  const playAgain = byId('play-again');
  const terminalElement = byId('terminal');
  const loading = byId('loading');
  const languageButtons = [.../** @type {NodeListOf<HTMLElement>} */ (document.querySelectorAll('#language button[data-language]'))];

  const storage = new PageStorage(() => window.localStorage);
  // The game kept, taken back and played again. This tab's own name for
  // the game it keeps tells its writes from another tab's.
  const controller = new GameController({
    storage,
    tabId: Array.from(window.crypto.getRandomValues(new Uint32Array(2)), (word) => word.toString(36)).join('-'),
    timers: { set: (run, ms) => window.setTimeout(run, ms), clear: (timer) => window.clearTimeout(/** @type {number} */ (timer)) },
    otherTabChanged: (saved) => {
      byId('other-tab').hidden = saved === null;
      if (saved !== null) byId('other-tab-text').textContent = says.otherTabSaved;
    },
  });

  // The page's language and its board, shown before this script ran
  // (first_paint.js).
  let { language } = firstPaint;
  let says = pageTexts[language];
  const boardView = firstPaint.board;
  function showLanguage() {
    says = showPageTexts(language);
    boardView.setTexts(says);
    marginChart.setTexts(says);
    showTodays();
  }

  function showUnsupported() {
    loading.hidden = true;
    byId('unsupported').hidden = false;
    terminalElement.hidden = true;
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    showUnsupported();
    return;
  }

  // A game of the compiled WebAssembly, for the page's game and the chart's.
  const createGame = gameFactory(createPelsor, pelsorWasmHex, showUnsupported);
  // The chart of the game: a tap on a move shows its board, in view.
  const marginChart = new MarginChart(byId('chart'), {
    startGame: (args, page) => createGame({ arguments: args, page: { ...page, chart: true } }),
    view: (index) => {
      boardView.moves.view(index);
      byId('board-view').scrollIntoView({ block: 'nearest' });
    },
    says,
  });
  // The terminal comes after the game's first question, and at the latest
  // this long after the page.
  const kTerminalLatestMs = 2000;

  const computerChosen = () => setupView.computerChosen();

  // A choice in the setup: remembered, and applied to the game under way
  // where it can be.
  /** @param {Event} [event] */
  function saveSetup(event) {
    setupView.save();
    // A friend game is the server's: nothing here changes it, and a change
    // made during it (never one the page made itself) is for the next game.
    if (game !== null && game.friend) {
      if (event) game.friend.setupChanged = true;
      showSetupNote();
      return;
    }
    const current = game;
    const undecided = current !== null && !current.over && !current.replaying && boardView.game.result === null;
    if (undecided && !current.moved) {
      // Until a move is made, the choice is the game's about to start.
      restart(gameArguments(), current.record.lines);
    } else if (undecided && event && event.target === setup.hint) {
      // Hints change no answer: the game so far, played again with or
      // without them, is the same game.
      const args = current.record.args.filter((arg) => arg !== '--hint');
      if (setup.hint.checked) args.splice(args.length - 1, 0, '--hint');
      restart(args, current.record.lines);
    }
    showSetupNote();
  }

  // Beside the setup, whether the game under way plays as it says, or the
  // change waits for the next game (the players and the level: a game
  // cannot change hands halfway).
  function showSetupNote() {
    const setupNote = setupView.note;
    const asPlayed = (/** @type {string[]} */ args) => args.filter((arg) => !/^--(lang|seed)=/.test(arg)).sort().join(' ');
    const friendChosen = setup.players.value === 'friend';
    if (friendChosen && (game === null || !game.friend)) {
      setupNote.textContent = says.friendNextGame;
      return;
    }
    // Today's deal is played as the day's, whatever the players chosen.
    const current = game;
    const playing = current !== null && !current.over && !current.record.today;
    const waiting = playing && (current.friend ? current.friend.setupChanged === true : asPlayed(current.record.args) !== asPlayed(gameArguments()));
    setupNote.textContent = waiting ? says.appliesNextGame : '';
  }

  // The seat of the one person playing a game here, the other's to the
  // computer or the one a friend game gave this device, and who plays the
  // other; null for two people here, or one watching.
  /**
   * @param {PageGame} current
   * @returns {PlayersHere}
   */
  function playersHere(current) {
    if (current.friend) {
      const { seat } = current.friend;
      return seat === 'first' || seat === 'second' ? { you: seat, other: 'friend' } : null;
    }
    if (current.record.args.includes('--computer=first')) return { you: 'second', other: 'computer' };
    if (current.record.args.includes('--computer=second')) return { you: 'first', other: 'computer' };
    return null;
  }

  // Whether the seat to answer ('first' or 'second') answers here: between
  // friends on two devices only on its own device (a watcher's answers
  // none), else always.
  /**
   * @param {PageGame} current
   * @param {Seat} mover
   */
  function answersHere(current, mover) {
    return !current.friend || current.friend.seat === mover;
  }

  // The game's command line for the choice on the page.
  const gameArguments = () => setupView.gameArguments(language);

  // The setup (see SetupView). The seats chosen on the board, the board
  // (its Deal button) is what comes next; a friend is invited at once: the
  // invitation is what comes next.
  const setupView = new SetupView({
    storage,
    board: boardView,
    changed: (event) => saveSetup(event),
    firstVisitAnswered: (players) => {
      if (players === 'friend' && serverFound) friendLink.create();
      saveSetup();
      const deal = /** @type {HTMLButtonElement} */ (byId('deal'));
      if (!deal.disabled && !deal.closest('[hidden]')) deal.focus({ preventScroll: true });
      else focusBoard();
    },
  });
  const setup = { players: setupView.players, level: setupView.level, hint: setupView.hint };

  // The transcript (see TranscriptPanel): the terminal and the keypad.
  const transcript = new TranscriptPanel({
    storage,
    says,
    typed: (data) => typed(data),
    lineEmpty: () => game !== null && game.discipline.typed === '',
    gameOver: () => game === null || game.over,
    decided: () => boardView.game.result !== null,
    busy: () => boardBusy(),
    focusBoard: () => focusBoard(),
  });
  const focusTyping = () => transcript.focusTyping();
  // The board takes the focus: its cell focused last, else the mover's
  // first one, else the board itself until there is one (see BoardView).
  function focusBoard() {
    const cells = byId('cells');
    const cell = cells.querySelector('button[tabindex="0"]') || cells.querySelector('button');
    /** @type {HTMLElement} */ (cell || cells).focus({ preventScroll: true });
  }

  // The page's own live region (see Announcer).
  const announcer = new Announcer(byId('announce'));
  const announce = (/** @type {string} */ text) => announcer.announce(text);
  const silence = () => announcer.silence();

  // What was typed on the line is replaced by the tapped answer.
  firstPaint.answerWith((text) => typed(`\x15${text}\r`, { follow: false }));
  // What the board tells the player shows under it, and is said.
  boardView.tell = (text) => {
    boardView.messageLine.textContent = text;
    if (text !== '') announce(text);
  };

  /** @type {PageGame | null} */
  let game = null;

  // What is typed, however it is typed (see line_input.js).
  const lineInput = createLineInput({
    game: () => game,
    mayType: (current, data) => friendLink.mayType(current, data),
    tell: (text) => boardView.tell(text),
    says: () => says,
    cells: byId('cells'),
    transcript: transcript.panel,
  });
  /** @type {(data: string, options?: { follow?: boolean }) => void} */
  const typed = (data, options) => lineInput.typed(data, options);

  // The board is busy while the game has an answer to play (a deal tapped
  // at once) or the board has yet to show what it played: the terminal
  // waits a few frames at most (see TranscriptPanel).
  function boardBusy() {
    const answerWaiting = game !== null && !game.over && (game.discipline.ready.length > 0 || lineInput.pending());
    return boardView.renderScheduled || answerWaiting;
  }

  // The closing question: the result card comes into view, and takes the
  // focus unless a person is typing at the transcript, whose answer to the
  // closing question then goes on as typed.
  function closingAsked() {
    boardView.render();
    showTheEnd();
    if (!transcript.hasKeys()) playAgain.focus({ preventScroll: true });
  }

  // Another game in place of the one under way, which shows nothing more.
  /**
   * @param {string[]} args
   * @param {string[]} lines
   * @param {FriendState | null} [friendGame]
   * @returns {PageGame} the game started
   */
  function restart(args, lines, friendGame = null) {
    // Today's deal played again is still the day's.
    const today = game !== null && args.some((arg) => arg.startsWith('--seed=')) ? game.record.today : null;
    if (game !== null) game.over = true;
    silence();
    if (lines.length === 0 && friendGame === null) controller.forgetSaved();
    const started = startGame(args, lines, friendGame);
    started.record.today = today;
    // A friend's game shows as one under Players, on either device (the
    // invitee chose nothing there); nothing is saved of it.
    if (friendGame !== null) setupView.showFriendGame();
    return started;
  }

  // The chart takes the game's answers, and draws the game as it goes where
  // hints are on, else once it is over. Today's deal keeps its seed, so
  // that the game played again (a reload, Undo, another language) is the
  // same deal on any day, and counts its day once it is over.
  /**
   * @param {PageGame} current
   * @param {GameEvent} data
   */
  function chartEvent(current, data) {
    if (data.type === 'answer' && data.question !== 'closing') marginChart.answered(data.value);
    if (data.type === 'dealt' && current.record.args.includes('--hint')) marginChart.start();
    if (data.type === 'dealt' && current.record.args.includes('--seed=today')) current.record.dealt(data.seed);
    if (data.type === 'result') {
      marginChart.start();
      if (current.record.today) todays.dayPlayed(current.record.today);
    }
  }

  // A friend on another device, through pelsor-server (see friend_link.js).
  const friendLink = createFriendLink({
    storage,
    playAgain,
    says: () => says,
    language: () => language,
    game: () => game,
    restart: (args, lines, friend) => restart(args, lines, friend),
    handOverLine: (session, text) => handOverLine(session, text),
    announce,
    announceNow: (text) => {
      announce(text);
      announcer.say();
    },
    forgetTakenBack: () => controller.forgetTakenBack(),
    showTakeBack: () => showTakeBack(),
    scheduleRender: () => boardView.scheduleRender(),
  });
  let serverFound = false;

  // Asks the page's own origin whether pelsor-server serves it. The
  // one-file page, whose policy lets it connect nowhere, never asks.
  function lookForServer() {
    const policy = document.querySelector('meta[http-equiv="Content-Security-Policy"]');
    const mayConnect = policy !== null && /** @type {HTMLMetaElement} */ (policy).content.includes("connect-src 'self'");
    if (!mayConnect || !/^https?:$/.test(window.location.protocol)) return Promise.resolve(false);
    return window
      .fetch('/api/about', { cache: 'no-store' })
      .then((response) => (response.ok ? response.json() : null))
      .then((about) => about !== null && typeof about === 'object' && about.server === 'pelsor-server')
      .catch(() => false)
      .then((found) => {
        serverFound = found;
        if (found) {
          setupView.offerFriend();
          showSetupNote();
        }
        return found;
      });
  }

  // New game and Play again: the game as the page is set up; a friend
  // game under way is left. Whether the game started is one of this page's
  // own (not a friend's).
  function startAsSetUp() {
    if (serverFound && setup.players.value === 'friend') {
      friendLink.create();
      return false;
    }
    friendLink.leave();
    restart(gameArguments(), []);
    return true;
  }

  // Taking back (see GameController): a person's move, against the
  // computer with its reply.
  const undoButton = /** @type {HTMLButtonElement} */ (byId('undo'));
  const redoButton = /** @type {HTMLButtonElement} */ (byId('redo'));
  // A person's move and the computer's reply, and a few more to be sure.
  const kMovesTakenBackAtMost = 4;
  /**
   * @param {PageGame} current
   * @param {GameEvent} data
   */
  function noteMove(current, data) {
    if (data.type === 'turn') current.record.turnBegan();
    else if (data.type === 'take') current.record.moveTaken(boardView.game.person);
    showTakeBackSoon();
  }

  function canTakeBack() {
    if (game !== null && game.friend) return friendLink.canTakeBack(game);
    return game !== null && controller.canUndo(game);
  }

  // Once a task, however many lines a paste hands over in it.
  let takeBackShownSoon = false;
  function showTakeBackSoon() {
    if (takeBackShownSoon) return;
    takeBackShownSoon = true;
    queueMicrotask(() => {
      takeBackShownSoon = false;
      showTakeBack();
    });
  }

  function showTakeBack() {
    undoButton.disabled = !canTakeBack();
    redoButton.disabled = game === null || !controller.canRedo(game);
    // Between friends a move is taken back only when both agree: nothing
    // taken back is played again on one device alone.
    redoButton.hidden = game !== null && game.friend !== null;
  }

  undoButton.addEventListener('click', () => {
    if (game === null || !canTakeBack()) return;
    if (game.friend) {
      friendLink.askTakeBack(game);
      return;
    }
    const { args, lines } = /** @type {import('./game_controller.js').Replay} */ (controller.undo(game));
    // The last few moves, of which those the game played again lacks are
    // the ones taken back: said once it stands where it went back to.
    const from = Math.max(0, boardView.moves.positions.length - kMovesTakenBackAtMost);
    const takes = boardView.moves.takesSince(from);
    restart(args, lines).takenBack = { from, takes };
    focusBoard();
  });
  redoButton.addEventListener('click', () => {
    const replay = game === null ? null : controller.redo(game);
    if (replay === null) return;
    // The moves the game played again are those listed beyond the ones
    // listed now: said once it stands where it went forth to.
    const listed = boardView.moves.positions.length;
    restart(replay.args, replay.lines).playedAgainFrom = listed;
    focusBoard();
  });

  // New game is always there, so that the players can be chosen again at
  // any time; a game under way is given up only when the player says so.
  const givesUpGame = () => {
    const underWay = game !== null && !game.over && game.moved && boardView.game.result === null;
    return !underWay || window.confirm(says.confirmNewGame);
  };
  newGame.addEventListener('click', () => {
    if (givesUpGame()) playNextGame();
  });

  // Today's deal (see TodaysView): against the computer at the level
  // chosen (you first, unless you chose to play second).
  const todays = new TodaysView({
    storage,
    says: () => says,
    record: () => (game === null ? null : game.record),
    board: boardView,
    chart: marginChart,
    levelName: (level) => setupView.levelName(level),
    announce,
    play: () => {
      if (!givesUpGame()) return;
      controller.forgetTakenBack();
      friendLink.leave();
      const seat = computerChosen() ? setup.players.value : 'second';
      const args = [`--computer=${seat}`, `--level=${setup.level.value}`, '--seed=today'];
      if (setup.hint.checked) args.push('--hint');
      restart(args.concat(`--lang=${language}`), []).record.today = utcDate(new Date());
      focusTyping();
    },
  });
  const showTodays = () => todays.show();
  showTodays();

  // The game on the page (see game_session.js).
  const sessions = gameSessions({
    createGame,
    unsupported: showUnsupported,
    game: () => game,
    setGame: (started) => {
      game = started;
    },
    transcript,
    board: boardView,
    chart: marginChart,
    controller,
    friendLink,
    says: () => says,
    announce,
    loading,
    status,
    playersHere,
    answersHere,
    chartEvent,
    noteMove,
    showSetupNote,
    showTakeBack,
    showTakeBackSoon,
    showTodays,
    closingAsked,
    typingPending: () => lineInput.pending(),
    playNextGame,
  });
  const startGame = sessions.start;
  const handOverLine = sessions.handOverLine;

  // Play again answers the closing question, as typing would, and the next
  // game starts as the page is set up, dealt; once the game has closed, at
  // once.
  playAgain.addEventListener('click', () => {
    // Between friends, the next game is both players': asked of the server.
    if (friendLink.askRematch()) return;
    if (game !== null && !game.over && boardView.game.question === 'closing') {
      if (!game.asking) return;
      game.playAgain = true;
      typed('\x15x\r', { follow: false });
      return;
    }
    playNextGame({ focusOnBoard: true });
  });
  // New game and Play again: the next game as set up, dealt at once (a
  // friend game is dealt by the server). A seed of one's own is for a game
  // the page opens with, at its seed question.
  function playNextGame({ focusOnBoard = false } = {}) {
    controller.forgetTakenBack();
    // The end kept the result card in view, scrolling a short screen; the
    // next game starts at the top, its turn line and board whole (with the
    // transcript open, its line being typed keeps the page where it is).
    if (!transcript.isOpen()) window.scrollTo(0, 0);
    if (startAsSetUp()) boardView.dealAtOnce();
    if (focusOnBoard) focusBoard();
    else focusTyping();
  }
  // Another language: the page in it, and the game so far played again in
  // it, as a reload plays it, so that nothing is lost.
  for (const button of languageButtons) {
    button.addEventListener('click', () => {
      if (button.dataset.language === language) return;
      language = /** @type {import('./page_texts.js').Language} */ (button.dataset.language);
      storage.set(kLanguageKey, language);
      // The address may name a language, which a reload would take: it
      // names the one chosen now.
      try {
        const address = new URL(window.location.href);
        if (address.searchParams.has('lang')) {
          address.searchParams.set('lang', language);
          window.history.replaceState(window.history.state, '', address.href);
        }
      } catch (error) {
        // An address that cannot be changed (a file in some browsers): the
        // choice is still remembered for addresses that name none.
      }
      showLanguage();
      transcript.setTexts(says);
      showSetupNote();
      controller.setOtherTab(controller.gameOfOtherTab);
      if (game === null) return;
      if (game.friend) {
        friendLink.show();
        friendLink.playRecord(game.friend);
        focusTyping();
        return;
      }
      const { lines } = game.record;
      const args = game.record.args.filter((arg) => !arg.startsWith('--lang=')).concat(`--lang=${language}`);
      restart(lines.length === 0 ? gameArguments() : args, lines);
      focusTyping();
    });
  }
  window.addEventListener('pagehide', () => {
    if (game !== null) controller.pageHidden(game);
  });
  // Another tab's game kept over this one's: said, and offered.
  window.addEventListener('storage', (event) => {
    if (event.key === kGameKey && game !== null) controller.storageChanged(game);
  });
  byId('open-other-tab').addEventListener('click', () => {
    if (controller.gameOfOtherTab === null || !givesUpGame()) return;
    const saved = /** @type {import('./game_controller.js').SavedGame} */ (controller.takeOtherTabGame());
    friendLink.leave();
    restart(saved.args, saved.lines).record.today = typeof saved.today === 'string' ? saved.today : null;
    focusTyping();
  });

  transcript.fit();
  // A deal's link (?seed=N): that deal, as the page is set up, dealt at
  // once; the game left unfinished instead where it is that deal. The seed
  // leaves the address once dealt, so that a reload or a new game later
  // does not deal it again.
  function linkedSeed() {
    const seed = new URLSearchParams(window.location.search).get('seed');
    return seed !== null && /^[0-9]{1,9}$/.test(seed) ? String(Number(seed)) : null;
  }
  function forgetLinkedSeed() {
    try {
      const address = new URL(window.location.href);
      address.searchParams.delete('seed');
      window.history.replaceState(window.history.state, '', address.href);
    } catch (error) {
      // An address that cannot be changed: a reload deals the seed again.
    }
  }

  // An invitation waits to learn whether a server is behind the page;
  // anything else starts at once, a game left unfinished where it was.
  function startHere() {
    const saved = controller.savedGame();
    const seed = linkedSeed();
    if (seed !== null) forgetLinkedSeed();
    if (seed !== null && controller.savedSeed() !== seed) {
      controller.forgetSaved();
      startGame(gameArguments(), []);
      boardView.dealSeed = Number(seed);
      boardView.answerSeed(seed);
      return;
    }
    if (saved !== null) {
      startGame(saved.args, saved.lines).record.today = typeof saved.today === 'string' ? saved.today : null;
      transcript.resumed = true;
    } else {
      controller.forgetSaved();
      startGame(gameArguments(), []);
    }
  }
  const invitedTo = friendLink.invitation();
  if (invitedTo === null) startHere();
  lookForServer().then((found) => {
    if (found && invitedTo !== null) friendLink.enter(invitedTo);
    else if (invitedTo !== null) startHere();
  });
  // The terminal comes once the game asks its first question, or in a
  // moment if the game never does.
  window.setTimeout(() => transcript.attachSoon(), kTerminalLatestMs);
}
