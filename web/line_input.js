// What is typed reaches the game's line editing (terminal.js) from here,
// once, however it was typed: the terminal's keys, input methods and input
// events and the keypad (transcript_panel.js), taps on the board (a whole
// answer), and keys typed or text pasted at the page outside any field of
// text. Only what arrives while the game waits for a person's answer is
// taken; a big paste is taken in slices of lines, a task each.

import { toAscii } from './terminal.js';

/** @typedef {import('./types/page_texts.js').PageTexts} PageTexts */
/** @typedef {import('./types/friend.js').FriendSession} FriendSession */
/** @typedef {FriendSession & { follow?: boolean }} TypingSession */

/**
 * What the typing asks of the page.
 * @typedef {{ game: () => TypingSession | null, mayType: (game: TypingSession, data: string) => boolean,
 *             tell: (text: string) => void, says: () => PageTexts, cells: HTMLElement,
 *             transcript: HTMLElement }} LineInputHost
 */

/** @param {EventTarget | null} element */
const isTextField = (element) =>
  element instanceof HTMLTextAreaElement ||
  element instanceof HTMLSelectElement ||
  (element instanceof HTMLInputElement && !element.readOnly && !['checkbox', 'radio', 'button', 'submit', 'reset'].includes(element.type)) ||
  (element instanceof HTMLElement && element.isContentEditable);

/** @param {LineInputHost} host */
export function createLineInput(host) {
  // What a key, an input method, an input event or the keypad typed. A big
  // paste is taken a slice of lines at a time, each in a task of its own,
  // and what is typed meanwhile waits its turn.
  const kTypedSlice = 1024;
  /** @type {{ game: TypingSession, text: string, follow: boolean }[]} */
  const typing = [];
  // Only what is typed while the game waits for a person's answer reaches
  // it: keys, taps and pastes while the computer moves, or between two
  // questions, are dropped.
  /**
   * @param {string} data
   * @param {{ follow?: boolean }} [options]
   */
  function typed(data, { follow = true } = {}) {
    const game = host.game();
    if (!data || game === null || game.over || game.replaying || !game.asking) return;
    if (game.friend && !host.mayType(game, data)) return;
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
  let typedSinceFocus = false;
  /** @param {KeyboardEvent} event */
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
      const game = host.game();
      const line = game === null ? '' : game.discipline.typed;
      const pressable = !nothingFocused && target !== host.cells;
      if (pressable && line === '' && !typedSinceFocus) return;
      event.preventDefault();
      typedSinceFocus = false;
      if (pressable && line === '') {
        // Typed and erased, or typed while nobody could answer: nothing to
        // answer, and nothing chosen.
        host.tell(host.says().typeOrChoose);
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
    if (isTextField(event.target) || host.transcript.contains(/** @type {Node} */ (event.target))) return;
    const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
    event.preventDefault();
    typed(text.replace(/\r\n?/g, '\n'));
  });

  return {
    typed,
    // Whether typing waits to be taken.
    pending: () => typing.length > 0,
  };
}
