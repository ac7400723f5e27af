// The page's wiring: the terminal (xterm.js), one game at a time started
// from the WebAssembly written into the page with the players and the
// language chosen on the page (remembered in localStorage, handed to the
// game as its command line), the board (board.js), the live region, and
// what the page says when a game is over. The page's own texts are in
// page_texts.js. The game sees the page through Module.page (readLine,
// write, close, pause, event).
//
// Every way of typing reaches the one line editing, once: hardware keys
// through xterm.js; an input method's text from its commit; text that
// arrives with no key behind it (dictation, pickers, Android's keyboards,
// which send key code 229) and a soft keyboard's Backspace from the input
// events of xterm.js's textarea, which xterm.js leaves alone with its
// screen-reader mode on; the keypad's buttons; taps on the board; keys
// typed at the board or anywhere outside a field of text; pastes.
// Full-width ASCII arrives as ASCII. Only what arrives while the game waits
// for a person's answer is taken.
//
// The game starts before the terminal: the board plays as soon as the game
// asks, and the terminal (whose script is the page's last) is built a frame
// later, given what the game wrote meanwhile.
//
// The terminal, the transcript, is a panel beside the board or a tap away:
// closed, it is out of sight and inert, still taking the game's text; the
// keys then reach the game from the board. It fits its box (40 columns, a font size to match, the rows the
// first screen holds) and scrolls within it; the page moves only to keep a
// line being typed in sight. The lines typed in a game are kept in
// localStorage, so that a reload replays them and the game goes on where it
// was.

import { Announcer } from './announcer.js';
import { firstPaint } from './first_paint.js';
import { MarginChart } from './margin_chart.js';
import { kLanguageKey, pageTexts, showPageTexts } from './page_texts.js';
import { GameController, GameRecord, kGameKey } from './game_controller.js';
import { PageStorage } from './storage.js';
import { LineDiscipline, toAscii } from './terminal.js';
import { streakOf, utcDate, withDay } from './todays_deal.js';
import { TranscriptPanel, showTheEnd } from './transcript_panel.js';

