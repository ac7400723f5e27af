// The line editing of the page's terminal, as a terminal in canonical mode
// does it: typed characters are echoed and collected into a line, Backspace
// and Ctrl-U erase, Enter hands the line over to the game, Ctrl-D hands over
// what was typed (or, on an empty line, ends the input), Ctrl-C interrupts.
// Escape sequences (arrows, function keys) and other control characters are
// dropped. Pasted text arrives as if typed. Nothing here touches the page,
// so that Node.js can run it too.

// The columns a character takes on a terminal: 2 for East Asian wide and
// full-width characters, 0 for combining marks, 1 for the rest.
/** @param {number} codePoint */
function columnsOf(codePoint) {
  if ((codePoint >= 0x0300 && codePoint <= 0x036f) || (codePoint >= 0x3099 && codePoint <= 0x309a)) {
    return 0;
  }
  const wide = [
    [0x1100, 0x115f], [0x2e80, 0x303e], [0x3041, 0x33ff], [0x3400, 0x4dbf],
    [0x4e00, 0x9fff], [0xa000, 0xa4cf], [0xac00, 0xd7a3], [0xf900, 0xfaff],
    [0xfe30, 0xfe4f], [0xff00, 0xff60], [0xffe0, 0xffe6], [0x1f300, 0x1f64f],
    [0x1f900, 0x1f9ff], [0x20000, 0x3fffd],
  ];
  return wide.some(([first, last]) => codePoint >= first && codePoint <= last) ? 2 : 1;
}

// The column a tab moves the cursor to: the next multiple of eight.
/** @param {number} column */
function nextTabStop(column) {
  return (Math.floor(column / 8) + 1) * 8;
}

// Follows the cursor's column through everything written to the terminal,
// so that a typed tab knows how far it reaches. `columns()` is the
// terminal's width.
class ColumnTracker {
  /** @param {() => number} columns */
  constructor(columns) {
    this.columns = columns;
    this.column = 0;
  }

  /** @param {string} text */
  advance(text) {
    // Only what follows the last line break moves the column: a game's long
    // output is not walked through character by character.
    const lastBreak = Math.max(text.lastIndexOf('\n'), text.lastIndexOf('\r'));
    if (lastBreak !== -1) {
      this.column = 0;
      text = text.slice(lastBreak + 1);
    }
    for (const character of text) {
      const codePoint = /** @type {number} */ (character.codePointAt(0));
      if (character === '\n' || character === '\r') {
        this.column = 0;
      } else if (character === '\b') {
        // With reverse wraparound on, Backspace at the start of a wrapped
        // row goes back to the end of the row before.
        this.column = this.column > 0 ? this.column - 1 : this.columns() - 1;
      } else if (character === '\t') {
        this.column = Math.min(this.columns() - 1, nextTabStop(this.column));
      } else if (codePoint >= 0x20 && codePoint !== 0x7f) {
        const width = columnsOf(codePoint);
        this.column = this.column + width > this.columns() ? width : this.column + width;
      }
    }
  }
}

// The full-width forms of ASCII (U+FF01 to U+FF5E) and the ideographic
// space as the ASCII characters: what a Japanese input method types in kana
// mode is what the player meant.
/** @param {string} text */
function toAscii(text) {
  return text.replace(/[\uff01-\uff5e\u3000]/g, (character) =>
    character === '\u3000' ? ' ' : String.fromCharCode(character.charCodeAt(0) - 0xfee0),
  );
}

const kCtrlC = '\x03';
const kCtrlD = '\x04';
const kBackspace = '\x08';
const kCtrlU = '\x15';
const kEscape = '\x1b';
const kDelete = '\x7f';

// Where the run of characters from `at` that are typed as they are (all
// but control characters) ends.
/**
 * @param {string} data
 * @param {number} at
 */
function plainRunEnd(data, at) {
  let end = at;
  for (; end < data.length; ++end) {
    const code = data.charCodeAt(end);
    if (code < 0x20 || code === 0x7f) break;
  }
  return end;
}

// The bytes a string takes in UTF-8.
/** @param {string} text */
function utf8Length(text) {
  let length = 0;
  for (let i = 0; i < text.length; ++i) {
    const code = text.charCodeAt(i);
    if (code < 0x80) length += 1;
    else if (code < 0x800) length += 2;
    else if (code >= 0xd800 && code <= 0xdbff) {
      length += 4;
      ++i;
    } else length += 3;
  }
  return length;
}

