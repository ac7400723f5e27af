// The transcript as a sheet along the bottom of the screen, where a phone
// is held upright (page.css decides where): the sheet sits above an
// on-screen keyboard, the page keeps room for it under its end, and the
// board above it takes what it leaves once the turn line and the lines
// under the board have theirs, so that the turn, the board, the scores and
// the last move stay in view with it, and the page never moves for it.
// Also where the page stands in the visual viewport, and the end of a game
// kept in view.

// The sheet's share of the screen's height at most, the keypad included;
// it leaves at least the board at its smallest (in rem) with its lines.
const kSheetShare = 0.4;
const kSmallestBoardRem = 11.75;

/**
 * @template {Element} [T=HTMLElement]
 * @param {string} id
 * @returns {T}
 */
const byId = (id) => /** @type {T} */ (/** @type {unknown} */ (document.getElementById(id)));

/** The visual viewport's top and height, or the window's. */
export function viewport() {
  const visual = window.visualViewport;
  return visual ? { top: visual.offsetTop, height: visual.height } : { top: 0, height: window.innerHeight };
}

// The height the sheet covers at the bottom of the screen (0 where the
// transcript is not a sheet).
function sheetHeight() {
  return parseFloat(document.documentElement.style.getPropertyValue('--transcript-sheet')) || 0;
}

// The top of the board with its turn line, which sideways stands beside it.
function boardTop() {
  return Math.min(byId('result-card').getBoundingClientRect().top, byId('cells').getBoundingClientRect().top);
}

// The height of the lines above and under the board, from the turn line to
// the last move (a friend's among them).
function linesAroundTheBoard() {
  const first = byId('result-card').getBoundingClientRect().top;
  const last = byId('last-move').getBoundingClientRect().bottom;
  return last - first - byId('board-row').getBoundingClientRect().height;
}

// At the end the result card and New game with Play again, all on the
// board, are in view, above the transcript's sheet if it is open: the page
// moves there only if they are not, and never past the board's top.
export function showTheEnd() {
  const height = viewport().height - sheetHeight();
  const top = boardTop();
  const bottom = byId('controls').getBoundingClientRect().bottom;
  if (top < 0) window.scrollBy(0, top);
  else if (bottom > height) window.scrollBy(0, Math.min(top, bottom - height));
}

export class TranscriptSheet {
  /**
   * @param {HTMLElement} panel the transcript's panel
   * @param {() => boolean} isOpen
   */
  constructor(panel, isOpen) {
    this.panel = panel;
    this.isOpen = isOpen;
    if (window.visualViewport) window.visualViewport.addEventListener('scroll', () => this.keepAboveKeyboard());
    this.watchTheBoardsLines();
  }

  // Whether the transcript is open as a sheet.
  isSheet() {
    return this.isOpen() && getComputedStyle(this.panel).position === 'fixed';
  }

  // The sheet's height at most: its share of the screen, and no more than
  // the board at its smallest and its lines leave.
  mostHeight() {
    const { height } = viewport();
    const rem = parseFloat(getComputedStyle(document.documentElement).fontSize);
    return Math.min(height * kSheetShare, height - linesAroundTheBoard() - kSmallestBoardRem * rem - 8);
  }

  // Just opened: in the page's flow, the transcript is brought into view;
  // as a sheet, the board above it is, from its turn line down.
  bringIntoView() {
    if (!this.isOpen()) return;
    if (!this.isSheet()) {
      this.panel.scrollIntoView({ block: 'nearest' });
      return;
    }
    window.scrollBy(0, byId('board-view').getBoundingClientRect().top - viewport().top);
  }

  // Typed at the sheet: the board above it, from its turn line to the last
  // move, is brought back into view if the page has moved away from it.
  keepBoardInView() {
    const { top, height } = viewport();
    const first = boardTop() - top;
    const last = byId('last-move').getBoundingClientRect().bottom - top;
    const limit = height - sheetHeight();
    if (first < 0) window.scrollBy(0, first);
    else if (last > limit) window.scrollBy(0, Math.min(first, last - limit));
  }

  // Closed, wherever the page had to be scrolled to close it: the board's
  // top back in view.
  bringBoardBack() {
    const first = boardTop() - viewport().top;
    if (first < 0) window.scrollBy(0, first);
  }

  // The sheet sits on the visual viewport's bottom: above an on-screen
  // keyboard even where the browser lays the page out behind it.
  // (The viewport is not asked otherwise: asking it lays the page out,
  // which at the start is the browser's to do in its own time.)
  keepAboveKeyboard() {
    let bottom = '';
    if (this.isSheet()) {
      const { top, height } = viewport();
      const hidden = Math.max(0, window.innerHeight - (top + height));
      if (hidden > 0) bottom = `${hidden}px`;
    }
    if (this.panel.style.bottom !== bottom) this.panel.style.bottom = bottom;
  }

  // The page keeps room for the sheet under its end (--transcript-sheet),
  // and the board takes what the sheet leaves above it once the turn line
  // and the lines under the board (a friend's, the scores, the last move)
  // have theirs (--board-room; see page.css).
  size() {
    this.keepAboveKeyboard();
    const root = document.documentElement.style;
    const sheet = this.isSheet() ? this.panel.offsetHeight : 0;
    if (sheet === 0) {
      // Changed only where it was set: a change restyles the whole page.
      if (root.getPropertyValue('--transcript-sheet') !== '') {
        root.removeProperty('--transcript-sheet');
        root.removeProperty('--board-room');
      }
      return;
    }
    root.setProperty('--transcript-sheet', `${sheet}px`);
    root.setProperty('--board-room', `${Math.floor(viewport().height - sheet - linesAroundTheBoard() - 8)}px`);
  }

  // The lines around the board come and go (a friend's request, the
  // circles said, a hint's legend): the board is sized again, a frame
  // later, never within the observer's own round.
  watchTheBoardsLines() {
    let scheduled = false;
    new ResizeObserver(() => {
      if (scheduled || !this.isSheet()) return;
      scheduled = true;
      window.requestAnimationFrame(() => {
        scheduled = false;
        this.size();
      });
    }).observe(byId('board-view'));
  }
}
