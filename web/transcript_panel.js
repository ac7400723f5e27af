// The transcript: the terminal (xterm.js) with the game's text, and the
// keypad under it (keypad.js), beside the board where there is room
// across, a tap away on a phone, where it opens as a sheet along the bottom
// of the screen (transcript_sheet.js). Closed, it is out of sight (see
// page.css), still rendered and still taking the game's text, but inert:
// out of the order of Tab and of what a screen reader reads, its keypad
// untouchable; the keys then reach the game from the board (line_input.js).
//
// The terminal comes after the game has started, and only once the
// transcript is open: the board plays without it, and what the game wrote
// meanwhile is written to it when it comes. Building it takes a long task
// on a slow phone, which a player who never opens the transcript is spared.
// It fits its box (40 columns, a font size to match, the rows the first
// screen holds, or the sheet's share of it) and scrolls within it; the page
// moves only to keep a line being typed in sight, and never for the sheet.
// Every way of typing into it goes to `typed`, once (terminal_typing.js).

import { Keypad } from './keypad.js';
import { ColumnTracker, TerminalFeed } from './terminal.js';
import { TerminalTyping } from './terminal_typing.js';
import { TranscriptSheet, showTheEnd, viewport } from './transcript_sheet.js';

/** @typedef {import('./types/page_texts.js').PageTexts} PageTexts */
/** @typedef {import('./storage.js').PageStorage} PageStorage */

// Every line of the English game fits 40 columns (the game breaks its
// hints and review lines to fit); the Japanese game's own lines do too,
// but its hints and review lines are not broken and may wrap.
const kColumns = 40;
const kLargestFont = 20;
const kSmallestFont = 8;
// xterm.js parses each write whole, and stops for the page between writes
// once it has worked for a while: long text goes in pieces this long.
const kWritePiece = 512;
// Building the terminal takes a while on a slow phone: it waits, a frame
// at a time for a few frames at most, while the board is busy.
const kMostFramesBeforeTerminal = 30;
// A sheet's fewest rows.
const kSheetFewestRows = 3;
// Text and background at 7:1 or more in both.
const kThemes = {
  light: { background: '#fdfcf8', foreground: '#1b1d1e', cursor: '#1b1d1e', cursorAccent: '#fdfcf8' },
  dark: { background: '#1b1d1e', foreground: '#e8e6e3', cursor: '#e8e6e3', cursorAccent: '#1b1d1e' },
};

/**
 * @template {Element} [T=HTMLElement]
 * @param {string} id
 * @returns {T}
 */
const byId = (id) => /** @type {T} */ (/** @type {unknown} */ (document.getElementById(id)));

/**
 * What the transcript asks of the page.
 * @typedef {{ storage: PageStorage, says: PageTexts,
 *             typed: (data: string) => void,
 *             lineEmpty: () => boolean,
 *             gameOver: () => boolean,
 *             decided: () => boolean,
 *             busy: () => boolean,
 *             focusBoard: () => void }} TranscriptHost
 */

export class TranscriptPanel {
  /** @param {TranscriptHost} host */
  constructor(host) {
    this.host = host;
    this.says = host.says;
    this.panel = byId('transcript');
    this.toggle = byId('transcript-toggle');
    this.terminalElement = byId('terminal');
    this.keypad = byId('keypad');
    this.sheet = new TranscriptSheet(this.panel, () => this.isOpen());
    this.reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)');
    this.darkScheme = window.matchMedia('(prefers-color-scheme: dark)');
    this.coarsePointer = window.matchMedia('(pointer: coarse)');
    /** @type {Terminal | null} */
    this.terminal = null;
    /** @type {HTMLTextAreaElement | null} */
    this.textarea = null;
    // The column the game's text and the echo leave the cursor in.
    this.tracker = new ColumnTracker(() => kColumns);
    // What the game wrote, for the terminal to parse a batch at a time.
    this.feed = new TerminalFeed();
    this.feedFollows = false;
    this.parsing = false;
    this.followScheduled = false;
    // The keys go to the terminal once it comes (New game, another
    // language, before it came); a game come back after a reload is the
    // board's.
    this.focusWhenAttached = false;
    this.resumed = false;
    this.attachScheduled = false;
    this.gameStarted = false;
    this.scrollWhenAttached = false;
    this.framesBeforeTerminal = 0;

