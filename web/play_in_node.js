// Plays the page's game under Node.js, as the page's terminal hands it
// input: standard input is taken one line a read, a last line without a line
// end as Ctrl-D hands it over, then the end of input. The game's output
// (UTF-8) goes to standard output.
//
//   node play_in_node.js BUILD_DIR < answers

'use strict';

const fs = require('fs');
const path = require('path');

// The pieces of input one read after another: each line with its line end,
// then what follows the last line end, if anything.
function splitIntoReads(input) {
  const reads = [];
  let start = 0;
  for (let end = input.indexOf(10); end !== -1; end = input.indexOf(10, start)) {
    reads.push(input.subarray(start, end + 1));
    start = end + 1;
  }
  if (start < input.length) reads.push(input.subarray(start));
  return reads;
}

// Collects bytes in one buffer that doubles as it fills.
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

// Plays one game from `input` (bytes); resolves to the output (bytes),
// where in it the game waited for each read, and whether it read the end of
// input.
function play(buildDir, input) {
  const createPelsor = require(path.resolve(buildDir, 'pelsor.js'));
  const reads = splitIntoReads(input);
  let next = 0;
  const output = new Collector();
  const waits = [];
  return new Promise((resolve) => {
    createPelsor({
      wasmBinary: fs.readFileSync(path.join(buildDir, 'pelsor.wasm')),
      page: {
        readLine: async (capacity) => {
          waits.push(output.size);
          if (next === reads.length) return new Uint8Array(0);
          const piece = reads[next];
          if (piece.length <= capacity) {
            ++next;
            return piece;
          }
          reads[next] = piece.subarray(capacity);
          return piece.subarray(0, capacity);
        },
        write: (bytes) => output.add(bytes),
        close: () =>
          resolve({ output: output.bytes(), waits, readTheEnd: waits.length > reads.length }),
      },
    });
  });
}

if (require.main === module) {
  const [buildDir] = process.argv.slice(2);
  play(buildDir, fs.readFileSync(0)).then(({ output }) => fs.writeSync(1, output));
}

module.exports = { play };
