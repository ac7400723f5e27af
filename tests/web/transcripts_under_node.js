// The page's game under Node.js plays every golden transcript: its UTF-8
// output is the transcript's Shift_JIS output, character for character.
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
    const { output, readTheEnd } = await play(buildDir, fs.readFileSync(path.join(dataDir, `${name}.in`)));
    const transcript = fs.readFileSync(path.join(dataDir, `${name}.out`));
    const expected = new TextDecoder('shift_jis').decode(transcript) + (readTheEnd ? '\n' : '');
    assert.strictEqual(new TextDecoder('utf-8', { fatal: true }).decode(output), expected, name);
    console.log(`${name}: the same`);
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
