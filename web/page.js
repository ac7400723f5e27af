// The page around the game: the terminal (xterm.js), one game at a time
// started from the WebAssembly written into the page with the players
// chosen on the page (remembered in localStorage, handed to the game as its
// command line), and what the page says when a game is over. The game sees
// the terminal through Module.page (readLine, write, close, pause).

'use strict';

(function () {
  const wasm = Uint8Array.from(atob(pelsorWasmBase64), (character) => character.charCodeAt(0));
  const status = document.getElementById('status');
  const newGame = document.getElementById('new-game');
  const terminalElement = document.getElementById('terminal');
  const setup = {
    players: document.getElementById('players'),
    level: document.getElementById('level'),
    hint: document.getElementById('hint'),
  };
  const kSetupKey = 'pelsor.setup';
  // The computer's answers come after this pause, so that a person can
  // follow them; at once for those who ask for reduced motion.
  const kComputerPauseMs = 600;
  const reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)');

  const terminal = new Terminal({
    // The widest line the game writes takes 32 columns; 40 fit a phone held upright.
    cols: 40,
    rows: 30,
    convertEol: true,
    cursorBlink: true,
    screenReaderMode: true,
    fontSize: 16,
    // Monospaced Latin first, so that the board's columns line up, then
    // Japanese faces of Windows, macOS and iOS, Linux and Android.
    fontFamily:
      'Consolas, Menlo, "DejaVu Sans Mono", "Liberation Mono", "BIZ UDGothic", "MS Gothic", ' +
      '"Hiragino Sans", "Hiragino Kaku Gothic ProN", Osaka-Mono, "Noto Sans Mono CJK JP", ' +
      '"Noto Sans CJK JP", "IPAGothic", "VL Gothic", "Droid Sans Fallback", monospace',
    theme: { background: '#1b1d1e', foreground: '#e8e6e3' },
  });
  terminal.open(terminalElement);
  // A tap on a touch screen focuses the terminal, which brings up the
  // keyboard.
  terminalElement.addEventListener('click', () => terminal.focus());

  const tracker = new ColumnTracker(() => terminal.cols);
  const show = (text) => {
    tracker.advance(text);
    terminal.write(text);
  };

  // The choice of players, kept where the browser allows storage (a private
  // window or a full quota may refuse it; the page then just forgets).
  function loadSetup() {
    try {
      const saved = JSON.parse(window.localStorage.getItem(kSetupKey) || '{}');
      if (['two', 'first', 'second'].includes(saved.players)) setup.players.value = saved.players;
      if (['perfect', 'greedy', 'random'].includes(saved.level)) setup.level.value = saved.level;
      setup.hint.checked = saved.hint === true;
    } catch (error) {
      // Nothing kept, or nothing readable: the defaults stand.
    }
    setup.level.disabled = setup.players.value === 'two';
  }

  function saveSetup() {
    setup.level.disabled = setup.players.value === 'two';
    try {
      window.localStorage.setItem(
        kSetupKey,
        JSON.stringify({ players: setup.players.value, level: setup.level.value, hint: setup.hint.checked }),
      );
    } catch (error) {
      // Storage refused: the choice holds for this visit only.
    }
  }

  // The game's command line for the choice on the page.
  function gameArguments() {
    const args = [];
    if (setup.players.value !== 'two') args.push(`--computer=${setup.players.value}`, `--level=${setup.level.value}`);
    if (setup.hint.checked) args.push('--hint');
    return args;
  }

  loadSetup();
  for (const control of Object.values(setup)) control.addEventListener('change', saveSetup);

  let game = null;
  terminal.onData((data) => {
    if (game !== null && !game.over) game.discipline.receive(data);
  });

  function endGame(ended) {
    if (ended.over) return;
    ended.over = true;
    show(ended.decoder.decode());
    status.textContent = 'ゲーム終了。Game over.';
    newGame.focus();
  }

  function startGame() {
    terminal.reset();
    tracker.column = 0;
    status.textContent = '';
    const current = { over: false, decoder: new TextDecoder('utf-8') };
    current.discipline = new LineDiscipline({
      echo: show,
      column: () => tracker.column,
      interrupt: () => endGame(current),
    });
    game = current;
    createPelsor({
      wasmBinary: wasm,
      arguments: gameArguments(),
      page: {
        pause: () =>
          new Promise((resolve) => setTimeout(resolve, reducedMotion.matches ? 0 : kComputerPauseMs)),
        readLine: (capacity) => current.discipline.readLine(capacity),
        write: (bytes) => {
          if (!current.over) show(current.decoder.decode(bytes, { stream: true }));
        },
        close: () => endGame(current),
      },
    });
    terminal.focus();
  }

  // New game is always there, so that the players can be chosen again at
  // any time; a game under way is given up only when the player says so.
  newGame.addEventListener('click', () => {
    if (game !== null && !game.over) {
      if (!window.confirm('このゲームをやめて新しいゲームを始めますか?\nEnd this game and start a new one?')) return;
      game.over = true;
    }
    startGame();
  });
  startGame();
})();
