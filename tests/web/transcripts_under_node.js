// The page's game under Node.js plays every golden transcript, typed line by
// line and pasted at once: its UTF-8 output is the transcript's Shift_JIS
// output, character for character.
// Where the game meets the end of input at a question (its closing wait
// included), the page, like a terminal, ends that question's line.
//
//   node transcripts_under_node.js BUILD_DIR DATA_DIR

'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { play } = require('../../web/play_in_node.js');

const [buildDir, dataDir] = process.argv.slice(2);


(async () => {
  const names = fs
    .readdirSync(dataDir)
    .filter((file) => file.endsWith('.in'))
    .map((file) => file.slice(0, -3));
  assert.ok(names.length >= 6, `transcripts in ${dataDir}`);
  for (const name of names) {
    const input = fs.readFileSync(path.join(dataDir, `${name}.in`));
    const transcript = fs.readFileSync(path.join(dataDir, `${name}.out`));
    for (const pasted of [false, true]) {
      const { output, readTheEnd } = await play(buildDir, input, { pasted });
      const expected = new TextDecoder('shift_jis').decode(transcript) + (readTheEnd ? '\n' : '');
      const shown = new TextDecoder('utf-8', { fatal: true }).decode(output);
      assert.strictEqual(shown, expected, `${name}${pasted ? ', pasted' : ''}`);
    }
    console.log(`${name}: the same`);
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
