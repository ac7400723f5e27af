// Plays the page's game under Node.js. Standard input goes through the
// page's line editing, --typed one line each time the game waits (each line
// with its line end, a last one without as Ctrl-D hands it over), or
// --pasted at once; or, --piped, to the game as it stands, in blocks as a
// pipe hands them over, which measures the game alone. Then the end of
// input. The game's output (UTF-8) goes to standard output.
//
//   node play_in_node.cjs [--typed | --pasted | --piped] BUILD_DIR [GAME ARGUMENTS] < answers

'use strict';

const fs = require('fs');
const path = require('path');
const { LineDiscipline } = require('./terminal.js');

const kCtrlD = '\x04';

// The page's line editing, with the keys that `input` (bytes) is typed
// with, handed over one line each time the game waits or all at once.
function keyboard(input, pasted) {
  const discipline = new LineDiscipline({ echo: () => {}, column: () => 0, interrupt: () => {} });
  const text = input.toString('utf8');
  // A last line without a line end goes with Ctrl-D; then Ctrl-D on an
  // empty line.
  const keys = pasted ? [text] : text.split(/(?<=\n)/).filter((line) => line !== '');
  if (keys.length > 0 && !keys[keys.length - 1].endsWith('\n')) keys[keys.length - 1] += kCtrlD;
  keys.push(kCtrlD);
  let typed = 0;
  return (capacity) => {
    if (discipline.ready.length === 0 && typed < keys.length) discipline.receive(keys[typed++]);
    return discipline.readLine(capacity);
  };
}

// Hands `input` (bytes) over in blocks as large as the reads, as a pipe,
// each ending at a line end where one fits: the game takes what it reads
// for typing, and a block that ends inside a line for a line cut short.
function pipe(input) {
  let at = 0;
  return async (capacity) => {
    let block = input.subarray(at, at + capacity);
    const lineEnd = block.lastIndexOf(10);
    if (at + block.length < input.length && lineEnd !== -1) block = block.subarray(0, lineEnd + 1);
    at += block.length;
    return block;
  };
}

// Collects bytes in one buffer that doubles as it fills: the game's writes
// are views of its memory, valid during the call only.
class Collector {
  constructor() {
    this.buffer = Buffer.allocUnsafe(1 << 16);
    this.size = 0;
  }

  add(bytes) {
    if (this.size + bytes.length > this.buffer.length) {
      const larger = Buffer.allocUnsafe(Math.max(2 * this.buffer.length, this.size + bytes.length));
      this.buffer.copy(larger, 0, 0, this.size);
      this.buffer = larger;
    }
    this.buffer.set(bytes, this.size);
    this.size += bytes.length;
  }

  bytes() {
    return this.buffer.subarray(0, this.size);
  }
}

// Plays one game from `input` (bytes), typed, pasted or piped; resolves to
// the output (bytes; or, given `write`, nothing: it gets each piece as the
// game writes it), where in it the game waited for each read, and whether
// it read the end of input.
// The game gets `args` as its command line. `pause`, if given, is called
// where the page pauses before an answer of the computer; `onRead` as each
// read hands its bytes to the game.
function play(
  buildDir,
  input,
  { pasted = false, piped = false, write = null, args = [], pause = null, onRead = null } = {},
) {
  const createPelsor = require(path.resolve(buildDir, 'pelsor.js'));
  const read = piped ? pipe(input) : keyboard(input, pasted);
  const output = new Collector();
  const waits = [];
  let readTheEnd = false;
  return new Promise((resolve) => {
    createPelsor({
      wasmBinary: fs.readFileSync(path.join(buildDir, 'pelsor.wasm')),
      arguments: args,
      page: {
        readLine: async (capacity) => {
          waits.push(output.size);
          const bytes = await read(capacity);
          if (bytes.length === 0) readTheEnd = true;
          if (onRead !== null) onRead();
          return bytes;
        },
        write: (bytes) => (write === null ? output.add(bytes) : write(bytes)),
        close: () => resolve({ output: output.bytes(), waits, readTheEnd }),
        ...(pause === null ? {} : { pause: async () => pause() }),
      },
    });
  });
}

if (require.main === module) {
  const args = process.argv.slice(2);
  const mode = ['--typed', '--pasted', '--piped'].includes(args[0]) ? args.shift() : '--typed';
  const options = { pasted: mode === '--pasted', piped: mode === '--piped' };
  // After the build tree, the game's own arguments.
  play(args[0], fs.readFileSync(0), {
    ...options,
    args: args.slice(1),
    write: (bytes) => fs.writeSync(1, bytes),
  });
}

module.exports = { play };