class LineDiscipline {
  // echo(text): shows text on the terminal.
  // column(): the column the cursor stands in, once the echo is shown.
  // interrupt(): Ctrl-C was typed; nothing more is taken after it.
  // lineTyped(text), if given: where a line typed (with its line end, or
  // none before Ctrl-D) goes, in place of handOver, which the owner may
  // then call (or not: a friend's game sends it elsewhere first).
  /**
   * @param {{ echo: (text: string) => void, column: () => number, interrupt: () => void,
   *           lineTyped?: ((text: string) => void) | null }} options
   */
  constructor({ echo, column, interrupt, lineTyped = null }) {
    this.echo = echo;
    this.column = column;
    this.interrupt = interrupt;
    this.lineTyped = lineTyped;
    this.encoder = new TextEncoder();
    this.typed = ''; // the line being edited
    /** @type {number[]} the columns each tab in it took, in order */
    this.tabColumns = [];
    // Lines handed over and not read yet, as text, or as bytes for the rest
    // of a line longer than a read; '' is the end of input.
    /** @type {(string | Uint8Array)[]} */
    this.ready = [];
    /** @type {{ resolve: (bytes: Uint8Array) => void, capacity: number, mostLines: number } | null} while the game waits */
    this.waiting = null;
    this.escape = ''; // the part of an escape sequence seen so far
    this.echoed = ''; // echo not shown yet: shown once a key is done
    this.interrupted = false;
  }

  // Takes what one key sends, or a paste. A key's escape sequence comes
  // whole, so one left unfinished (the Escape key alone) ends with the key.
  // A paste of many lines is taken a run of plain characters at a time.
  /** @param {string} data */
  receive(data) {
    for (let at = 0; at < data.length && !this.interrupted; ) {
      if (this.escape === '') {
        const end = plainRunEnd(data, at);
        if (end > at) {
          this.type(data.slice(at, end));
          at = end;
          continue;
        }
      }
      const character = data[at++];
      if (this.escape !== '' || character === kEscape) {
        this.skipEscape(character);
      } else if (character === '\r' || character === '\n') {
        this.echoed += '\r\n';
        this.lineDone(this.takeTyped() + '\n');
      } else if (character === kCtrlD) {
        // Like a terminal: what was typed goes without a line end, and
        // nothing typed is the end of input.
        this.lineDone(this.takeTyped());
      } else if (character === kCtrlC) {
        this.echoed += '^C\r\n';
        this.takeTyped();
        this.interrupted = true;
      } else if (character === kDelete || character === kBackspace) {
        this.erase();
      } else if (character === kCtrlU) {
        while (this.typed !== '') this.erase();
      } else if (character === '\t') {
        this.showEcho();
        const column = this.column();
        this.tabColumns.push(nextTabStop(column) - column);
        this.type('\t');
      }
    }
    this.escape = '';
    this.showEcho();
    if (this.interrupted) this.interrupt();
    this.serve();
  }

  // A promise of the next input, as UTF-8 bytes: the whole lines handed
  // over since the last read, each with its line end, or what was typed
  // before a Ctrl-D; or nothing, at the end of input. At most `capacity`
  // bytes and `mostLines` lines; the rest comes next.
  /**
   * @param {number} capacity
   * @returns {Promise<Uint8Array>}
   */
  readLine(capacity, mostLines = Infinity) {
    return new Promise((resolve) => {
      this.waiting = { resolve, capacity, mostLines };
      this.serve();
    });
  }

  /** @param {string} text */
  type(text) {
    this.typed += text;
    this.echoed += text;
  }

  erase() {
    if (this.typed === '') return;
    const last = /** @type {string} */ (Array.from(this.typed.slice(-2)).pop());
    this.typed = this.typed.slice(0, this.typed.length - last.length);
    // A tab leaves blank cells behind; anything else is blanked out.
    if (last === '\t') this.echoed += '\b'.repeat(/** @type {number} */ (this.tabColumns.pop()));
    else this.echoed += '\b \b'.repeat(columnsOf(/** @type {number} */ (last.codePointAt(0))));
  }

  takeTyped() {
    const text = this.typed;
    this.typed = '';
    this.tabColumns = [];
    return text;
  }

  showEcho() {
    if (this.echoed === '') return;
    const text = this.echoed;
    this.echoed = '';
    this.echo(text);
  }

  /** @param {string} text */
  lineDone(text) {
    if (this.lineTyped === null) this.handOver(text);
    else this.lineTyped(text);
  }

  // Hands a line to the game's next read.
  /** @param {string} text */
  handOver(text) {
    this.ready.push(text);
  }

