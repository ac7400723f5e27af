// The page's game under Node.js plays every golden transcript, typed line by
// line and pasted at once: its UTF-8 output is the transcript's Shift_JIS
// output, character for character.
//
//   node transcripts_under_node.js BUILD_DIR DATA_DIR

'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { play } = require('../../web/play_in_node.cjs');
const { shownOnThePage, transcriptArguments, transcriptNames } = require('./transcripts.js');

const [buildDir, dataDir] = process.argv.slice(2);

(async () => {
  for (const name of transcriptNames(dataDir)) {
    const input = fs.readFileSync(path.join(dataDir, `${name}.in`));
    for (const pasted of [false, true]) {
      const args = transcriptArguments(dataDir, name);
      const { output, readTheEnd, waits } = await play(buildDir, input, { pasted, args });
      const expected = shownOnThePage(dataDir, name, readTheEnd);
      // Every line of the input answers something: the browsers type the
      // transcript line by line, each where the game waits for it.
      const lines = input.toString('utf8').split('\n').filter((line, at, all) => at < all.length - 1 || line !== '');
      if (!pasted && !readTheEnd) assert.strictEqual(waits.length, lines.length, `${name}: every line of the input is read`);
      const shown = new TextDecoder('utf-8', { fatal: true }).decode(output);
      assert.strictEqual(shown, expected, `${name}${pasted ? ', pasted' : ''}`);
    }
    console.log(`${name}: the same`);
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
