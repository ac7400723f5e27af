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

'use strict';

(function () {
  const byId = (id) => document.getElementById(id);
  const status = byId('status');
  const newGame = byId('new-game');
  const playAgain = byId('play-again');
  const terminalElement = byId('terminal');
  const loading = byId('loading');
  const keypad = byId('keypad');
  const keypadToggle = byId('keypad-toggle');
  const announcer = byId('announce');
  const setup = { players: byId('players'), level: byId('level'), hint: byId('hint') };
  const languageButtons = [...document.querySelectorAll('#language button[data-language]')];

  // Storage may be refused (a private window, a full quota): the page then
  // plays on and forgets.
  const storage = {
    get(key) {
      try {
        return JSON.parse(window.localStorage.getItem(key) || 'null');
      } catch (error) {
        return null;
      }
    },
    set(key, value) {
      try {
        window.localStorage.setItem(key, JSON.stringify(value));
        return true;
      } catch (error) {
        return false;
      }
    },
    remove(key) {
      try {
        window.localStorage.removeItem(key);
      } catch (error) {
        // Nothing kept to remove.
      }
    },
  };
  const kSetupKey = 'pelsor.setup';
  const kGameKey = 'pelsor.game';
  // This tab's own name for the game it keeps (see otherTabSaved).
  const tabId = Array.from(window.crypto.getRandomValues(new Uint32Array(2)), (word) => word.toString(36)).join('-');
  // The game another tab saved over this one's, while this one has not moved since.
  let gameOfOtherTab = null;
  // A kept game as a reload can play it again.
  const keptGameReadable = (saved) =>
    saved !== null && typeof saved === 'object' && Array.isArray(saved.args) && Array.isArray(saved.lines) &&
    saved.lines.length > 0 && saved.args.every((arg) => typeof arg === 'string') &&
    saved.lines.every((line) => typeof line === 'string');
  const kKeypadKey = 'pelsor.keypad';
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
    return window.createPelsor({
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
  const darkScheme = window.matchMedia('(prefers-color-scheme: dark)');
  const coarsePointer = window.matchMedia('(pointer: coarse)');
  // Text and background at 7:1 or more in both.
  const themes = {
    light: { background: '#fdfcf8', foreground: '#1b1d1e', cursor: '#1b1d1e', cursorAccent: '#fdfcf8' },
    dark: { background: '#1b1d1e', foreground: '#e8e6e3', cursor: '#e8e6e3', cursorAccent: '#1b1d1e' },
  };
  // The computer's answers come after this pause, so that a person can
  // follow them; at once for those who ask for reduced motion.
  const kComputerPauseMs = 600;
  // Every line of the English game fits 40 columns (the game breaks its
  // hints and review lines to fit); the Japanese game's own lines do too,
  // but its hints and review lines are not broken and may wrap.
  const kColumns = 40;
  const kLargestFont = 20;
  const kSmallestFont = 8;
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

  // The terminal (xterm.js) comes after the game has started: the board
  // plays without it, and what the game wrote meanwhile is written to it
  // when it comes (attachTerminal).
  let terminal = null;
  let textarea = null;
  function labelTerminal() {
    if (terminal === null) return;
    Terminal.strings.promptLabel = says.gameInput;
    Terminal.strings.tooMuchOutput = says.tooMuchOutput;
    terminalElement.setAttribute('aria-label', says.gameScreen);
    textarea.setAttribute('aria-label', says.gameInput);
  }

  darkScheme.addEventListener('change', () => {
    if (terminal !== null) terminal.options.theme = darkScheme.matches ? themes.dark : themes.light;
  });
  reducedMotion.addEventListener('change', () => {
    if (terminal !== null) terminal.options.cursorBlink = !reducedMotion.matches;
  });

  const tracker = new ColumnTracker(() => kColumns);
  // Once what a person typed is in the terminal's buffer, the page keeps the
  // line being typed in sight, in the next frame. The game's own output
  // never moves the page: the terminal scrolls within its box. (xterm.js
  // stops rendering while the terminal is out of sight, so its render events
  // cannot be waited for.)
  let followScheduled = false;
  function followCursor() {
    if (followScheduled) return;
    followScheduled = true;
    window.requestAnimationFrame(() => {
      followScheduled = false;
      // A game just closed shows its end (with New game), not its last row.
      if (game === null || game.over) showTheEnd();
      else if (transcriptOpen()) keepInView();
    });
  }
  // What the game wrote goes to the terminal a batch at a time (see
  // TerminalFeed), in pieces: xterm.js parses each write whole, and stops
  // for the page between writes once it has worked for a while, so long
  // text goes in pieces small enough that it can stop in time.
  const feed = new TerminalFeed();
  let feedFollows = false;
  let terminalParsing = false;
  const kWritePiece = 512;
  const show = (text, typedHere = false) => {
    tracker.advance(text);
    writeToTerminal(text, typedHere);
  };
  function writeToTerminal(text, typedHere = false) {
    feed.add(text);
    feedFollows = feedFollows || typedHere;
    feedTerminal();
  }
  function resetTerminal() {
    feed.reset();
    feedTerminal();
  }
  function feedTerminal() {
    if (terminal === null || terminalParsing || feed.empty) return;
    const text = feed.take(terminal.rows + terminal.options.scrollback);
    const follows = feedFollows;
    feedFollows = false;
    terminalParsing = true;
    const parsed = () => {
      terminalParsing = false;
      if (follows) followCursor();
      feedTerminal();
    };
    for (let at = 0; at < text.length; at += kWritePiece) {
      terminal.write(text.slice(at, at + kWritePiece), at + kWritePiece >= text.length ? parsed : undefined);
    }
    if (text === '') parsed();
  }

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
      restart(gameArguments(), game.lines);
    } else if (undecided && event && event.target === setup.hint) {
      // Hints change no answer: the game so far, played again with or
      // without them, is the same game.
      const args = game.args.filter((arg) => arg !== '--hint');
      if (setup.hint.checked) args.splice(args.length - 1, 0, '--hint');
      restart(args, game.lines);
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
    const playing = game !== null && !game.over && !game.today;
    const waiting = playing && (game.friend ? game.friend.setupChanged === true : asPlayed(game.args) !== asPlayed(gameArguments()));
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
    if (current.args.includes('--computer=first')) return { you: 'second', other: 'computer' };
    if (current.args.includes('--computer=second')) return { you: 'first', other: 'computer' };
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

  // The terminal's size: 40 columns in the widest font that fits the page,
  // as many rows as the visual viewport holds beside what must stay in
  // sight under it.
  function cellSize() {
    const dimensions = terminal._core && terminal._core._renderService && terminal._core._renderService.dimensions;
    if (dimensions && dimensions.css && dimensions.css.cell.width > 0) return dimensions.css.cell;
    const screen = terminalElement.querySelector('.xterm-screen');
    return { width: screen.clientWidth / terminal.cols, height: screen.clientHeight / terminal.rows };
  }

  function viewport() {
    const visual = window.visualViewport;
    return visual ? { top: visual.offsetTop, height: visual.height } : { top: 0, height: window.innerHeight };
  }

  function fit() {
    if (terminal === null) return;
    const style = getComputedStyle(terminalElement);
    const across =
      parseFloat(style.paddingLeft) + parseFloat(style.paddingRight) +
      parseFloat(style.borderLeftWidth) + parseFloat(style.borderRightWidth);
    const down =
      parseFloat(style.paddingTop) + parseFloat(style.paddingBottom) +
      parseFloat(style.borderTopWidth) + parseFloat(style.borderBottomWidth);
    const room = terminalElement.parentElement.clientWidth - across;
    let size = kLargestFont;
    if (terminal.options.fontSize !== size) terminal.options.fontSize = size;
    let cell = cellSize();
    if (cell.width * kColumns > room) {
      size = Math.max(kSmallestFont, Math.floor((4 * size * room) / (cell.width * kColumns)) / 4);
      terminal.options.fontSize = size;
      cell = cellSize();
      while (cell.width * kColumns > room && size > kSmallestFont) {
        size -= 0.25;
        terminal.options.fontSize = size;
        cell = cellSize();
      }
    }
    // As many rows as the first screen holds below the terminal's top (beside
    // the board, or under it on a phone held upright), six at least.
    const under = keypad.classList.contains('shown') ? keypad.offsetHeight + 8 : 0;
    const top = terminalElement.getBoundingClientRect().top + window.scrollY;
    const height = viewport().height - Math.min(top, viewport().height / 2) - down - under - 8;
    const rows = Math.max(6, Math.min(30, Math.floor(height / cell.height)));
    if (rows !== terminal.rows || terminal.cols !== kColumns) terminal.resize(kColumns, rows);
  }

  // Scrolls the page so that the cursor's row, and the keypad under it if
  // shown, are inside the visual viewport.
  function keepInView() {
    if (terminal === null) return;
    const row = terminalElement.querySelectorAll('.xterm-rows > div')[terminal.buffer.active.cursorY];
    if (!row) return;
    const { top, height } = viewport();
    const cursor = row.getBoundingClientRect();
    let bottom = cursor.bottom + 4;
    if (keypad.classList.contains('shown')) bottom = Math.max(bottom, keypad.getBoundingClientRect().bottom + 4);
    bottom = Math.min(bottom, cursor.top + height);
    let by = 0;
    if (bottom > top + height) by = bottom - (top + height);
    else if (cursor.top < top) by = cursor.top - top;
    // Once the game is decided, the result card stays in view, whatever is
    // typed: the cursor comes as near as that allows.
    if (boardView.game.result !== null) {
      const card = byId('result-card').getBoundingClientRect();
      by = Math.max(Math.min(by, card.top - top), card.bottom - (top + height));
    }
    if (by !== 0) window.scrollBy(0, by);
  }

  // The transcript: beside the board where there is room across, a tap away
  // on a phone. Collapsed, it is out of sight (see page.css), still
  // rendered and still taking the game's text, but inert: out of the order
  // of Tab and of what a screen reader reads, its keypad untouchable. Keys
  // typed meanwhile reach the game from the board (typedAtPage).
  const transcriptPanel = byId('transcript');
  const transcriptToggle = byId('transcript-toggle');
  const transcriptOpen = () => !transcriptPanel.classList.contains('collapsed');
  function showTranscript(open) {
    if (!open && transcriptPanel.contains(document.activeElement)) focusBoard();
    transcriptPanel.classList.toggle('collapsed', !open);
    transcriptPanel.inert = !open;
    byId('play').classList.toggle('transcript-open', open);
    transcriptToggle.setAttribute('aria-expanded', String(open));
    if (textarea !== null) textarea.tabIndex = open ? 0 : -1;
    fit();
  }
  // Open from the start only where it fits beside a large board: a wide
  // screen held sideways, taller than a phone. Upright, a tablet gives its
  // width to the board; a phone held sideways, its height.
  showTranscript(window.matchMedia('(min-width: 48rem) and (orientation: landscape) and (min-height: 33rem)').matches);
  transcriptToggle.addEventListener('click', () => {
    showTranscript(!transcriptOpen());
    if (transcriptOpen()) transcriptPanel.scrollIntoView({ block: 'nearest' });
  });
  // After New game or another language the keys go to the transcript
  // where it is open on a screen with a keyboard; else (the transcript out
  // of sight, or a touch screen, where an on-screen keyboard would come up)
  // the board keeps them.
  function focusTyping() {
    if (terminal === null) focusWhenAttached = true;
    else if (transcriptOpen() && !coarsePointer.matches) terminal.focus();
    else focusBoard();
  }
  // The board takes the focus: its cell focused last, else the mover's
  // first one, else the board itself until there is one (see BoardView).
  function focusBoard() {
    const cells = byId('cells');
    const cell = cells.querySelector('button[tabindex="0"]') || cells.querySelector('button');
    (cell || cells).focus({ preventScroll: true });
  }

  window.addEventListener('resize', fit);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', fit);

  // The keypad: shown where the primary pointer is coarse, or as chosen.
  function showKeypad(shown) {
    keypad.classList.toggle('shown', shown);
    keypadToggle.setAttribute('aria-pressed', String(shown));
    fit();
  }
  const keypadChoice = storage.get(kKeypadKey);
  showKeypad(keypadChoice === null ? coarsePointer.matches : keypadChoice === true);
  keypadToggle.addEventListener('click', () => {
    const shown = !keypad.classList.contains('shown');
    storage.set(kKeypadKey, shown);
    showKeypad(shown);
  });
  const keypadKeys = { backspace: '\x7f', enter: '\r' };
  // A mouse leaves the keyboard's focus in the terminal; a finger moves it to
  // the button, so that the on-screen keyboard goes away.
  keypad.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'mouse') event.preventDefault();
  });
  keypad.addEventListener('click', (event) => {
    const button = event.target.closest('button[data-key]');
    if (!button) return;
    // ⏎ on an empty line would only leave an empty line (a double tap).
    if (button.dataset.key === 'enter' && game !== null && game.discipline.typed === '') return;
    typed(keypadKeys[button.dataset.key] || button.dataset.key);
  });

  // The page's own live region: says each event once, in words, in order.
  // Each announcement is a line of its own added to the region, which
  // screen readers queue (a text replaced would cut off the one before).
  // Announcements wait for the end of the task that brought them, and of
  // many at once (a paste of thousands of answers) the last ones are said.
  const kMostAnnouncements = 40;
  const announcements = [];
  let announceScheduled = false;
  function announce(text) {
    announcements.push(text);
    if (announcements.length > kMostAnnouncements) announcements.shift();
    if (announceScheduled) return;
    announceScheduled = true;
    window.setTimeout(sayAnnouncements, 0);
  }
  function sayAnnouncements() {
    announceScheduled = false;
    for (const said of announcements.splice(0)) {
      const line = document.createElement('p');
      line.textContent = said;
      announcer.appendChild(line);
    }
    while (announcer.childElementCount > kMostAnnouncements) announcer.firstElementChild.remove();
  }
  // A game given up says nothing more, and what it had said goes.
  function silence() {
    announcements.length = 0;
    announcer.replaceChildren();
  }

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

  // A paste is taken here, before xterm.js, which would hand it over whole
  // in one task; line ends of any system are line ends.
  terminalElement.addEventListener(
    'paste',
    (event) => {
      const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
      event.preventDefault();
      event.stopPropagation();
      typed(text.replace(/\r\n?/g, '\n'));
    },
    true,
  );
  // An input method's text is taken here, once, from its commit, and
  // xterm.js never sees the composition: it would read the committed text
  // out of its textarea at the next key, and when Enter came right after
  // the commit (as Safari orders the events) it read nothing.
  let composing = false;
  for (const type of ['compositionstart', 'compositionupdate', 'compositionend']) {
    terminalElement.addEventListener(
      type,
      (event) => {
        if (event.target !== textarea) return;
        event.stopImmediatePropagation();
        composing = type !== 'compositionend';
        if (type === 'compositionend') {
          textarea.value = '';
          typed(event.data || '');
        }
      },
      true,
    );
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
    if (isTextField(event.target) || transcriptPanel.contains(event.target)) return;
    const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
    event.preventDefault();
    typed(text.replace(/\r\n?/g, '\n'));
  });

  // The terminal, once the game has started and the board plays: built,
  // fitted, given the keys, and shown what the game has written so far. It
  // waits for the board to be drawn with the game's first question (in the
  // next frame), and for the page to be read to its end, where its script
  // is kept as text (see pelsor.html) and run only then.
  let focusWhenAttached = false;
  let gameResumed = false;
  let keyPressed = false;
  let attachScheduled = false;
  function attachTerminalSoon() {
    if (terminal !== null || attachScheduled) return;
    attachScheduled = true;
    window.requestAnimationFrame(() => {
      if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', attachTerminal, { once: true });
      else window.setTimeout(attachTerminal, 0);
    });
  }
  // The terminal's script, kept as text in the page until it is needed.
  function runTerminalScript() {
    if (typeof Terminal !== 'undefined') return;
    const script = document.createElement('script');
    script.textContent = byId('xterm-source').textContent;
    document.body.appendChild(script);
  }
  // Building the terminal takes a while on a slow phone: it waits, a frame
  // at a time for a few frames at most, while the game has an answer to play
  // (a deal tapped at once) or the board has yet to show what it played.
  const kMostFramesBeforeTerminal = 30;
  let framesBeforeTerminal = 0;
  function boardBusy() {
    const answerWaiting = game !== null && !game.over && (game.discipline.ready.length > 0 || typing.length > 0);
    return boardView.renderScheduled || answerWaiting;
  }
  function attachTerminal() {
    if (terminal !== null) return;
    if (boardBusy() && framesBeforeTerminal < kMostFramesBeforeTerminal) {
      framesBeforeTerminal += 1;
      window.requestAnimationFrame(() => window.setTimeout(attachTerminal, 0));
      return;
    }
    runTerminalScript();
    Terminal.strings.promptLabel = says.gameInput;
    Terminal.strings.tooMuchOutput = says.tooMuchOutput;
    terminal = new Terminal({
      cols: kColumns,
      rows: 24,
      convertEol: true,
      cursorBlink: !reducedMotion.matches,
      screenReaderMode: true,
      fontSize: kLargestFont,
      // Japanese monospaced faces first, whose half-width Latin is exactly
      // half their full-width characters, so that both sit in their cells
      // without gaps: Windows, macOS, Linux and Android; then Latin ones.
      fontFamily:
        '"BIZ UDGothic", "MS Gothic", Osaka-Mono, "Noto Sans Mono CJK JP", "Source Han Code JP", ' +
        '"IPAGothic", "VL Gothic", "Droid Sans Mono", Menlo, Consolas, "DejaVu Sans Mono", monospace',
      theme: darkScheme.matches ? themes.dark : themes.light,
    });
    terminal.open(terminalElement);
    // The cursor shows where the next answer goes whether or not the
    // terminal has the keys (they may come from the board); xterm.js draws
    // it only once the terminal has been focused or typed into.
    if (typeof terminal._core?._showCursor === 'function') terminal._core._showCursor();
    terminalElement.setAttribute('role', 'region');
    textarea = terminal.textarea;
    // The terminal's rows stay readable to a screen reader, but its own live
    // region, which says everything written and then gets stuck at "too much
    // output", stays quiet: the page's live region says what happens.
    const xtermLiveRegion = terminalElement.querySelector('.live-region');
    if (xtermLiveRegion) {
      xtermLiveRegion.setAttribute('aria-live', 'off');
      xtermLiveRegion.setAttribute('aria-hidden', 'true');
    }
    labelTerminal();

    // Tab and Shift+Tab leave the terminal, as anywhere on a page; key code
    // 229 (Android's keyboards, an input method's plain characters) is taken
    // from the input event that follows, never raced for.
    terminal.attachCustomKeyEventHandler((event) => {
      if (event.key === 'Tab' && !event.ctrlKey && !event.altKey && !event.metaKey) return false;
      if (event.type === 'keydown' && event.keyCode === 229) return false;
      return true;
    });
    terminal.onData(typed);
    // xterm.js takes a key's character at its keypress, and lets the input
    // event that follows through for screen readers: that one is not typed
    // again.
    textarea.addEventListener('keydown', () => {
      keyPressed = false;
    });
    textarea.addEventListener('keypress', () => {
      keyPressed = true;
    });
    textarea.addEventListener('input', (event) => {
      if (keyPressed) {
        keyPressed = false;
        textarea.value = '';
        return;
      }
      if (composing || event.isComposing) return;
      if (event.inputType === 'insertText' && event.data) typed(event.data);
      else if (event.inputType === 'deleteContentBackward') typed('\x7f');
      else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') typed('\r');
      else return;
      textarea.value = '';
    });
    textarea.tabIndex = transcriptOpen() ? 0 : -1;
    fit();
    feedTerminal();
    // The keys go to the terminal, as they did from the start before it
    // came, unless something else has taken them meanwhile.
    const nothingFocused = document.activeElement === document.body || document.activeElement === null;
    // A game come back after a reload is the board's; a page opened afresh
    // with the transcript in sight, the terminal's.
    if (focusWhenAttached || (nothingFocused && gameResumed)) focusTyping();
    else if (nothingFocused && transcriptOpen()) terminal.focus();
    else if (nothingFocused) focusBoard();
    focusWhenAttached = false;
  }

  // The lines handed to the game so far, kept for a reload; written at most
  // every half second, and when the page goes away. A game of more lines
  // than anyone types (a paste of thousands) is not kept: writing it would
  // stall the page.
  const kMostKeptLines = 5000;
  function saveGame(current) {
    const saved = storage.set(kGameKey, { args: current.args, lines: current.lines, today: current.today, tab: tabId });
    if (saved) otherTabSaved(null);
    return saved;
  }

  // A game replayed (a reload, Undo, another language) is kept once it is
  // where it was, not line by line on its way there.
  function keepLines(current) {
    if (current.keepTimer !== null || current.unkept || current.replaying) return;
    if (current.lines.length > kMostKeptLines) {
      current.unkept = true;
      storage.remove(kGameKey);
      return;
    }
    current.keepTimer = window.setTimeout(() => {
      current.keepTimer = null;
      if (!current.over && !saveGame(current)) {
        current.unkept = true;
        storage.remove(kGameKey);
      }
    }, 500);
  }

  function endGame(ended) {
    if (ended.over) return;
    showOutput(ended);
    ended.over = true;
    ended.asking = false;
    if (ended.keepTimer !== null) window.clearTimeout(ended.keepTimer);
    storage.remove(kGameKey);
    showSetupNote();
    showTakeBack();
    show(ended.decoder.decode());
    loading.hidden = true;
    status.textContent = says.gameOver;
    boardView.questionClosed();
    showTheEnd();
    if (ended.playAgain && ended === game) playNextGame({ focusOnBoard: true });
  }

  // At the end the result card and New game with Play again, all on the
  // board, are in view: the page moves there only if they are not.
  function showTheEnd() {
    const { height } = viewport();
    const top = byId('result-card').getBoundingClientRect().top;
    const bottom = byId('controls').getBoundingClientRect().bottom;
    if (top < 0) window.scrollBy(0, top);
    else if (bottom > height) window.scrollBy(0, Math.min(top, bottom - height));
  }

  // The closing question: the result card comes into view, and takes the
  // focus unless a person is typing at the transcript, whose answer to the
  // closing question then goes on as typed.
  function closingAsked() {
    boardView.render();
    showTheEnd();
    if (document.activeElement !== textarea) playAgain.focus({ preventScroll: true });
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
    show(text);
  }

  // A line the game took no number from, at a person's question: why.
  function notANumber(question) {
    const { mover, marker, ordinalNumber } = boardView.game;
    if (!marker) return;
    const first = mover === 'first';
    if (question === 'ordinal') boardView.tell(says.notANumberOrdinal(ordinalNumber, first));
    else boardView.tell(says.notANumber(first, first ? marker[0] + 1 : marker[1] + 1));
  }

  // Another game in place of the one under way, which shows nothing more.
  function restart(args, lines, friendGame = null) {
    // Today's deal played again is still the day's.
    const today = game !== null && args.some((arg) => arg.startsWith('--seed=')) ? game.today : null;
    if (game !== null) game.over = true;
    silence();
    if (lines.length === 0 && friendGame === null) storage.remove(kGameKey);
    startGame(args, lines, friendGame);
    game.today = today;
  }

  function startGame(args, replay, friendGame = null) {
    resetTerminal();
    tracker.column = 0;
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
      // For taking moves back: where each line handed over ends, in bytes;
      // the lines the game has read whole; where each move of a person's
      // began (the lines before its turn), null where that is not known.
      lineEnds: [0],
      bytesRead: 0,
      linesRead: 0,
      manyLinesRead: false,
      // The size of the next slice a read hands over, and the last one's.
      readSlice: kSmallestReadSlice * 16,
      sliceGiven: 0,
      sliceGivenAt: null,
      turnStart: undefined,
      personMoves: [],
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
    if (friendGame !== null) current.unkept = true;
    current.discipline = new LineDiscipline({
      echo: (text) => {
        if (current !== game) return;
        showOutput(current);
        show(text, !current.replaying && current.follow !== false);
      },
      column: () => tracker.column,
      interrupt: () => endGame(current),
    });
    const handOver = current.discipline.handOver.bind(current.discipline);
    current.discipline.handOver = (text) => {
      // In a friend game a line typed here goes to the server, and reaches
      // the game only when the server sends it back.
      if (current.friend && !current.feeding && !current.replaying && !friendGameOver(current)) {
        sendAnswer(current, text);
        return;
      }
      current.lines.push(text);
      current.lineEnds.push(current.lineEnds[current.lineEnds.length - 1] + utf8Length(text));
      // Something new played: what was taken back is gone for good.
      if (!current.replaying) redoLines = [];
      keepLines(current);
      handOver(text);
      showTakeBackSoon();
    };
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
          attachTerminalSoon();
          // The game is replayed until it asks beyond the lines kept: then
          // it is where it was, and says so once, in the page's language.
          if (current.replaying && current.replay.length === 0 && current.discipline.ready.length === 0) {
            current.replaying = false;
            // Not over a game another tab saved since: only a move does that.
            if (gameOfOtherTab === null) keepLines(current);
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
              const before = current.linesRead;
              current.bytesRead += bytes.length;
              while (current.linesRead + 1 < current.lineEnds.length && current.lineEnds[current.linesRead + 1] <= current.bytesRead) {
                current.linesRead += 1;
              }
              current.manyLinesRead = current.linesRead - before > 1;
              if (question !== null && current.linesRead - before === 1) current.unanswered = question;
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
    if (data.type === 'dealt' && current.args.includes('--hint')) marginChart.start();
    if (data.type === 'dealt' && current.args.includes('--seed=today')) {
      current.args = current.args.map((arg) => (arg === '--seed=today' ? `--seed=${data.seed}` : arg));
    }
    if (data.type === 'result') {
      marginChart.start();
      if (current.today) {
        storage.set(kDaysKey, withDay(storage.get(kDaysKey), current.today));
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
    redoLines = [];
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
      current.discipline.handOver(`${line}\n`);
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

  // Taking back. A person's move begins at the turn's first question (a
  // refusal asks again within the same turn); taken back, the game is
  // played again from its answers before that turn, so that its transcript
  // is exactly that of the game without the later answers. Against the
  // computer, its reply goes with the move.
  const undoButton = byId('undo');
  const redoButton = byId('redo');
  let redoLines = [];
  // A person's move and the computer's reply, and a few more to be sure.
  const kMovesTakenBackAtMost = 4;
  function noteMove(current, data) {
    if (data.type === 'turn' && current.turnStart === undefined) {
      current.turnStart = current.manyLinesRead ? null : current.linesRead;
    } else if (data.type === 'take') {
      if (boardView.game.person) current.personMoves.push(current.turnStart);
      current.turnStart = undefined;
    }
    showTakeBackSoon();
  }

  function canTakeBack() {
    if (game !== null && game.friend) return friendCanTakeBack(game);
    if (game === null || game.over || game.replaying || game.personMoves.length === 0) return false;
    return game.personMoves[game.personMoves.length - 1] !== null;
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
    redoButton.disabled = game === null || game.over || game.replaying || redoLines.length === 0;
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
    const start = game.personMoves[game.personMoves.length - 1];
    const lines = game.lines.slice(0, game.linesRead);
    redoLines = [lines, ...redoLines];
    // The last few moves, of which those the game played again lacks are
    // the ones taken back: said once it stands where it went back to.
    const listed = boardView.positions.length;
    const from = Math.max(0, listed - kMovesTakenBackAtMost);
    const takes = [];
    for (let at = from; at < listed; ++at) takes.push(boardView.positions.get(at).lastTake);
    restart(game.args, lines.slice(0, start));
    game.takenBack = { from, takes };
    focusBoard();
  });
  redoButton.addEventListener('click', () => {
    if (game === null || game.over || game.replaying || redoLines.length === 0) return;
    const [lines, ...rest] = redoLines;
    redoLines = rest;
    restart(game.args, lines);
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
    const shared = game !== null && Boolean(game.today) && marginChart.finished && boardView.game.result !== null;
    todays.share.hidden = !shared;
    todays.shareButton.hidden = typeof navigator.share !== 'function';
    if (!shared) return;
    const level = (game.args.find((arg) => arg.startsWith('--level=')) || '').slice('--level='.length);
    todays.text.textContent = says.shareText({
      date: game.today,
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
    redoLines = [];
    leaveFriendGame();
    const seat = computerChosen() ? setup.players.value : 'second';
    const args = [`--computer=${seat}`, `--level=${setup.level.value}`, '--seed=today'];
    if (setup.hint.checked) args.push('--hint');
    restart(args.concat(`--lang=${language}`), []);
    game.today = utcDate(new Date());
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
    redoLines = [];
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
      labelTerminal();
      showSetupNote();
      otherTabSaved(gameOfOtherTab);
      if (game === null) return;
      if (game.friend) {
        showFriend();
        playRecord(game.friend);
        focusTyping();
        return;
      }
      const { lines } = game;
      const args = game.args.filter((arg) => !arg.startsWith('--lang=')).concat(`--lang=${language}`);
      restart(lines.length === 0 ? gameArguments() : args, lines);
      focusTyping();
    });
  }
  window.addEventListener('pagehide', () => {
    if (game !== null && !game.over && !game.unkept && gameOfOtherTab === null) saveGame(game);
  });

  // Every tab of the page keeps its game under one name. A tab whose game
  // another tab has saved over says so and offers that game; it writes its
  // own back only when a move is made here, which tells the other tab in
  // turn. A tab whose saved game is removed elsewhere (a game ended or
  // begun there) keeps its own again, so that a reload finds it.
  function otherTabSaved(saved) {
    gameOfOtherTab = saved;
    byId('other-tab').hidden = saved === null;
    if (saved !== null) byId('other-tab-text').textContent = says.otherTabSaved;
  }
  const sameLines = (one, other) => one.length === other.length && one.every((line, at) => line === other[at]);
  window.addEventListener('storage', (event) => {
    if (event.key !== kGameKey || game === null) return;
    const saved = storage.get(kGameKey);
    if (saved === null) {
      if (!game.over && !game.unkept && !game.replaying && game.lines.length > 0) saveGame(game);
      return;
    }
    if (!keptGameReadable(saved) || saved.tab === tabId) return;
    if (sameLines(saved.args, game.args) && sameLines(saved.lines, game.lines)) return;
    otherTabSaved(saved);
  });
  byId('open-other-tab').addEventListener('click', () => {
    const saved = gameOfOtherTab;
    if (saved === null || !givesUpGame()) return;
    otherTabSaved(null);
    redoLines = [];
    leaveFriendGame();
    restart(saved.args, saved.lines);
    game.today = typeof saved.today === 'string' ? saved.today : null;
    focusTyping();
  });

  fit();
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
    const saved = storage.get(kGameKey);
    const seed = linkedSeed();
    if (seed !== null) forgetLinkedSeed();
    const savedSeed = saved && Array.isArray(saved.lines) && typeof saved.lines[0] === 'string' ? saved.lines[0].trim() : null;
    if (seed !== null && savedSeed !== seed) {
      storage.remove(kGameKey);
      startGame(gameArguments(), []);
      boardView.dealSeed = Number(seed);
      boardView.answerSeed(seed);
      return;
    }
    if (keptGameReadable(saved)) {
      startGame(saved.args, saved.lines);
      game.today = typeof saved.today === 'string' ? saved.today : null;
      gameResumed = true;
    } else {
      storage.remove(kGameKey);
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
  window.setTimeout(attachTerminalSoon, kTerminalLatestMs);
  // A swipe on the transcript scrolls its earlier turns, once it has any;
  // before that, the page.
  let swipeY = null;
  terminalElement.addEventListener(
    'touchstart',
    (event) => {
      swipeY = event.touches.length === 1 ? event.touches[0].clientY : null;
    },
    { passive: true },
  );
  terminalElement.addEventListener(
    'touchmove',
    (event) => {
      if (swipeY === null || event.touches.length !== 1 || terminal === null) return;
      const buffer = terminal.buffer.active;
      if (buffer.baseY === 0) return;
      // The browser decides at the first move whether the page scrolls.
      event.preventDefault();
      const rowHeight = cellSize().height;
      const rows = Math.trunc((event.touches[0].clientY - swipeY) / rowHeight);
      if (rows === 0) return;
      const room = rows > 0 ? buffer.viewportY : buffer.baseY - buffer.viewportY;
      if (room === 0) return;
      terminal.scrollLines(-Math.sign(rows) * Math.min(Math.abs(rows), room));
      swipeY += rows * rowHeight;
    },
    { passive: false },
  );
  terminalElement.addEventListener('touchend', () => {
    swipeY = null;
  });

  // A tap on a touch screen focuses the terminal, which brings up the
  // keyboard.
  terminalElement.addEventListener('click', () => {
    if (terminal !== null) terminal.focus();
  });
})();
