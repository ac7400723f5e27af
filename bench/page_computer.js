// The computer's time to answer on the page's game under Node.js: over two
// hundred deals, the person passes (-1) at every move and the perfect
// computer answers; each answer is timed from the person's line handed
// over to the game to the moment the page is asked to pause before showing
// the computer's answer. The first answer of a game solves the deal's whole
// game and is counted apart. Prints the mean and the longest of each.
//
//   node bench/page_computer.js BUILD_DIR

'use strict';

const { play } = require('../web/play_in_node.cjs');

const [buildDir] = process.argv.slice(2);
const kDeals = 200;

(async () => {
  const firsts = [];
  const times = [];
  for (let seed = 0; seed < kDeals; ++seed) {
    let handedOver = null;
    let answers = 0;
    const input = Buffer.from(`${seed}\n` + '-1\n'.repeat(20));
    await play(buildDir, input, {
      args: ['--computer=second'],
      pause: () => {
        if (handedOver !== null) (answers++ === 0 ? firsts : times).push(performance.now() - handedOver);
        handedOver = null;
      },
      // Timed from each read: the person's line goes to the game at once.
      write: () => {},
      onRead: () => {
        handedOver = performance.now();
      },
    });
  }
  const mean = (list) => list.reduce((sum, t) => sum + t, 0) / list.length;
  console.log(
    `web page under Node.js, the perfect computer's first move of a game (it solves the deal): ` +
      `mean ${mean(firsts).toFixed(1)} ms, longest ${Math.max(...firsts).toFixed(1)} ms (${firsts.length} games); ` +
      `its other moves: mean ${(mean(times) * 1000).toFixed(1)} us, ` +
      `longest ${(Math.max(...times) * 1000).toFixed(1)} us (${times.length} moves)`,
  );
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
