// What the page shows before the game and the terminal (xterm.js), which
// take most of its start: its texts in its language and the board, with
// the seed question, so that a phone shows them at its first paint. Runs
// as the page's script is read, before the game's scripts; page.js takes over
// from here.

import { BoardView } from './board.js';
import { chooseLanguage, kLanguageKey, showPageTexts } from './page_language.js';
import { measureSince } from './timing.js';

export const firstPaint = (function () {
  // How long the first paint takes is measured (see bench/page_start.js).
  const began = performance.now();
  let chosen = null;
  try {
    chosen = JSON.parse(window.localStorage.getItem(kLanguageKey) || 'null');
  } catch (error) {
    // Storage refused: the browser's preference decides.
  }
  const language = chooseLanguage(window.location.search, chosen, navigator.languages);
  const says = showPageTexts(language);
  // Taps answer through page.js, once the game runs.
  /** @type {(text: string) => void} */
  let answer = () => {};
  const board = new BoardView(/** @type {HTMLElement} */ (document.getElementById('board-view')), {
    says,
    answer: (/** @type {string} */ text) => answer(text),
  });
  measureSince('pelsor: first paint', began);
  return {
    language,
    board,
    /** @param {(text: string) => void} answering */
    answerWith: (answering) => {
      answer = answering;
    },
  };
})();
