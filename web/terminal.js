// The line editing of the page's terminal, as a terminal in canonical mode
// does it: typed characters are echoed and collected into a line, Backspace
// and Ctrl-U erase, Enter hands the line to the game, Ctrl-D hands over what
// was typed (or, on an empty line, ends the input), Ctrl-C interrupts.
// Escape sequences (arrows, function keys) and other control characters are
// dropped. Pasted text arrives as if typed. Nothing here touches the page,
// so that Node.js can run it too.

'use strict';

// The columns a character takes on a terminal: 2 for East Asian wide and
// full-width characters, 0 for combining marks, 1 for the rest.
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

// Follows the cursor's column through everything written to the terminal,
// so that a typed tab knows how far it reaches. `columns()` is the
// terminal's width.
class ColumnTracker {
  constructor(columns) {
    this.columns = columns;
    this.column = 0;
  }

  advance(text) {
    for (const character of text) {
      const codePoint = character.codePointAt(0);
      if (character === '\n' || character === '\r') {
        this.column = 0;
      } else if (character === '\b') {
        this.column = Math.max(0, this.column - 1);
      } else if (character === '\t') {
        this.column = Math.min(this.columns() - 1, (Math.floor(this.column / 8) + 1) * 8);
      } else if (codePoint >= 0x20 && codePoint !== 0x7f) {
        const width = columnsOf(codePoint);
        this.column = this.column + width > this.columns() ? width : this.column + width;
      }
    }
  }
}

const kCtrlC = '\x03';
const kCtrlD = '\x04';
const kBackspace = '\x08';
const kCtrlU = '\x15';
const kEscape = '\x1b';
const kDelete = '\x7f';

class LineDiscipline {
  // echo(text): shows text on the terminal.
  // column(): the column the cursor stands in.
  // interrupt(): Ctrl-C was typed; nothing more is taken after it.
  constructor({ echo, column, interrupt }) {
    this.echo = echo;
    this.column = column;
    this.interrupt = interrupt;
    this.encoder = new TextEncoder();
    this.typed = []; // the line being edited: { text, columns } a character
    this.ready = []; // lines handed over and not read yet; empty at the end of input
    this.waiting = null; // { resolve, capacity } while the game waits for a line
    this.escape = ''; // the part of an escape sequence seen so far
    this.interrupted = false;
  }

  // Takes what one key sends, or a paste, one character at a time. A key's
  // escape sequence comes whole, so one left unfinished (the Escape key
  // alone) ends with the key.
  receive(data) {
    for (const character of data) {
      if (this.interrupted) return;
      if (this.escape !== '' || character === kEscape) {
        this.skipEscape(character);
      } else if (character === '\r' || character === '\n') {
        this.echo('\r\n');
        this.handOver(this.takeTyped() + '\n');
      } else if (character === kCtrlD) {
        // Like a terminal: what was typed goes without a line end, and
        // nothing typed is the end of input.
        this.handOver(this.takeTyped());
      } else if (character === kCtrlC) {
        this.echo('^C\r\n');
        this.typed = [];
        this.interrupted = true;
        this.interrupt();
      } else if (character === kDelete || character === kBackspace) {
        this.erase();
      } else if (character === kCtrlU) {
        while (this.typed.length > 0) this.erase();
      } else if (character === '\t' || character >= ' ') {
        this.type(character);
      }
    }
    this.escape = '';
  }

  // A promise of the next piece of input, as UTF-8 bytes: a line with its
  // line end, what was typed before Ctrl-D, or nothing at the end of input.
  // At most `capacity` bytes; the rest of a longer line comes next.
  readLine(capacity) {
    return new Promise((resolve) => {
      this.waiting = { resolve, capacity };
      this.serve();
    });
  }

  type(character) {
    const before = this.column();
    const columns =
      character === '\t' ? (Math.floor(before / 8) + 1) * 8 - before : columnsOf(character.codePointAt(0));
    this.typed.push({ text: character, columns });
    this.echo(character);
  }

  erase() {
    const last = this.typed.pop();
    if (last === undefined) return;
    // A tab leaves blank cells behind; anything else is blanked out.
    const cell = last.text === '\t' ? '\b' : '\b \b';
    this.echo(cell.repeat(last.columns));
  }

  takeTyped() {
    const text = this.typed.map((character) => character.text).join('');
    this.typed = [];
    return text;
  }

  handOver(text) {
    this.ready.push(this.encoder.encode(text));
    this.serve();
  }

  serve() {
    if (this.waiting === null || this.ready.length === 0) return;
    const { resolve, capacity } = this.waiting;
    this.waiting = null;
    const next = this.ready[0];
    if (next.length > capacity) {
      this.ready[0] = next.subarray(capacity);
      resolve(next.subarray(0, capacity));
    } else {
      this.ready.shift();
      resolve(next);
    }
  }

  // Escape sequences as keys send them: ESC [ parameters final-byte (CSI),
  // ESC O letter (SS3), or ESC and one character.
  skipEscape(character) {
    this.escape += character;
    const sequence = this.escape;
    if (sequence.length < 2) return;
    const introducer = sequence[1];
    let complete;
    if (introducer === '[') {
      const code = character.codePointAt(0);
      complete = sequence.length > 2 && code >= 0x40 && code <= 0x7e;
    } else if (introducer === 'O') {
      complete = sequence.length === 3;
    } else {
      complete = true;
    }
    if (complete) this.escape = '';
  }
}

if (typeof module !== 'undefined') module.exports = { ColumnTracker, LineDiscipline, columnsOf };
