// The page terminal's line editing, key by key: what the game gets and what
// the screen is sent.
//
//   node line_discipline_test.js

'use strict';

const assert = require('assert');
const { ColumnTracker, LineDiscipline, TerminalFeed, columnsOf } = require('../../web/terminal.js');
const { screenRows } = require('./screen.js');

// A discipline with its echo collected, its reads queued, and the column
// followed as the page follows it.
function makeTerminal(startColumn = 0) {
  const tracker = new ColumnTracker(() => 80);
  tracker.column = startColumn;
  const terminal = { echoed: '', interrupted: false };
  terminal.discipline = new LineDiscipline({
    echo: (text) => {
      tracker.advance(text);
      terminal.echoed += text;
    },
    column: () => tracker.column,
    interrupt: () => {
      terminal.interrupted = true;
    },
  });
  return terminal;
}

// Everything handed over so far, one string a read; reads that would wait
// are not made.
async function handedOver(discipline, capacity = 65536, mostLines = Infinity) {
  const reads = [];
  while (discipline.ready.length > 0) {
    reads.push(new TextDecoder().decode(await discipline.readLine(capacity, mostLines)));
  }
  return reads;
}

const cases = [
  // [what the keys send, the reads the game gets, what the screen is sent]
  ['12\r', ['12\n'], '12\r\n'],
  ['1\r2\n', ['1\n2\n'], '1\r\n2\r\n'],
  ['19\x7f2\r', ['12\n'], '19\b \b2\r\n'],
  ['19\b2\r', ['12\n'], '19\b \b2\r\n'],
  ['\x7f\x7f5\r', ['5\n'], '5\r\n'],
  ['５\x7f5\r', ['5\n'], '５\b \b\b \b5\r\n'],
  ['123\x15-1\r', ['-1\n'], '123\b \b\b \b\b \b-1\r\n'],
  ['5\x04', ['5'], '5'],
  ['\x04', [''], ''],
  ['5\x04\x04', ['5', ''], '5'],
  ['\x1b[A\x1b[1;5C\x1bOP\x1b[15~\x1bx7\r', ['7\n'], '7\r\n'],
  ['\x01\x02\x1a8\r', ['8\n'], '8\r\n'],
  ['  \t0\r', ['  \t0\n'], '  \t0\r\n'],
  ['\t\x7f1\r', ['1\n'], '\t\b\b\b\b\b\b\b\b1\r\n'],
  ['４２\r', ['４２\n'], '４２\r\n'],
];

// The terminal fed a batch at a time: a batch of more lines than it holds
// drops lines, yet the rows it holds are those of every byte written, in
// whatever batches the text comes; a reset drops what came before it, and
// nothing before an escape sequence is dropped.
function checkTerminalFeed() {
  const holds = 30;
  const lines = [];
  // Most of a row or less, as the game's lines are; some wrapped.
  for (let i = 0; i < 400; ++i) lines.push(`${i}: ${i % 23 === 0 ? '先行(横) 12'.repeat(i % 9) : ''}${'+'.repeat(i % 31)}`);
  const text = `${lines.join('\n')}\n後攻(縦): `;
  const lastRows = (written) => screenRows(written).slice(-holds);
  for (const [pieceLength, piecesABatch] of [[7, 1], [13, 5], [200, 3], [997, 3], [text.length, 1]]) {
    const feed = new TerminalFeed();
    let written = '';
    let pieces = 0;
    for (let at = 0; at < text.length; at += pieceLength) {
      feed.add(text.slice(at, at + pieceLength));
      pieces += 1;
      if (pieces % piecesABatch === 0 || at + pieceLength >= text.length) {
        written += feed.take(holds);
        const given = text.slice(0, at + pieceLength);
        assert.deepStrictEqual(lastRows(written), lastRows(given), `pieces of ${pieceLength}, ${piecesABatch} a batch, to ${at}`);
      }
    }
    assert.ok(feed.empty);
    if (pieceLength * piecesABatch > 2000) assert.ok(written.length < text.length / 2, 'the lines scrolled out unseen are dropped');
  }

  const reset = new TerminalFeed();
  reset.add('the last game\n');
  reset.reset();
  assert.ok(!reset.empty);
  reset.add(text);
  const afterReset = reset.take(holds);
  assert.ok(afterReset.startsWith('\x1bc\x1b[?45h') && !afterReset.includes('the last game'));
  assert.deepStrictEqual(lastRows(afterReset.slice(8)), lastRows(text));

  const escaped = new TerminalFeed();
  escaped.add(`${text}\x1b[?45h\n${text}`);
  assert.strictEqual(escaped.take(holds * 100), `${text}\x1b[?45h\n${text}`, 'nothing cut where it all fits');
  escaped.add(`${text}\x1b[?45h\n1\n`);
  assert.strictEqual(escaped.take(holds), `${text}\x1b[?45h\n1\n`, 'nothing cut before an escape');
}

