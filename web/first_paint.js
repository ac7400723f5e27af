// What the page shows before the game and the terminal (xterm.js), which
// take most of its start: its texts in its language and the board, with
// the seed question, so that a phone shows them at its first paint. Runs
// before the game's scripts; page.js takes over from here.

'use strict';

// eslint-disable-next-line no-unused-vars
const firstPaint = (function () {
  let chosen = null;
  try {
    chosen = JSON.parse(window.localStorage.getItem(kLanguageKey) || 'null');
  } catch (error) {
    // Storage refused: the browser's preference decides.
  }
  const language = chooseLanguage(window.location.search, chosen, navigator.languages);
  const says = showPageTexts(language);
  // Taps answer through page.js, once the game runs.
  let answer = () => {};
  const board = new BoardView(document.getElementById('board-view'), { says, answer: (text) => answer(text) });
  return {
    language,
    board,
    answerWith: (answering) => {
      answer = answering;
    },
  };
})();