    this.darkScheme.addEventListener('change', () => {
      if (this.terminal !== null) this.terminal.options.theme = this.darkScheme.matches ? kThemes.dark : kThemes.light;
    });
    this.reducedMotion.addEventListener('change', () => {
      if (this.terminal !== null) this.terminal.options.cursorBlink = !this.reducedMotion.matches;
    });
    // Open from the start only where it fits beside a large board: a wide
    // screen held sideways, taller than a phone. Upright, a tablet gives its
    // width to the board; a phone held sideways, its height.
    this.show(window.matchMedia('(min-width: 48rem) and (orientation: landscape) and (min-height: 33rem)').matches);
    byId('transcript-close').addEventListener('click', () => {
      this.show(false);
      this.sheet.bringBoardBack();
    });
    this.toggle.addEventListener('click', () => {
      this.show(!this.isOpen());
      if (this.isOpen()) this.sheet.bringIntoView();
      else this.sheet.bringBoardBack();
      // Again once the terminal has come and taken its size.
      this.scrollWhenAttached = this.isOpen() && this.terminal === null;
    });
    window.addEventListener('resize', () => this.fit());
    if (window.visualViewport) window.visualViewport.addEventListener('resize', () => this.fit());
    this.keys = new Keypad({
      storage: host.storage,
      typed: host.typed,
      lineEmpty: host.lineEmpty,
      coarsePointer: this.coarsePointer.matches,
      resized: () => this.fit(),
    });
    this.typing = new TerminalTyping(this.terminalElement, host.typed, () =>
      this.terminal === null ? 0 : this.cellSize(this.terminal).height,
    );
  }

  /** @param {PageTexts} says */
  setTexts(says) {
    this.says = says;
    this.label();
  }

  label() {
    if (this.terminal === null || this.textarea === null) return;
    Terminal.strings.promptLabel = this.says.gameInput;
    Terminal.strings.tooMuchOutput = this.says.tooMuchOutput;
    this.terminalElement.setAttribute('aria-label', this.says.gameScreen);
    this.textarea.setAttribute('aria-label', this.says.gameInput);
  }

  isOpen() {
    return !this.panel.classList.contains('collapsed');
  }

  /** @param {boolean} open */
  show(open) {
    if (!open && this.panel.contains(document.activeElement)) this.host.focusBoard();
    this.panel.classList.toggle('collapsed', !open);
    this.panel.inert = !open;
    byId('play').classList.toggle('transcript-open', open);
    this.toggle.setAttribute('aria-expanded', String(open));
    if (this.textarea !== null) this.textarea.tabIndex = open ? 0 : -1;
    if (open && this.gameStarted) this.attachSoon();
    this.fit();
  }

  // After New game or another language the keys go to the transcript
  // where it is open on a screen with a keyboard; else (the transcript out
  // of sight, or a touch screen, where an on-screen keyboard would come up)
  // the board keeps them.
  focusTyping() {
    if (this.terminal === null && this.isOpen()) this.focusWhenAttached = true;
    else if (this.terminal === null) this.host.focusBoard();
    else if (this.isOpen() && !this.coarsePointer.matches) this.terminal.focus();
    else this.host.focusBoard();
  }

  // Whether the terminal's own field has the keys.
  hasKeys() {
    return this.textarea !== null && document.activeElement === this.textarea;
  }

  // The game's text (or the echo of what was typed here, which keeps the
  // line being typed in sight).
  /**
   * @param {string} text
   * @param {boolean} [typedHere]
   */
  write(text, typedHere = false) {
    this.tracker.advance(text);
    this.feed.add(text);
    this.feedFollows = this.feedFollows || typedHere;
    this.feedTerminal();
  }

  // A new game's text from a clear screen.
  reset() {
    this.feed.reset();
    this.feedTerminal();
    this.tracker.column = 0;
  }

  column() {
    return this.tracker.column;
  }

  // What the game wrote goes to the terminal a batch at a time (see
  // TerminalFeed), in pieces.
  feedTerminal() {
    const { terminal } = this;
    if (terminal === null || this.parsing || this.feed.empty) return;
    const text = this.feed.take(terminal.rows + terminal.options.scrollback);
    const follows = this.feedFollows;
    this.feedFollows = false;
    this.parsing = true;
    const parsed = () => {
      this.parsing = false;
      if (follows) this.followCursor();
      this.feedTerminal();
    };
    for (let at = 0; at < text.length; at += kWritePiece) {
      terminal.write(text.slice(at, at + kWritePiece), at + kWritePiece >= text.length ? parsed : undefined);
    }
    if (text === '') parsed();
  }

  // Once what a person typed is in the terminal's buffer, the page keeps the
  // line being typed in sight, in the next frame. The game's own output
  // never moves the page: the terminal scrolls within its box. (xterm.js
  // stops rendering while the terminal is out of sight, so its render events
  // cannot be waited for.)
  followCursor() {
    if (this.followScheduled) return;
    this.followScheduled = true;
    window.requestAnimationFrame(() => {
      this.followScheduled = false;
      // A game just closed shows its end (with New game), not its last row.
      if (this.host.gameOver()) showTheEnd();
      else if (this.isOpen()) this.keepInView();
    });
  }

  // The terminal's size: 40 columns in the widest font that fits the page,
  // as many rows as the visual viewport holds beside what must stay in
  // sight under it.
  /** @param {Terminal} terminal */
  cellSize(terminal) {
    const dimensions = terminal._core && terminal._core._renderService && terminal._core._renderService.dimensions;
    if (dimensions && dimensions.css && dimensions.css.cell.width > 0) return dimensions.css.cell;
    const screen = /** @type {HTMLElement} */ (this.terminalElement.querySelector('.xterm-screen'));
    return { width: screen.clientWidth / terminal.cols, height: screen.clientHeight / terminal.rows };
  }

  fit() {
    const { terminal, terminalElement, keypad } = this;
    if (terminal === null) {
      this.sheet.size();
      return;
    }
    const style = getComputedStyle(terminalElement);
    const across =
      parseFloat(style.paddingLeft) + parseFloat(style.paddingRight) +
      parseFloat(style.borderLeftWidth) + parseFloat(style.borderRightWidth);
    const down =
      parseFloat(style.paddingTop) + parseFloat(style.paddingBottom) +
      parseFloat(style.borderTopWidth) + parseFloat(style.borderBottomWidth);
    // The panel's width inside its padding (a sheet has some), but for its
    // close button where that stands beside the terminal.
    const panel = getComputedStyle(this.panel);
    const close = byId('transcript-close');
    const closeBeside = close.offsetHeight > 0 && panel.display === 'flex';
    const room =
      this.panel.clientWidth - parseFloat(panel.paddingLeft) - parseFloat(panel.paddingRight) - across -
      (closeBeside ? close.offsetWidth + 8 : 0);
    let size = kLargestFont;
    if (terminal.options.fontSize !== size) terminal.options.fontSize = size;
    let cell = this.cellSize(terminal);
    if (cell.width * kColumns > room) {
      size = Math.max(kSmallestFont, Math.floor((4 * size * room) / (cell.width * kColumns)) / 4);
      terminal.options.fontSize = size;
      cell = this.cellSize(terminal);
      while (cell.width * kColumns > room && size > kSmallestFont) {
        size -= 0.25;
        terminal.options.fontSize = size;
        cell = this.cellSize(terminal);
      }
    }
    // As many rows as the first screen holds below the terminal's top (beside
    // the board), six at least; in a sheet, as many as its share of the
    // screen holds.
    const under = keypad.offsetHeight > 0 ? keypad.offsetHeight + 8 : 0;
    const over = close.offsetHeight > 0 && !closeBeside ? close.offsetHeight + 8 : 0;
    let rows;
    if (this.sheet.isSheet()) {
      const height = this.sheet.mostHeight() - down - under - over - 16;
      rows = Math.max(kSheetFewestRows, Math.min(30, Math.floor(height / cell.height)));
    } else {
      const top = terminalElement.getBoundingClientRect().top + window.scrollY;
      const height = viewport().height - Math.min(top, viewport().height / 2) - down - under - 8;
      rows = Math.max(6, Math.min(30, Math.floor(height / cell.height)));
    }
    if (rows !== terminal.rows || terminal.cols !== kColumns) terminal.resize(kColumns, rows);
    this.sheet.size();
  }

  // Scrolls the page so that the cursor's row, and the keypad under it if
  // shown, are inside the visual viewport.
  keepInView() {
    const { terminal, keypad } = this;
    if (terminal === null) return;
    // A sheet shows its cursor wherever the page is; the board above it is
    // kept in view instead.
    if (this.sheet.isSheet()) {
      this.sheet.keepBoardInView();
      return;
    }
    const row = this.terminalElement.querySelectorAll('.xterm-rows > div')[terminal.buffer.active.cursorY];
    if (!row) return;
    const { top, height } = viewport();
    const cursor = row.getBoundingClientRect();
    let bottom = cursor.bottom + 4;
    if (this.keys.isShown()) bottom = Math.max(bottom, keypad.getBoundingClientRect().bottom + 4);
    bottom = Math.min(bottom, cursor.top + height);
    let by = 0;
    if (bottom > top + height) by = bottom - (top + height);
    else if (cursor.top < top) by = cursor.top - top;
    // Once the game is decided, the result card stays in view, whatever is
    // typed: the cursor comes as near as that allows.
    if (this.host.decided()) {
      const card = byId('result-card').getBoundingClientRect();
      by = Math.max(Math.min(by, card.top - top), card.bottom - (top + height));
    }
    if (by !== 0) window.scrollBy(0, by);
  }

  // The terminal, once the game has started and the board plays, and the
  // transcript is open (or as soon as it opens): built, fitted, given the
  // keys, and shown what the game has written so far. It waits for the
  // board to be drawn with the game's first question (in the next frame),
  // and for the page to be read to its end, where its script is kept as
  // text (see pelsor.html) and run only then.
  attachSoon() {
    const starting = !this.gameStarted;
    this.gameStarted = true;
    if (this.terminal !== null || this.attachScheduled) return;
    if (!this.isOpen()) {
      // The keys go where the terminal would have given them.
      if (starting) window.requestAnimationFrame(() => this.giveKeys());
      return;
    }
    this.attachScheduled = true;
    window.requestAnimationFrame(() => {
      if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', () => this.attach(), { once: true });
      else window.setTimeout(() => this.attach(), 0);
    });
  }

  // The terminal's script, kept as text in the page until it is needed.
  runTerminalScript() {
    if (typeof Terminal !== 'undefined') return;
    const script = document.createElement('script');
    script.textContent = byId('xterm-source').textContent;
    document.body.appendChild(script);
  }

  attach() {
    if (this.terminal !== null) return;
    if (this.host.busy() && this.framesBeforeTerminal < kMostFramesBeforeTerminal) {
      this.framesBeforeTerminal += 1;
      window.requestAnimationFrame(() => window.setTimeout(() => this.attach(), 0));
      return;
    }
    const { terminalElement } = this;
    this.runTerminalScript();
    Terminal.strings.promptLabel = this.says.gameInput;
    Terminal.strings.tooMuchOutput = this.says.tooMuchOutput;
    const terminal = new Terminal({
      cols: kColumns,
      rows: 24,
      convertEol: true,
      cursorBlink: !this.reducedMotion.matches,
      screenReaderMode: true,
      fontSize: kLargestFont,
      // Japanese monospaced faces first, whose half-width Latin is exactly
      // half their full-width characters, so that both sit in their cells
      // without gaps: Windows, macOS, Linux and Android; then Latin ones.
      fontFamily:
        '"BIZ UDGothic", "MS Gothic", Osaka-Mono, "Noto Sans Mono CJK JP", "Source Han Code JP", ' +
        '"IPAGothic", "VL Gothic", "Droid Sans Mono", Menlo, Consolas, "DejaVu Sans Mono", monospace',
      theme: this.darkScheme.matches ? kThemes.dark : kThemes.light,
    });
    this.terminal = terminal;
    terminal.open(terminalElement);
    // The cursor shows where the next answer goes whether or not the
    // terminal has the keys (they may come from the board); xterm.js draws
    // it only once the terminal has been focused or typed into.
    if (typeof terminal._core?._showCursor === 'function') terminal._core._showCursor();
    terminalElement.setAttribute('role', 'region');
    const textarea = /** @type {HTMLTextAreaElement} */ (terminal.textarea);
    this.textarea = textarea;
    // The terminal's rows stay readable to a screen reader, but its own live
    // region, which says everything written and then gets stuck at "too much
    // output", stays quiet: the page's live region says what happens.
    const xtermLiveRegion = terminalElement.querySelector('.live-region');
    if (xtermLiveRegion) {
      xtermLiveRegion.setAttribute('aria-live', 'off');
      xtermLiveRegion.setAttribute('aria-hidden', 'true');
    }
    this.label();
    this.typing.attach(terminal, textarea);
    textarea.tabIndex = this.isOpen() ? 0 : -1;
    this.fit();
    this.feedTerminal();
    if (this.scrollWhenAttached) this.sheet.bringIntoView();
    this.scrollWhenAttached = false;
    this.giveKeys();
  }

  // Once the game has started: the keys go to the terminal, as they did
  // from the start before it came, unless something else has taken them
  // meanwhile. A game come back after a reload is the board's; a page
  // opened afresh with the transcript in sight, the terminal's.
  giveKeys() {
    const nothingFocused = document.activeElement === document.body || document.activeElement === null;
    if (this.focusWhenAttached || (nothingFocused && this.resumed)) this.focusTyping();
    else if (nothingFocused && this.isOpen() && this.terminal !== null) this.terminal.focus();
    else if (nothingFocused) this.host.focusBoard();
    this.focusWhenAttached = false;
  }
}