// The game's scripts come after this one, which paints first: they hand
// over the game (createPelsor, from pelsor.js) and its WebAssembly, in
// hexadecimal, once they are read.
export function start(createPelsor, pelsorWasmHex) {
  const byId = (id) => document.getElementById(id);
  const status = byId('status');
  const newGame = byId('new-game');
  const playAgain = byId('play-again');
  const terminalElement = byId('terminal');
  const loading = byId('loading');
  const setup = { players: byId('players'), level: byId('level'), hint: byId('hint') };
  const languageButtons = [...document.querySelectorAll('#language button[data-language]')];

  const storage = new PageStorage(() => window.localStorage);
  const kSetupKey = 'pelsor.setup';
  // The game kept, taken back and played again. This tab's own name for
  // the game it keeps tells its writes from another tab's.
  const controller = new GameController({
    storage,
    tabId: Array.from(window.crypto.getRandomValues(new Uint32Array(2)), (word) => word.toString(36)).join('-'),
    timers: { set: (run, ms) => window.setTimeout(run, ms), clear: (timer) => window.clearTimeout(timer) },
    otherTabChanged: (saved) => {
      byId('other-tab').hidden = saved === null;
      if (saved !== null) byId('other-tab-text').textContent = says.otherTabSaved;
    },
  });
  // The days today's deal was played, oldest first (YYYY-MM-DD, in UTC).
  const kDaysKey = 'pelsor.days';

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

  // Hexadecimal, two digits a byte: the bytes keep their places, so that a
  // server's compression finds the repeats in the WebAssembly (base64 would
  // send some ten kilobytes more). Compiled once, in the background while
  // the page sets up, and instantiated afresh for each game.
  function fromHex(hex) {
    if (typeof Uint8Array.fromHex === 'function') return Uint8Array.fromHex(hex);
    const bytes = new Uint8Array(hex.length / 2);
    const digit = (at) => {
      const code = hex.charCodeAt(at);
      return code <= 57 ? code - 48 : code - 87;
    };
    for (let at = 0; at < bytes.length; ++at) bytes[at] = (digit(2 * at) << 4) | digit(2 * at + 1);
    return bytes;
  }
  const compiledGame = WebAssembly.compile(fromHex(pelsorWasmHex));
  // A game of the compiled WebAssembly, for the page's game and the chart's.
  // options: its arguments and its page (Module.page).
  function createGame(options) {
    return createPelsor({
      instantiateWasm: (imports, receive) => {
        compiledGame
          .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
          .catch(showUnsupported);
        return {};
      },
      ...options,
    });
  }
  // The chart of the game: a tap on a move shows its board, in view.
  const marginChart = new MarginChart(byId('chart'), {
    startGame: (args, page) => createGame({ arguments: args, page: { ...page, chart: true } }),
    view: (index) => {
      boardView.view(index);
      byId('board-view').scrollIntoView({ block: 'nearest' });
    },
    says,
  });
  const reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)');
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
  // The terminal comes after the game's first question, and at the latest
  // this long after the page.
  const kTerminalLatestMs = 2000;

  // The players, the level and the hints chosen on the page.
  function loadSetup() {
    const saved = storage.get(kSetupKey) || {};
    const offered = (select, value) => [...select.options].some((option) => option.value === value);
    if (offered(setup.players, saved.players)) setup.players.value = saved.players;
    if (offered(setup.level, saved.level)) setup.level.value = saved.level;
    setup.hint.checked = saved.hint === true;
    setup.level.disabled = !computerChosen();
  }

  const computerChosen = () => setup.players.value === 'first' || setup.players.value === 'second';

  function saveSetup(event) {
    boardView.asksHowToPlay = false;
    boardView.scheduleRender();
    setup.level.disabled = !computerChosen();
    storage.set(kSetupKey, { players: setup.players.value, level: setup.level.value, hint: setup.hint.checked });
    // A friend game is the server's: nothing here changes it, and a change
    // made during it (never one the page made itself) is for the next game.
    if (game !== null && game.friend) {
      if (event) game.friend.setupChanged = true;
      showSetupNote();
      return;
    }
    const undecided = game !== null && !game.over && !game.replaying && boardView.game.result === null;
    if (undecided && !game.moved) {
      // Until a move is made, the choice is the game's about to start.
      restart(gameArguments(), game.record.lines);
    } else if (undecided && event && event.target === setup.hint) {
      // Hints change no answer: the game so far, played again with or
      // without them, is the same game.
      const args = game.record.args.filter((arg) => arg !== '--hint');
      if (setup.hint.checked) args.splice(args.length - 1, 0, '--hint');
      restart(args, game.record.lines);
    }
    showSetupNote();
  }

  // Beside the setup, whether the game under way plays as it says, or the
  // change waits for the next game (the players and the level: a game
  // cannot change hands halfway).
  const setupNote = byId('setup-note');
  function showSetupNote() {
    const asPlayed = (args) => args.filter((arg) => !/^--(lang|seed)=/.test(arg)).sort().join(' ');
    const friendChosen = setup.players.value === 'friend';
    if (friendChosen && (game === null || !game.friend)) {
      setupNote.textContent = says.friendNextGame;
      return;
    }
    // Today's deal is played as the day's, whatever the players chosen.
    const playing = game !== null && !game.over && !game.record.today;
    const waiting = playing && (game.friend ? game.friend.setupChanged === true : asPlayed(game.record.args) !== asPlayed(gameArguments()));
    setupNote.textContent = waiting ? says.appliesNextGame : '';
  }

  // The seat of the one person playing a game here, the other's to the
  // computer or the one a friend game gave this device, and who plays the
  // other; null for two people here, or one watching.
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
  function answersHere(current, mover) {
    return !current.friend || current.friend.seat === mover;
  }

  // The game's command line for the choice on the page.
  function gameArguments() {
    const args = [];
    if (computerChosen()) args.push(`--computer=${setup.players.value}`, `--level=${setup.level.value}`);
    if (setup.hint.checked) args.push('--hint');
    args.push(`--lang=${language}`);
    return args;
  }

  // A friend is offered only where a server is behind the page.
  const friendOption = setup.players.querySelector('option[value="friend"]');
  friendOption.remove();
  loadSetup();
  for (const control of Object.values(setup)) control.addEventListener('change', saveSetup);

  // A first visit (no choice remembered) asks on the board how to play,
  // beside the seed question; a choice there, or under Players, answers it,
  // and later visits start as chosen last.
  // Its levels are those of the setup, the one list.
  const firstVisitLevel = byId('first-visit-level');
  for (const option of setup.level.options) firstVisitLevel.appendChild(option.cloneNode(true));
  firstVisitLevel.value = setup.level.value;
  // One who comes by an invitation has chosen already: a friend's game.
  boardView.asksHowToPlay = storage.get(kSetupKey) === null && new URLSearchParams(window.location.search).get('game') === null;
  boardView.render();
  byId('first-visit').addEventListener('click', (event) => {
    const button = event.target.closest('button[data-players]');
    if (!button) return;
    setup.players.value = button.dataset.players;
    setup.level.value = firstVisitLevel.value;
    // A friend is invited at once: the invitation is what comes next.
    if (button.dataset.players === 'friend' && serverFound) createFriendGame();
    saveSetup();
    // The seats chosen, the board (its Deal button) is what comes next.
    const deal = byId('deal');
    if (!deal.disabled && !deal.closest('[hidden]')) deal.focus({ preventScroll: true });
    else focusBoard();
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
    (cell || cells).focus({ preventScroll: true });
  }

  // The page's own live region (see Announcer).
  const announcer = new Announcer(byId('announce'));
  const announce = (text) => announcer.announce(text);
  const silence = () => announcer.silence();

  // What was typed on the line is replaced by the tapped answer.
  firstPaint.answerWith((text) => typed(`\x15${text}\r`, { follow: false }));
  // What the board tells the player shows under it, and is said.
  boardView.tell = (text) => {
    boardView.messageLine.textContent = text;
    if (text !== '') announce(text);
  };

  let game = null;

  // What a key, an input method, an input event or the keypad typed. A big
  // paste is taken a slice of lines at a time, each in a task of its own,
  // and what is typed meanwhile waits its turn.
  const kTypedSlice = 1024;
  const typing = [];
  // Only what is typed while the game waits for a person's answer reaches
  // it: keys, taps and pastes while the computer moves, or between two
  // questions, are dropped.
  function typed(data, { follow = true } = {}) {
    if (!data || game === null || game.over || game.replaying || !game.asking) return;
    if (game.friend && !friendMayType(game, data)) return;
    const wasIdle = typing.length === 0;
    for (let at = 0; at < data.length; ) {
      let end = Math.min(data.length, at + kTypedSlice);
      if (end < data.length) {
        const lineEnd = data.lastIndexOf('\n', end - 1);
        if (lineEnd >= at) end = lineEnd + 1;
      }
      typing.push({ game, text: toAscii(data.slice(at, end)), follow });
      at = end;
    }
    if (wasIdle) takeTyped();
  }

  function takeTyped() {
    const next = typing[0];
    if (next === undefined) return;
    // A tap on the board keeps the page where it is; typing keeps the line
    // being typed in sight.
    next.game.follow = next.follow;
    if (!next.game.over) next.game.discipline.receive(next.text);
    typing.shift();
    if (typing.length > 0) window.setTimeout(takeTyped, 0);
  }

  // Keys typed at the page, anywhere but in a field of text one may type
  // into (the board, a button, a link copied, nothing focused, as at the
  // start), reach the game as the
  // terminal would send them: a number typed is the answer, whatever cell
  // or button has the focus. Enter presses what has the focus (a cell
  // takes it) only where nothing was typed since the focus came there;
  // else it ends the line typed, never pressing a cell nobody chose. Space
  // presses what has the focus.
  const cellsElement = byId('cells');
  let typedSinceFocus = false;
  const isTextField = (element) =>
    element instanceof HTMLTextAreaElement ||
    element instanceof HTMLSelectElement ||
    (element instanceof HTMLInputElement && !element.readOnly && !['checkbox', 'radio', 'button', 'submit', 'reset'].includes(element.type)) ||
    (element instanceof HTMLElement && element.isContentEditable);
  function typedAtPage(event) {
    // The focus moved by the player (the page's own moves of it do not
    // count): what Enter presses next was chosen.
    if (kFocusKeys.includes(event.key)) {
      typedSinceFocus = false;
      return;
    }
    if (event.defaultPrevented || event.isComposing || event.ctrlKey || event.altKey || event.metaKey) return;
    const { target } = event;
    if (isTextField(target)) return;
    const nothingFocused = target === document.body || target === document.documentElement;
    if (event.key === 'Enter') {
      const line = game === null ? '' : game.discipline.typed;
      const pressable = !nothingFocused && target !== cellsElement;
      if (pressable && line === '' && !typedSinceFocus) return;
      event.preventDefault();
      typedSinceFocus = false;
      if (pressable && line === '') {
        // Typed and erased, or typed while nobody could answer: nothing to
        // answer, and nothing chosen.
        boardView.tell(says.typeOrChoose);
        return;
      }
      typed('\r');
      return;
    }
    if (event.key === ' ' && !nothingFocused) return;
    const data = event.key === 'Backspace' ? '\x7f' : event.key.length === 1 ? event.key : null;
    if (data === null) return;
    event.preventDefault();
    typedSinceFocus = true;
    typed(data);
  }
  document.addEventListener('keydown', typedAtPage);
  const kFocusKeys = ['Tab', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End', 'PageUp', 'PageDown'];
  // Something tapped: what comes next is chosen there.
  document.addEventListener('pointerdown', () => {
    typedSinceFocus = false;
  });
  // A paste at the page, as at the terminal.
  document.addEventListener('paste', (event) => {
    if (isTextField(event.target) || transcript.panel.contains(event.target)) return;
    const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
    event.preventDefault();
    typed(text.replace(/\r\n?/g, '\n'));
  });

  // The board is busy while the game has an answer to play (a deal tapped
  // at once) or the board has yet to show what it played: the terminal
  // waits a few frames at most (see TranscriptPanel).
  function boardBusy() {
    const answerWaiting = game !== null && !game.over && (game.discipline.ready.length > 0 || typing.length > 0);
    return boardView.renderScheduled || answerWaiting;
  }

  function endGame(ended) {
    if (ended.over) return;
    showOutput(ended);
    ended.over = true;
    ended.asking = false;
    controller.ended(ended);
    showSetupNote();
    showTakeBack();
    transcript.write(ended.decoder.decode());
    loading.hidden = true;
    status.textContent = says.gameOver;
    boardView.questionClosed();
    showTheEnd();
    if (ended.playAgain && ended === game) playNextGame({ focusOnBoard: true });
  }

  // The closing question: the result card comes into view, and takes the
  // focus unless a person is typing at the transcript, whose answer to the
  // closing question then goes on as typed.
  function closingAsked() {
    boardView.render();
    showTheEnd();
    if (!transcript.hasKeys()) playAgain.focus({ preventScroll: true });
  }

  // The game's output, kept as it writes and decoded a batch at a time,
  // once the game stops (a read), and before anything else is shown: a
  // paste plays thousands of moves at once, and every array handed to the
  // browser's decoder leaves it a handle to clear at the next full garbage
  // collection.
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
  function showOutput(current) {
    current.outputScheduled = false;
    if (current.over || current.outputLength === 0) return;
    const text = current.decoder.decode(current.output.subarray(0, current.outputLength), { stream: true });
    current.outputLength = 0;
    transcript.write(text);
  }

  // A line the game took no number from, at a person's question: why.
  function notANumber(question) {
    const { mover, marker, ordinalNumber } = boardView.game;
    if (!marker) return;
    const first = mover === 'first';
    if (question === 'ordinal') boardView.tell(says.notANumberOrdinal(ordinalNumber, first));
    else boardView.tell(says.notANumber(first, first ? marker[0] + 1 : marker[1] + 1));
  }

  // A line handed to the game, on its record.
  function handOverLine(current, text) {
    controller.lineHandedOver(current, text);
    current.discipline.handOver(text);
    showTakeBackSoon();
  }

  // Another game in place of the one under way, which shows nothing more.
  function restart(args, lines, friendGame = null) {
    // Today's deal played again is still the day's.
    const today = game !== null && args.some((arg) => arg.startsWith('--seed=')) ? game.record.today : null;
    if (game !== null) game.over = true;
    silence();
    if (lines.length === 0 && friendGame === null) controller.forgetSaved();
    startGame(args, lines, friendGame);
    game.record.today = today;
  }

  function startGame(args, replay, friendGame = null) {
    transcript.reset();
    status.textContent = '';
    const current = {
      over: false,
      args,
      lines: [],
      replay: [...replay],
      replaying: replay.length > 0,
      // Said once the replay is over, before where the game stands.
      arrivalSaid: null,
      keepTimer: null,
      unkept: false,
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
    };
    if (friendGame !== null) current.record.unkept = true;
    current.discipline = new LineDiscipline({
      echo: (text) => {
        if (current !== game) return;
        showOutput(current);
        transcript.write(text, !current.replaying && current.follow !== false);
      },
      column: () => transcript.column(),
      interrupt: () => endGame(current),
      // In a friend game a line typed here goes to the server, and reaches
      // the game only when the server sends it back.
      lineTyped: (text) => {
        if (controller.lineGoesTo(current, current.friend !== null && friendGameOver(current)) === 'server') {
          sendAnswer(current, text);
        } else handOverLine(current, text);
      },
    });
    game = current;
    // A game that starts at its seed question takes a deal tapped while it
    // started (the page's first moments).
    boardView.reset({ keepDealAsked: replay.length === 0 && friendGame === null });
    boardView.playersHere = () => playersHere(current);
    boardView.answersHere = (mover) => answersHere(current, mover);
    showSetupNote();
    showTakeBack();
    marginChart.reset(playersHere(current));
    showTodays();
    createGame({
      arguments: args,
      page: {
        pause: () =>
          new Promise((resolve) =>
            window.setTimeout(resolve, current.replaying || reducedMotion.matches ? 0 : kComputerPauseMs),
          ),
        readLine: (capacity) => {
          // A game given up (a new game, another language) reads the end
          // of its input, and shows nothing more.
          if (current !== game) return Promise.resolve(new Uint8Array(0));
          loading.hidden = true;
          transcript.attachSoon();
          // The game is replayed until it asks beyond the lines kept: then
          // it is where it was, and says so once, in the page's language.
          if (current.replaying && current.replay.length === 0 && current.discipline.ready.length === 0) {
            current.replaying = false;
            // Not over a game another tab saved since: only a move does that.
            controller.replayed(current);
            showTakeBack();
            // After Undo or Redo: what was done, and the scores it left.
            if (current.takenBack) {
              const { from, takes } = current.takenBack;
              const gone = takes.slice(Math.max(0, boardView.positions.length - from));
              current.arrivalSaid = gone.length > 0 ? boardView.takenBackText(gone) : says.takeBackAgreed;
            }
            if (current.arrivalSaid) {
              boardView.tell(current.arrivalSaid);
              if (boardView.game.board && !boardView.game.result) announce(says.scores(...boardView.game.scores));
            }
            for (const said of boardView.presentTexts()) announce(said);
          }
          if (current.replay.length > 0 && current.discipline.ready.length === 0) {
            const line = current.replay.shift();
            current.discipline.receive(line.endsWith('\n') ? line : `${line}\x04`);
          }
          // A line read at a person's question that the game took no
          // number from: said why, in words.
          if (current.unanswered !== null && !current.replaying && current === game) notANumber(current.unanswered);
          current.unanswered = null;
          const asked = boardView.game;
          const question = asked.person && (asked.question === 'move' || asked.question === 'ordinal') ? asked.question : null;
          current.asking = true;
          if (!current.replaying) feedIncoming(current);
          boardView.questionOpened();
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
              if (question !== null && linesRead === 1) current.unanswered = question;
              current.asking = false;
              if (current === game) boardView.questionClosed();
              return bytes;
            });
        },
        event: (data) => {
          if (current !== game) return;
          chartEvent(current, data);
          if (data.type === 'take') current.moved = true;
          if (current.friend && data.type === 'take' && boardView.game.mover === current.friend.seat) {
            current.movedHere = true;
          }
          noteMove(current, data);
          if (data.type === 'answer' || data.type === 'result') current.unanswered = null;
          const said = boardView.event(data);
          if (said !== null && !current.replaying) for (const text of [].concat(said)) announce(text);
          if (data.type === 'closing' && !current.replaying) closingAsked();
        },
        write: (bytes) => {
          if (!current.over) keepOutput(current, bytes);
        },
        close: () => endGame(current),
      },
    }).catch(showUnsupported);
  }

  // The chart takes the game's answers, and draws the game as it goes where
  // hints are on, else once it is over. Today's deal keeps its seed, so
  // that the game played again (a reload, Undo, another language) is the
  // same deal on any day, and counts its day once it is over.
  function chartEvent(current, data) {
    if (data.type === 'answer' && data.question !== 'closing') marginChart.answered(data.value);
    if (data.type === 'dealt' && current.record.args.includes('--hint')) marginChart.start();
    if (data.type === 'dealt' && current.record.args.includes('--seed=today')) current.record.dealt(data.seed);
    if (data.type === 'result') {
      marginChart.start();
      if (current.record.today) {
        storage.set(kDaysKey, withDay(storage.get(kDaysKey), current.record.today));
        showTodays();
      }
    }
  }

  // Playing a friend on another device, through pelsor-server (its
  // protocol: docs/protocol.md). Each device plays the same game for two
  // people and hands it only the lines the server sends, so that every
  // device shows the same transcript; a line typed here while this seat is
  // to answer goes to the server and reaches the game when the server
  // sends it back. The seat's secret is kept by game, for a reload or a
  // return days later.
  const friendView = {
    panel: byId('friend'),
    // Whose turn, the friend's presence, the connection and a take-back
    // asked: beside the board, in the first screen.
    status: byId('friend-status'),
    seat: byId('friend-seat'),
    inviteRow: byId('invite-row'),
    invite: byId('invite'),
    copy: byId('copy-invite'),
    share: byId('share-invite'),
    turn: byId('friend-turn'),
    presence: byId('friend-presence'),
    message: byId('friend-message'),
    request: byId('take-back-request'),
    agree: byId('agree-take-back'),
    refuse: byId('refuse-take-back'),
  };
  const kSeatsKey = 'pelsor.seats';
  let serverFound = false;
  let friend = null;

  // The game an invitation names (?game=ID), if any.
  function invitation() {
    const id = new URLSearchParams(window.location.search).get('game');
    return id !== null && /^[0-9a-f]{32}$/.test(id) ? id : null;
  }

  // Asks the page's own origin whether pelsor-server serves it. The
  // one-file page, whose policy lets it connect nowhere, never asks.
  function lookForServer() {
    const policy = document.querySelector('meta[http-equiv="Content-Security-Policy"]');
    const mayConnect = policy !== null && policy.content.includes("connect-src 'self'");
    if (!mayConnect || !/^https?:$/.test(window.location.protocol)) return Promise.resolve(false);
    return window
      .fetch('/api/about', { cache: 'no-store' })
      .then((response) => (response.ok ? response.json() : null))
      .then((about) => about !== null && typeof about === 'object' && about.server === 'pelsor-server')
      .catch(() => false)
      .then((found) => {
        serverFound = found;
        if (found) {
          setup.players.appendChild(friendOption);
          byId('first-visit').querySelector('button[data-players="friend"]').hidden = false;
          const saved = storage.get(kSetupKey) || {};
          if (saved.players === 'friend') setup.players.value = 'friend';
          setup.level.disabled = !computerChosen();
          showSetupNote();
        }
        return found;
      });
  }

  // The page's address for a game: ?game=ID, with any lang= kept; none
  // once the page has left the friend game.
  function addressFor(id) {
    const address = new URL(window.location.href);
    const lang = address.searchParams.get('lang');
    address.search = '';
    if (id !== null) address.searchParams.set('game', id);
    if (lang !== null) address.searchParams.set('lang', lang);
    return address.href;
  }

  function showAddress(id) {
    try {
      window.history.replaceState(window.history.state, '', addressFor(id));
    } catch (error) {
      // An address that cannot be changed: a reload then starts afresh.
    }
  }

  const seatsKept = () => storage.get(kSeatsKey) || {};
  function keepSeat(id, seat, secret) {
    const seats = seatsKept();
    seats[id] = { seat, secret };
    storage.set(kSeatsKey, seats);
  }

  // A new game on the server, this device in the first seat.
  function createFriendGame() {
    connectFriend({ id: null, first: { type: 'create', options: {} } });
  }

  // An invitation opened, or a game of ours resumed.
  function enterFriendGame(id) {
    connectFriend({ id, first: null });
  }

  function leaveFriendGame() {
    if (friend === null) return;
    const left = friend;
    friend = null;
    left.left = true;
    window.clearTimeout(left.retryTimer);
    if (left.socket !== null) left.socket.close(1000);
    showAddress(null);
    friendView.panel.hidden = true;
    friendView.status.hidden = true;
    showRematch();
  }

  function friendArguments() {
    return [`--lang=${language}`];
  }

  function connectFriend({ id, first }) {
    leaveFriendGame();
    friend = {
      id,
      seat: null,
      secret: null,
      socket: null,
      record: [],
      open: null,
      presence: null,
      request: null,
      pending: null,
      firstFrame: first,
      retryDelay: 500,
      retryTimer: null,
      left: false,
      gone: false,
      seenOther: false,
      // Which seats asked to play the next game, as the server said; and
      // whether this one did (asked again on coming back).
      rematch: { first: false, second: false },
      askedRematch: false,
    };
    controller.forgetTakenBack();
    // Until the server has answered, a game for two that nothing reaches.
    restart(friendArguments(), [], friend);
    showFriend();
    sayToFriend(says.connecting, false);
    openSocket(friend);
  }

  function openSocket(current) {
    const address = new URL('/play', window.location.href);
    address.protocol = window.location.protocol === 'https:' ? 'wss:' : 'ws:';
    const socket = new WebSocket(address.href);
    current.socket = socket;
    socket.addEventListener('open', () => {
      if (current !== friend) return;
      current.retryDelay = 500;
      const kept = current.id === null ? null : seatsKept()[current.id];
      if (current.id === null) send(current, current.firstFrame);
      else rejoin(current);
    });
    socket.addEventListener('message', (message) => {
      if (current !== friend || typeof message.data !== 'string') return;
      let frame;
      try {
        frame = JSON.parse(message.data);
      } catch (error) {
        return;
      }
      if (frame !== null && typeof frame === 'object') receiveFrame(current, frame);
    });
    socket.addEventListener('close', () => {
      if (current !== friend || current.socket !== socket) return;
      current.socket = null;
      if (current.gone) return;
      // Lost: tried again after a while that doubles, up to half a minute.
      sayToFriend(says.reconnecting);
      current.retryTimer = window.setTimeout(() => {
        if (current === friend) openSocket(current);
      }, current.retryDelay);
      current.retryDelay = Math.min(current.retryDelay * 2, 30000);
    });
  }

  // Back in the game: in one's seat with its secret, else as a newcomer.
  function rejoin(current) {
    const kept = seatsKept()[current.id];
    if (kept && typeof kept.secret === 'string' && (kept.seat === 'first' || kept.seat === 'second')) {
      send(current, { type: 'resume', game: current.id, seat: kept.seat, secret: kept.secret });
    } else {
      send(current, { type: 'join', game: current.id });
    }
  }

  // Back online, or the page shown again (a phone woken up): no need to
  // wait for the next try.
  function reconnectNow() {
    const current = friend;
    if (current === null || current.socket !== null || current.gone || document.visibilityState === 'hidden') return;
    window.clearTimeout(current.retryTimer);
    current.retryDelay = 500;
    openSocket(current);
  }
  window.addEventListener('online', reconnectNow);
  document.addEventListener('visibilitychange', reconnectNow);

  function send(current, frame) {
    if (current.socket === null || current.socket.readyState !== WebSocket.OPEN) return false;
    current.socket.send(JSON.stringify(frame));
    return true;
  }

  function receiveFrame(current, frame) {
    switch (frame.type) {
      case 'seat':
        current.id = frame.game;
        current.seat = frame.seat;
        if (typeof frame.secret === 'string') keepSeat(frame.game, frame.seat, frame.secret);
        current.firstFrame = null;
        // The second seat's friend made the game: it has come before.
        if (frame.seat === 'second') current.seenOther = true;
        showAddress(current.id);
        sayToFriend('', false);
        showFriend();
        // The result, once known, names this seat's player.
        boardView.scheduleRender();
        break;
      case 'record':
        current.record = frame.lines;
        current.open = frame.open;
        current.request = null;
        takeRecord(current);
        if (current.sayAfterRecord) announce(current.sayAfterRecord);
        current.sayAfterRecord = null;
        // Back after asking for the next game: a server that has let the
        // game go since has forgotten the request.
        if (current.askedRematch && friendGameOver({ friend: current })) send(current, { type: 'rematch' });
        showFriend();
        break;
      case 'rematch':
        takeRematch(current, frame);
        break;
      case 'next-game':
        takeNextGame(current, frame);
        break;
      case 'answer':
        takeAnswer(current, frame);
        break;
      case 'presence':
        showPresence(current, frame);
        break;
      case 'take-back':
        current.request = { by: frame.by, to: frame.to };
        if (frame.by === current.seat) sayToFriend(says.askedTakeBack);
        else if (current.seat !== 'watcher') announce(says.friendAsksTakeBack);
        showFriend();
        break;
      case 'take-back-reply':
        current.request = null;
        // Agreed, the record that follows replaces the game, and what was
        // said before it: said again then.
        sayToFriend(frame.accept ? says.takeBackAgreed : says.takeBackRefused, !frame.accept);
        current.sayAfterRecord = frame.accept ? says.takeBackAgreed : null;
        showFriend();
        break;
      case 'error':
        friendRefused(current, frame.code);
        break;
      default:
        break;
    }
  }

  // The record: played from its start, unless the game here already stands
  // where it says (a connection come back) or only lacks its last lines.
  function takeRecord(current) {
    const here = game !== null && game.friend === current ? game : null;
    const lines = current.record;
    const fed = here === null ? [] : here.fedLines;
    const ours = current.pending;
    current.pending = null;
    // More than a line or two new is played again quietly, as a reload is.
    if (here !== null && !here.over && lines.length >= fed.length && lines.length - fed.length <= 2 &&
        fed.every((line, at) => line === lines[at])) {
      let next = fed.length;
      if (ours !== null) {
        // Our line is on the screen: it must be the record's next one.
        if (lines[next] !== ours.line) {
          playRecord(current);
          return;
        }
        here.incoming.push({ line: ours.line, echoed: true });
        next += 1;
      }
      for (; next < lines.length; ++next) here.incoming.push({ line: lines[next], echoed: false });
      here.fedLines = lines.slice();
      if (here.asking) feedIncoming(here);
      showTakeBack();
      return;
    }
    playRecord(current);
  }

  // The game played again from the record's first line.
  function playRecord(current) {
    restart(friendArguments(), current.record.map((line) => `${line}\n`), current);
    game.fedLines = current.record.slice();
  }

  function takeAnswer(current, frame) {
    if (typeof frame.line !== 'string' || frame.index !== current.record.length) {
      // A line missed: the server's whole record puts it right.
      rejoin(current);
      return;
    }
    current.record.push(frame.line);
    current.open = frame.open;
    if (frame.seat !== current.seat) current.seenOther = true;
    // What the panel said (copied, a take-back answered, the next game) is
    // of the moment before: the game has moved on.
    if (friendView.message.textContent !== says.reconnecting) sayToFriend('', false);
    current.request = null;
    const ours = current.pending !== null && current.pending.index === frame.index;
    if (ours) current.pending = null;
    const here = game !== null && game.friend === current ? game : null;
    if (here !== null) {
      here.fedLines.push(frame.line);
      here.incoming.push({ line: frame.line, echoed: ours });
      if (here.asking) feedIncoming(here);
    }
    showFriend();
  }

  // Hands the game the server's next line, once it asks: echoed as if
  // typed, unless it was typed here and is on the screen already.
  function feedIncoming(current) {
    if (current.incoming.length === 0 || current.discipline.ready.length > 0 || current.replaying) return;
    const { line, echoed } = current.incoming.shift();
    current.feeding = true;
    if (echoed) {
      handOverLine(current, `${line}\n`);
      current.discipline.serve();
    } else {
      current.discipline.receive(`${line}\n`);
    }
    current.feeding = false;
  }

  const friendGameOver = (current) => current.friend.open !== null && current.friend.open.question === 'over';
  const ourTurn = (current) =>
    current.open !== null && current.open.question !== 'over' && current.open.seat === current.seat;

  // Whether what was typed may reach the line: only on this seat's turn,
  // one line at a time; at the end, the closing wait is answered here.
  function friendMayType(current, data) {
    const state = current.friend;
    if (state !== friend) return false;
    if (friendGameOver(current)) return true;
    if (state.seat === null || state.open === null) return false;
    if (state.seat === 'watcher') {
      sayToFriend(says.watchersCannotPlay, /[\r\n]/.test(data) || friendView.message.textContent !== says.watchersCannotPlay);
      return false;
    }
    if (!ourTurn(state)) {
      sayToFriend(says.notYourTurn, /[\r\n]/.test(data) || friendView.message.textContent !== says.notYourTurn);
      return false;
    }
    // Ctrl-C and Ctrl-D would end the game here alone.
    if (state.pending !== null || /[\x03\x04]/.test(data)) return false;
    return true;
  }

  function sendAnswer(current, text) {
    const state = current.friend;
    if (state.pending !== null || !ourTurn(state)) return;
    const line = text.replace(/\n$/, '');
    state.pending = { index: state.record.length, line };
    if (!send(state, { type: 'answer', index: state.pending.index, line })) {
      // Not sent: the screen goes back to the record, and nothing changed.
      state.pending = null;
      sayToFriend(says.refused);
      playRecord(state);
    }
  }

  // A refused frame changes nothing; a line of ours refused leaves the
  // screen as the record stands.
  function friendRefused(current, code) {
    if (code === 'unknown-game' || code === 'bad-secret' || code === 'seat-taken') {
      if (current.id !== null && code !== 'unknown-game') {
        // The secret kept here no longer opens the seat: watch instead.
        const seats = seatsKept();
        delete seats[current.id];
        storage.set(kSeatsKey, seats);
        send(current, { type: 'join', game: current.id });
        return;
      }
      current.gone = true;
      sayToFriend(says.unknownGame);
      return;
    }
    sayToFriend(code === 'not-your-turn' ? says.notYourTurn : says.refused);
    if (current.pending !== null) {
      current.pending = null;
      playRecord(current);
    }
  }

  function askTakeBack(current) {
    const state = current.friend;
    if (!send(state, { type: 'take-back', index: state.record.length })) sayToFriend(says.refused);
  }

  function friendCanTakeBack(current) {
    const state = current.friend;
    return state === friend && !current.over && !current.replaying && current.movedHere === true &&
      state.seat !== 'watcher' && state.request === null && !friendGameOver(current);
  }

  function replyTakeBack(accept) {
    if (friend === null || friend.request === null) return;
    send(friend, { type: 'take-back-reply', accept });
  }
  friendView.agree.addEventListener('click', () => replyTakeBack(true));
  friendView.refuse.addEventListener('click', () => replyTakeBack(false));

  // Said in the panel, and by the live region in the same task, after
  // what was queued before it: a refusal answers a key, and is heard as it
  // shows, not whenever a busy page gets round to its queue.
  function sayToFriend(text, aloud = true) {
    friendView.message.textContent = text;
    if (!aloud || text === '') return;
    announce(text);
    sayAnnouncements();
  }

  function showPresence(current, frame) {
    const before = current.presence;
    current.presence = { first: frame.first === true, second: frame.second === true };
    showFriend();
    if (current.seat !== 'first' && current.seat !== 'second') return;
    const other = current.seat === 'first' ? 'second' : 'first';
    const seenBefore = current.seenOther;
    if (current.presence[other]) current.seenOther = true;
    if (before === null || before[other] === current.presence[other]) return;
    if (!current.presence[other]) announce(says.friendAway);
    else announce(seenBefore ? says.friendBack : says.friendJoined);
  }

  // Playing again with the same friend: once the game is over, Play again
  // asks the server for the next game; when both seats have asked, the
  // server starts it on the same link with the seats swapped. Never a game
  // of this device's own, never a new link.
  const seatedHere = (current) => current.seat === 'first' || current.seat === 'second';

  function askRematch() {
    const current = game !== null && game.friend === friend ? friend : null;
    if (current === null || !seatedHere(current) || !friendGameOver(game)) return false;
    current.askedRematch = true;
    if (!send(current, { type: 'rematch' })) sayToFriend(says.refused);
    return true;
  }

  function takeRematch(current, frame) {
    const before = current.rematch;
    current.rematch = { first: frame.first === true, second: frame.second === true };
    if (seatedHere(current)) {
      const other = current.seat === 'first' ? 'second' : 'first';
      if (current.rematch[other] && !before[other] && !current.rematch[current.seat]) sayToFriend(says.friendWantsRematch);
      else if (current.rematch[current.seat] && !current.rematch[other]) sayToFriend(says.askedRematch, !before[current.seat]);
    }
    showFriend();
  }

  // The next game on the same link: this device's new seat (its secret
  // kept, now naming that seat); the new record follows.
  function takeNextGame(current, frame) {
    current.seat = frame.seat;
    const kept = seatsKept()[current.id];
    if (seatedHere(current) && kept && typeof kept.secret === 'string') keepSeat(current.id, current.seat, kept.secret);
    current.rematch = { first: false, second: false };
    current.askedRematch = false;
    current.request = null;
    current.pending = null;
    sayToFriend(seatedHere(current) ? says.nextGame(current.seat === 'first') : '');
    showFriend();
    boardView.scheduleRender();
  }

  function showRematch() {
    const current = friend;
    const offered = current !== null && seatedHere(current);
    playAgain.textContent = offered ? says.playAgainFriend : says.playAgain;
    playAgain.classList.toggle('friend-asks', offered && current.rematch[current.seat === 'first' ? 'second' : 'first'] && !current.rematch[current.seat]);
  }

  // The panel: the seat, the invitation; beside the board, whose turn, the
  // friend's presence, a take-back asked of this seat.
  function showFriend() {
    const current = friend;
    friendView.panel.hidden = current === null;
    friendView.status.hidden = current === null;
    showRematch();
    boardView.scheduleRender();
    if (current === null) return;
    const seatText = { first: says.youAreFirst, second: says.youAreSecond, watcher: says.youWatch };
    friendView.seat.textContent = seatText[current.seat] || '';
    friendView.inviteRow.hidden = current.id === null || current.seat === 'watcher';
    if (current.id !== null) friendView.invite.value = addressFor(current.id);
    // Share everywhere (copying where the system cannot share); Copy
    // beside it only where Share is the system's.
    friendView.copy.hidden = typeof navigator.share !== 'function';
    const open = current.open;
    let turn = '';
    if (open !== null && open.question !== 'over' && (current.seat === 'first' || current.seat === 'second')) {
      turn = ourTurn(current) ? says.yourTurn : says.friendsTurn;
    }
    friendView.turn.textContent = turn;
    friendView.panel.dataset.turn = open === null ? '' : open.question === 'over' ? 'over' : ourTurn(current) ? 'mine' : 'theirs';
    friendView.status.dataset.turn = friendView.panel.dataset.turn;
    let presence = '';
    if (current.presence !== null && (current.seat === 'first' || current.seat === 'second')) {
      const other = current.seat === 'first' ? 'second' : 'first';
      if (current.presence[other]) presence = says.friendHere;
      else presence = current.seenOther ? says.friendAway : says.friendNotYet;
    }
    friendView.presence.textContent = presence;
    const request = current.request;
    friendView.request.hidden = request === null || request.by === current.seat || current.seat === 'watcher';
    showTakeBack();
  }

  function copyInvitation() {
    friendView.invite.select();
    const copied = () => sayToFriend(says.copied);
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(friendView.invite.value).then(copied, () => {
        if (document.execCommand('copy')) copied();
      });
    } else if (document.execCommand('copy')) copied();
  }
  friendView.copy.addEventListener('click', copyInvitation);
  friendView.share.addEventListener('click', () => {
    if (typeof navigator.share !== 'function') {
      copyInvitation();
      return;
    }
    navigator.share({ title: says.shareTitle, url: friendView.invite.value }).catch(() => {});
  });

  // New game and Play again: the game as the page is set up; a friend
  // game under way is left. Whether the game started is one of this page's
  // own (not a friend's).
  function startAsSetUp() {
    if (serverFound && setup.players.value === 'friend') {
      createFriendGame();
      return false;
    }
    leaveFriendGame();
    restart(gameArguments(), []);
    return true;
  }

  // Taking back (see GameController): a person's move, against the
  // computer with its reply.
  const undoButton = byId('undo');
  const redoButton = byId('redo');
  // A person's move and the computer's reply, and a few more to be sure.
  const kMovesTakenBackAtMost = 4;
  function noteMove(current, data) {
    if (data.type === 'turn') current.record.turnBegan();
    else if (data.type === 'take') current.record.moveTaken(boardView.game.person);
    showTakeBackSoon();
  }

  function canTakeBack() {
    if (game !== null && game.friend) return friendCanTakeBack(game);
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
    if (!canTakeBack()) return;
    if (game.friend) {
      askTakeBack(game);
      return;
    }
    const { args, lines } = controller.undo(game);
    // The last few moves, of which those the game played again lacks are
    // the ones taken back: said once it stands where it went back to.
    const listed = boardView.positions.length;
    const from = Math.max(0, listed - kMovesTakenBackAtMost);
    const takes = [];
    for (let at = from; at < listed; ++at) takes.push(boardView.positions.get(at).lastTake);
    restart(args, lines);
    game.takenBack = { from, takes };
    focusBoard();
  });
  redoButton.addEventListener('click', () => {
    const replay = game === null ? null : controller.redo(game);
    if (replay === null) return;
    restart(replay.args, replay.lines);
    game.arrivalSaid = says.playedAgain;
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

  // Today's deal: the game's own seed of the day (--seed=today), against
  // the computer at the level chosen (you first, unless you chose to play
  // second); the days played and the streak; at its end, once the chart
  // has it whole, a text to share that names no number of the board.
  const todays = {
    button: byId('todays-deal'),
    streak: byId('todays-streak'),
    share: byId('todays-share'),
    text: byId('share-text'),
    shareButton: byId('share-result'),
    copy: byId('copy-result'),
  };
  function showTodays() {
    const saved = storage.get(kDaysKey);
    const days = Array.isArray(saved) ? saved : [];
    todays.streak.textContent = days.length > 0 ? says.todaysStreak(days.length, streakOf(days, utcDate(new Date()))) : '';
    const shared = game !== null && Boolean(game.record.today) && marginChart.finished && boardView.game.result !== null;
    todays.share.hidden = !shared;
    todays.shareButton.hidden = typeof navigator.share !== 'function';
    if (!shared) return;
    const level = (game.record.args.find((arg) => arg.startsWith('--level=')) || '').slice('--level='.length);
    todays.text.textContent = says.shareText({
      date: game.record.today,
      level: setup.level.querySelector(`option[value="${level}"]`).textContent,
      result: shareResult(),
      givenUp: marginChart.givenUpByPlayer(),
    });
  }
  // Today's deal is played against the computer: the result in the
  // player's own words, for others to read.
  function shareResult() {
    const { outcome, difference } = boardView.game.result;
    if (outcome === 'draw') return says.shareResult('draw', difference);
    return says.shareResult(outcome === boardView.playersHere().you ? 'you' : 'computer', difference);
  }
  marginChart.onFinished = showTodays;
  todays.button.addEventListener('click', () => {
    if (!givesUpGame()) return;
    controller.forgetTakenBack();
    leaveFriendGame();
    const seat = computerChosen() ? setup.players.value : 'second';
    const args = [`--computer=${seat}`, `--level=${setup.level.value}`, '--seed=today'];
    if (setup.hint.checked) args.push('--hint');
    restart(args.concat(`--lang=${language}`), []);
    game.record.today = utcDate(new Date());
    focusTyping();
  });
  todays.shareButton.addEventListener('click', () => {
    navigator.share({ text: todays.text.textContent }).catch(() => {});
  });
  todays.copy.addEventListener('click', () => {
    const text = todays.text.textContent;
    const range = document.createRange();
    range.selectNodeContents(todays.text);
    window.getSelection().removeAllRanges();
    window.getSelection().addRange(range);
    const copied = () => announce(says.copied);
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).then(copied, () => {
        if (document.execCommand('copy')) copied();
      });
    } else if (document.execCommand('copy')) copied();
  });
  showTodays();
  // Play again answers the closing question, as typing would, and the next
  // game starts as the page is set up, dealt; once the game has closed, at
  // once.
  playAgain.addEventListener('click', () => {
    // Between friends, the next game is both players': asked of the server.
    if (askRematch()) return;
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
    if (startAsSetUp()) boardView.dealAtOnce();
    if (focusOnBoard) focusBoard();
    else focusTyping();
  }
  // Another language: the page in it, and the game so far played again in
  // it, as a reload plays it, so that nothing is lost.
  for (const button of languageButtons) {
    button.addEventListener('click', () => {
      if (button.dataset.language === language) return;
      language = button.dataset.language;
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
        showFriend();
        playRecord(game.friend);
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
    const saved = controller.takeOtherTabGame();
    leaveFriendGame();
    restart(saved.args, saved.lines);
    game.record.today = typeof saved.today === 'string' ? saved.today : null;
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
      startGame(saved.args, saved.lines);
      game.record.today = typeof saved.today === 'string' ? saved.today : null;
      transcript.resumed = true;
    } else {
      controller.forgetSaved();
      startGame(gameArguments(), []);
    }
  }
  const invitedTo = invitation();
  if (invitedTo === null) startHere();
  lookForServer().then((found) => {
    if (found && invitedTo !== null) enterFriendGame(invitedTo);
    else if (invitedTo !== null) startHere();
  });
  // The terminal comes once the game asks its first question, or in a
  // moment if the game never does.
  window.setTimeout(() => transcript.attachSoon(), kTerminalLatestMs);
}
