// Every way of typing into the transcript's terminal, each taken once and
// handed to the game's line editing (`typed`): xterm.js's keys, an input
// method's text from its commit, input events with no key behind them
// (Android's keyboards), a paste taken before xterm.js, which would hand it
// over whole in one task; and swipes on the terminal, which scroll its
// earlier turns.

export class TerminalTyping {
  /**
   * @param {HTMLElement} terminalElement
   * @param {(data: string) => void} typed
   * @param {() => number} rowHeight the terminal's rows' height in pixels
   */
  constructor(terminalElement, typed, rowHeight) {
    this.terminalElement = terminalElement;
    this.typed = typed;
    this.rowHeight = rowHeight;
    /** @type {Terminal | null} */
    this.terminal = null;
    /** @type {HTMLTextAreaElement | null} */
    this.textarea = null;
    this.keyPressed = false;
    this.composing = false;
    /** @type {number | null} */
    this.swipeY = null;
    this.takeTyping();
    this.takeSwipes();
  }

  // The terminal, once built, and its own field of text.
  /**
   * @param {Terminal} terminal
   * @param {HTMLTextAreaElement} textarea
   */
  attach(terminal, textarea) {
    this.terminal = terminal;
    this.textarea = textarea;
    // Tab and Shift+Tab leave the terminal, as anywhere on a page; key code
    // 229 (Android's keyboards, an input method's plain characters) is taken
    // from the input event that follows, never raced for.
    terminal.attachCustomKeyEventHandler((event) => {
      if (event.key === 'Tab' && !event.ctrlKey && !event.altKey && !event.metaKey) return false;
      if (event.type === 'keydown' && event.keyCode === 229) return false;
      return true;
    });
    terminal.onData(this.typed);
    // xterm.js takes a key's character at its keypress, and lets the input
    // event that follows through for screen readers: that one is not typed
    // again.
    textarea.addEventListener('keydown', () => {
      this.keyPressed = false;
    });
    textarea.addEventListener('keypress', () => {
      this.keyPressed = true;
    });
    textarea.addEventListener('input', (event) => {
      if (this.keyPressed) {
        this.keyPressed = false;
        textarea.value = '';
        return;
      }
      const input = /** @type {InputEvent} */ (event);
      if (this.composing || input.isComposing) return;
      if (input.inputType === 'insertText' && input.data) this.typed(input.data);
      else if (input.inputType === 'deleteContentBackward') this.typed('\x7f');
      else if (input.inputType === 'insertLineBreak' || input.inputType === 'insertParagraph') this.typed('\r');
      else return;
      textarea.value = '';
    });
  }

  // A paste is taken here, before xterm.js, which would hand it over whole
  // in one task; line ends of any system are line ends. An input method's
  // text is taken here, once, from its commit, and xterm.js never sees the
  // composition: it would read the committed text out of its textarea at
  // the next key, and when Enter came right after the commit (as Safari
  // orders the events) it read nothing.
  takeTyping() {
    const { terminalElement } = this;
    terminalElement.addEventListener(
      'paste',
      (event) => {
        const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
        event.preventDefault();
        event.stopPropagation();
        this.typed(text.replace(/\r\n?/g, '\n'));
      },
      true,
    );
    for (const type of ['compositionstart', 'compositionupdate', 'compositionend']) {
      terminalElement.addEventListener(
        type,
        (event) => {
          if (this.textarea === null || event.target !== this.textarea) return;
          event.stopImmediatePropagation();
          this.composing = type !== 'compositionend';
          if (type === 'compositionend') {
            this.textarea.value = '';
            this.typed(/** @type {CompositionEvent} */ (event).data || '');
          }
        },
        true,
      );
    }
    // A tap on a touch screen focuses the terminal, which brings up the
    // keyboard.
    terminalElement.addEventListener('click', () => {
      if (this.terminal !== null) this.terminal.focus();
    });
  }

  // A swipe on the transcript scrolls its earlier turns, once it has any;
  // before that, the page.
  takeSwipes() {
    const { terminalElement } = this;
    terminalElement.addEventListener(
      'touchstart',
      (event) => {
        this.swipeY = event.touches.length === 1 ? event.touches[0].clientY : null;
      },
      { passive: true },
    );
    terminalElement.addEventListener(
      'touchmove',
      (event) => {
        const { terminal } = this;
        if (this.swipeY === null || event.touches.length !== 1 || terminal === null) return;
        const buffer = terminal.buffer.active;
        if (buffer.baseY === 0) return;
        // The browser decides at the first move whether the page scrolls.
        event.preventDefault();
        const rowHeight = this.rowHeight();
        const rows = Math.trunc((event.touches[0].clientY - this.swipeY) / rowHeight);
        if (rows === 0) return;
        const room = rows > 0 ? buffer.viewportY : buffer.baseY - buffer.viewportY;
        if (room === 0) return;
        terminal.scrollLines(-Math.sign(rows) * Math.min(Math.abs(rows), room));
        this.swipeY += rows * rowHeight;
      },
      { passive: false },
    );
    terminalElement.addEventListener('touchend', () => {
      this.swipeY = null;
    });
  }
}
