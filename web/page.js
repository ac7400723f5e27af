// The page's wiring, and the bundle's entry: the page's parts built and
// told of each other, around the game controller (game_controller.js),
// which keeps the game, takes moves back and plays them again. One game at
// a time (game_session.js) is started from the WebAssembly written into
// the page, with the players and the language chosen on the page (the
// setup, remembered, handed to the game as its command line); the board
// (board.js) and the live region (announcer.js) are told what it does, the
// transcript (transcript_panel.js) shows what it writes, and everything
// typed reaches it through line_input.js. Undo and Redo (take_back.js),
// New game and Play again (next_game.js), the setup's choices
// (setup_choices.js), the language buttons (language_switch.js), a deal's
// link (deal_link.js) and a friend on another device (friend_link.js, once
// server_about.js finds a server behind the page) are wired here.
//
// The game starts before the terminal: the board plays as soon as the game
// asks, and the terminal (whose script is the page's last) is built a frame
// later, given what the game wrote meanwhile. The lines typed in a game
// are kept in localStorage, so that a reload replays them and the game
// goes on where it was.

import { Announcer } from './announcer.js';
import { forgetLinkedSeed, linkedSeed } from './deal_link.js';
import { firstPaint } from './first_paint.js';
import { createFriendLink } from './friend_link.js';
import { GameController, kGameKey } from './game_controller.js';
import { gameFactory } from './game_factory.js';
import { gameSessions } from './game_session.js';
import { listenForLanguage } from './language_switch.js';
import { createLineInput } from './line_input.js';
import { MarginChart } from './margin_chart.js';
import { byId } from './markup.js';
import { createNextGame } from './next_game.js';
import { showPageTexts } from './page_language.js';
import { pageTexts } from './page_texts.js';
import { answersHere, playersHere } from './players_here.js';
import { serverServesPage } from './server_about.js';
import { createSetupChoices } from './setup_choices.js';
import { SetupView } from './setup_view.js';
import { PageStorage } from './storage.js';
import { createTakeBack } from './take_back.js';
import { utcDate } from './todays_deal.js';
import { TodaysView } from './todays_view.js';
import { measureSince } from './timing.js';
import { TranscriptPanel } from './transcript_panel.js';
import { showTheEnd } from './transcript_sheet.js';

/** @typedef {import('./types/game.js').GameEvent} GameEvent */
/** @typedef {import('./types/friend.js').FriendState} FriendState */
/** @typedef {import('./game_session.js').PageGame} PageGame */

// The game's scripts come after this one, which paints first: they hand
// over the game (createPelsor, from pelsor.js) and its WebAssembly, in
// hexadecimal, once they are read.
/**
 * @param {import('./types/game.js').CreatePelsor} createPelsor
 * @param {string} pelsorWasmHex
 */
export function start(createPelsor, pelsorWasmHex) {
  // How long the start takes is measured (see bench/page_start.js).
  const began = performance.now();
  const status = byId('status');
  const newGame = byId('new-game');
  const playAgain = byId('play-again');
  const terminalElement = byId('terminal');
  const loading = byId('loading');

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
  // What a choice there does to the game under way (see setup_choices.js).
  const { saveSetup, showSetupNote } = createSetupChoices({
    setupView,
    game: () => game,
    board: boardView,
    says: () => says,
    gameArguments,
    restart: (args, lines) => restart(args, lines),
  });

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
    showTakeBack: () => takeBack.show(),
    scheduleRender: () => boardView.scheduleRender(),
  });
  let serverFound = false;

  // Whether pelsor-server serves the page (see server_about.js): a friend
  // offered then.
  function lookForServer() {
    return serverServesPage()
      .then((found) => {
        serverFound = found;
        if (found) {
          setupView.offerFriend();
          showSetupNote();
        }
        return found;
      });
  }

  // Undo and Redo (see take_back.js).
  const takeBack = createTakeBack({
    game: () => game,
    controller,
    friendLink,
    board: boardView,
    restart: (args, lines) => restart(args, lines),
    focusBoard,
  });

  // New game and Play again (see next_game.js).
  const { givesUpGame, playNextGame } = createNextGame({
    game: () => game,
    says: () => says,
    newGame,
    playAgain,
    board: boardView,
    transcript,
    controller,
    friendLink,
    friendChosen: () => serverFound && setup.players.value === 'friend',
    restart: (args, lines) => restart(args, lines),
    gameArguments,
    typed,
    focusBoard,
    focusTyping,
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
    noteMove: takeBack.noteMove,
    showSetupNote,
    showTakeBack: takeBack.show,
    showTakeBackSoon: takeBack.showSoon,
    showTodays,
    closingAsked,
    typingPending: () => lineInput.pending(),
    playNextGame,
  });
  const startGame = sessions.start;
  const handOverLine = sessions.handOverLine;

  // Another language: the page in it, and the game so far played again in
  // it, as a reload plays it, so that nothing is lost.
  listenForLanguage({
    storage,
    language: () => language,
    chosen: (chosen) => {
      language = chosen;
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
    },
  });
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
  // A deal's link (?seed=N, see deal_link.js): that deal, as the page is
  // set up, dealt at once; the game left unfinished instead where it is
  // that deal. An invitation waits to learn whether a server is behind the page;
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
  // In a task of its own, after the views are built: on a slow phone the
  // start is then two short tasks, not one long one.
  if (invitedTo === null) {
    window.setTimeout(() => {
      const starting = performance.now();
      startHere();
      measureSince('pelsor: game started', starting);
    }, 0);
  }
  lookForServer().then((found) => {
    if (found && invitedTo !== null) friendLink.enter(invitedTo);
    else if (invitedTo !== null) startHere();
  });
  // The terminal comes once the game asks its first question, or in a
  // moment if the game never does.
  window.setTimeout(() => transcript.attachSoon(), kTerminalLatestMs);
  measureSince('pelsor: start', began);
}