  /** @param {string | Uint8Array} piece */
  bytesOf(piece) {
    return typeof piece === 'string' ? this.encoder.encode(piece) : piece;
  }

  // Hands the waiting read every whole line handed over so far that fits in
  // its capacity, as a pipe would: a paste of many lines then costs one
  // read, not one per line. Only a line longer than the capacity is split. The
  // end of input always comes as a read of its own.
  serve() {
    if (this.waiting === null || this.ready.length === 0) return;
    const { resolve, capacity, mostLines } = this.waiting;
    this.waiting = null;
    /** @param {string | Uint8Array} piece */
    const size = (piece) => (typeof piece === 'string' ? utf8Length(piece) : piece.length);
    const firstSize = size(this.ready[0]);
    if (firstSize === 0 || firstSize >= capacity) {
      const bytes = this.bytesOf(this.ready[0]);
      if (bytes.length <= capacity) this.ready.shift();
      else this.ready[0] = bytes.subarray(capacity);
      resolve(bytes.subarray(0, capacity));
      return;
    }
    let count = 1;
    let total = firstSize;
    for (; count < this.ready.length && count < mostLines; ++count) {
      const next = size(this.ready[count]);
      if (next === 0 || total + next > capacity) break;
      total += next;
    }
    const pieces = this.ready.splice(0, count);
    if (pieces.every((piece) => typeof piece === 'string')) {
      resolve(this.encoder.encode(pieces.join('')));
      return;
    }
    const bytes = new Uint8Array(total);
    let at = 0;
    for (const piece of pieces.map((piece) => this.bytesOf(piece))) {
      bytes.set(piece, at);
      at += piece.length;
    }
    resolve(bytes);
  }

  // Escape sequences as keys send them: ESC [ parameters final-byte (CSI),
  // ESC O letter (SS3), or ESC and one character.
  /** @param {string} character */
  skipEscape(character) {
    this.escape += character;
    const sequence = this.escape;
    if (sequence.length < 2) return;
    const introducer = sequence[1];
    let complete;
    if (introducer === '[') {
      const code = /** @type {number} */ (character.codePointAt(0));
      complete = sequence.length > 2 && code >= 0x40 && code <= 0x7e;
    } else if (introducer === 'O') {
      complete = sequence.length === 3;
    } else {
      complete = true;
    }
    if (complete) this.escape = '';
  }
}

// A full reset (RIS), then reverse wraparound.
const kTerminalReset = `${kEscape}c${kEscape}[?45h`;

// What the game wrote and the terminal has yet to parse, handed to the
// terminal a batch at a time, the next once it has parsed the last: then a
// game that writes faster than the terminal parses (a long paste) costs the
// page only the lines the terminal keeps. A batch of more lines than the
// terminal holds starts at the first line that stays, which shows the same:
// the game writes plain lines, each from the left (the terminal turns a
// line end into a carriage return too), and the lines before would scroll
// out of the terminal's buffer unseen.
class TerminalFeed {
  constructor() {
    /** @type {string[]} */
    this.pieces = [];
    this.resets = false;
  }

  /** @param {string} text */
  add(text) {
    this.pieces.push(text);
  }

  // A full reset (RIS) clears whatever came before it; then Backspace at
  // the start of a wrapped row goes back onto the row before (reverse
  // wraparound).
  reset() {
    this.pieces = [];
    this.resets = true;
  }

  get empty() {
    return !this.resets && this.pieces.length === 0;
  }

  // The next batch, for a terminal that holds `rows` rows, scrollback
  // included.
  /** @param {number} rows */
  take(rows) {
    const text = this.pieces.join('');
    const batch = (this.resets ? kTerminalReset : '') + text.slice(afterLastLineEnds(text, rows));
    this.pieces = [];
    this.resets = false;
    return batch;
  }
}


// Where the text's last `count` line ends and what follows them begin, so
// that they take at least `count` rows of their own; never before an escape
// sequence, whose state would outlast its line. 0 if the text has no more.
/**
 * @param {string} text
 * @param {number} count
 */
function afterLastLineEnds(text, count) {
  const floor = Math.max(text.lastIndexOf(kEscape), 0);
  let at = text.length;
  for (let found = 0; found <= count; found += 1) {
    at = text.lastIndexOf('\n', at - 1);
    if (at <= floor) return 0;
  }
  return at + 1;
}

export { ColumnTracker, LineDiscipline, TerminalFeed, columnsOf, nextTabStop, toAscii, utf8Length };
