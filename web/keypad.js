// The keypad under the transcript (0-9, -, backspace, enter), for a touch
// screen, whose own keyboard would cover the board: shown where the
// primary pointer is coarse, or as chosen (remembered); its keys typed into
// the game as the terminal's would be.

/** @typedef {import('./storage.js').PageStorage} PageStorage */

const kKeypadKey = 'pelsor.keypad';
/** @type {Record<string, string>} */
const kKeypadKeys = { backspace: '\x7f', enter: '\r' };

/**
 * What the keypad asks of the page.
 * @typedef {{ storage: PageStorage,
 *             typed: (data: string) => void,
 *             lineEmpty: () => boolean,
 *             coarsePointer: boolean,
 *             resized: () => void }} KeypadHost
 */

export class Keypad {
  /** @param {KeypadHost} host */
  constructor(host) {
    this.host = host;
    this.element = /** @type {HTMLElement} */ (document.getElementById('keypad'));
    this.toggle = /** @type {HTMLElement} */ (document.getElementById('keypad-toggle'));
    const { element, toggle } = this;
    const choice = host.storage.get(kKeypadKey);
    this.show(choice === null ? host.coarsePointer : choice === true);
    toggle.addEventListener('click', () => {
      const shown = !this.isShown();
      host.storage.set(kKeypadKey, shown);
      this.show(shown);
    });
    // A mouse leaves the keyboard's focus in the terminal; a finger moves it to
    // the button, so that the on-screen keyboard goes away.
    element.addEventListener('pointerdown', (event) => {
      if (event.pointerType === 'mouse') event.preventDefault();
    });
    element.addEventListener('click', (event) => {
      const button = /** @type {HTMLElement | null} */ (/** @type {Element} */ (event.target).closest('button[data-key]'));
      if (!button) return;
      const key = button.dataset.key || '';
      // ⏎ on an empty line would only leave an empty line (a double tap).
      if (key === 'enter' && host.lineEmpty()) return;
      host.typed(kKeypadKeys[key] || key);
    });
  }

  isShown() {
    return this.element.classList.contains('shown');
  }

  /** @param {boolean} shown */
  show(shown) {
    this.element.classList.toggle('shown', shown);
    this.toggle.setAttribute('aria-pressed', String(shown));
    this.host.resized();
  }
}
