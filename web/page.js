// The page around the game: the terminal (xterm.js), one game at a time
// started from the WebAssembly written into the page, and what the page
// says when a game is over. The game sees the terminal through Module.page
// (readLine, write, close).

'use strict';

(function () {
  const wasm = Uint8Array.from(atob(pelsorWasmBase64), (character) => character.charCodeAt(0));
  const status = document.getElementById('status');
  const newGame = document.getElementById('new-game');
  const terminalElement = document.getElementById('terminal');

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

  let game = null;
  terminal.onData((data) => {
    if (game !== null && !game.over) game.discipline.receive(data);
  });

  function endGame(ended) {
    if (ended.over) return;
    ended.over = true;
    show(ended.decoder.decode());
    status.textContent = 'ゲーム終了。Game over.';
    newGame.hidden = false;
    newGame.focus();
  }

  function startGame() {
    terminal.reset();
    tracker.column = 0;
    status.textContent = '';
    newGame.hidden = true;
    const current = { over: false, decoder: new TextDecoder('utf-8') };
    current.discipline = new LineDiscipline({
      echo: show,
      column: () => tracker.column,
      interrupt: () => endGame(current),
    });
    game = current;
    createPelsor({
      wasmBinary: wasm,
      page: {
        readLine: (capacity) => current.discipline.readLine(capacity),
        write: (bytes) => {
          if (!current.over) show(current.decoder.decode(bytes, { stream: true }));
        },
        close: () => endGame(current),
      },
    });
    terminal.focus();
  }

  newGame.addEventListener('click', startGame);
  startGame();
})();