(async () => {
  for (const [keys, reads, echoed] of cases) {
    const terminal = makeTerminal();
    terminal.discipline.receive(keys);
    assert.deepStrictEqual(await handedOver(terminal.discipline), reads, JSON.stringify(keys));
    assert.strictEqual(terminal.echoed, echoed, JSON.stringify(keys));
  }

  // A tab reaches the next multiple of eight columns from where it is typed,
  // after a prompt too; Backspace takes the cursor back over all of it.
  const afterPrompt = makeTerminal(13);
  afterPrompt.discipline.receive('\t\x7f');
  assert.strictEqual(afterPrompt.echoed, '\t\b\b\b');

  // The Escape key alone is dropped, and takes nothing typed after it.
  const escape = makeTerminal();
  for (const key of ['1', '\x1b', '２', '\x1b[24~', '2', '\r']) escape.discipline.receive(key);
  assert.deepStrictEqual(await handedOver(escape.discipline), ['1２2\n']);

  // A paste of many lines is taken as if typed: every line is echoed as it
  // comes, and the game gets them all in one read, up to the read's
  // capacity; a Ctrl-D hands over what was typed, and an end of input comes
  // as a read of its own.
  const pasted = makeTerminal();
  pasted.discipline.receive('1\r4\r10\r');
  assert.strictEqual(pasted.echoed, '1\r\n4\r\n10\r\n');
  assert.deepStrictEqual(await handedOver(pasted.discipline), ['1\n4\n10\n']);
  pasted.discipline.receive('2\r3\x04\x045\r');
  assert.deepStrictEqual(await handedOver(pasted.discipline), ['2\n3', '', '5\n']);
  // Lines are not split to fill a read; only a line longer than a read is.
  pasted.discipline.receive('1\r22\r' + '3'.repeat(10) + '\r4\r');
  assert.deepStrictEqual(await handedOver(pasted.discipline, 5), ['1\n22\n', '33333', '33333', '\n4\n']);
  // Asked for one line a read, the game gets each line alone, a long one
  // still split at the capacity.
  pasted.discipline.receive('1\r22\r' + '3'.repeat(6) + '\r4\x04');
  assert.deepStrictEqual(await handedOver(pasted.discipline, 5, 1), ['1\n', '22\n', '33333', '3\n', '4']);

  // A read made before anything is typed waits for the line.
  const waiting = makeTerminal();
  const read = waiting.discipline.readLine(100);
  waiting.discipline.receive('3');
  waiting.discipline.receive('\r');
  assert.strictEqual(new TextDecoder().decode(await read), '3\n');

  // Ctrl-C interrupts, drops the line being typed, and nothing is taken
  // after it.
  const interrupted = makeTerminal();
  interrupted.discipline.receive('12\x0334\r');
  assert.ok(interrupted.interrupted);
  assert.strictEqual(interrupted.echoed, '12^C\r\n');
  assert.deepStrictEqual(await handedOver(interrupted.discipline), []);

  // Widths: the board's ASCII, Japanese full-width, and combining marks.
  assert.deepStrictEqual(
    ['5', '+', 'あ', '５', '先', '！', '\u0301'].map((c) => columnsOf(c.codePointAt(0))),
    [1, 1, 2, 2, 2, 2, 0],
  );
  checkTerminalFeed();
  console.log(`${cases.length + 9} checks passed`);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
