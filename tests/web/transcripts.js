// The golden transcripts as the web tests use them: their names, and the
// text the page shows for each.

'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');

// Every transcript under `dataDir`, by its .in file.
function transcriptNames(dataDir) {
  const names = fs
    .readdirSync(dataDir)
    .filter((file) => file.endsWith('.in'))
    .map((file) => file.slice(0, -3))
    .sort();
  assert.ok(names.length >= 6, `transcripts in ${dataDir}`);
  return names;
}

// A text of the game's catalogue in `language` ('ja' or 'en'), as written
// there.
function catalogueText(language, name) {
  const file = path.join(__dirname, '..', '..', 'src', 'console', 'catalogue', `${language}.texts`);
  const found = fs.readFileSync(file, 'utf8').match(new RegExp(`PELSOR_TEXT\\(${name}, "([^"]*)"\\)`));
  assert.ok(found, `${name} in ${file}`);
  return JSON.parse(`"${found[1]}"`);
}

// Where a game tells its player to read the rules: on the page, its How to
// play, where the transcripts, made at a console, name the manual page.
function withThePagesRules(text) {
  for (const language of ['ja', 'en']) {
    const at = catalogueText(language, 'kRulesAt');
    const manual = at.replace('%s', catalogueText(language, 'kRulesInManual'));
    text = text.replace(manual, at.replace('%s', catalogueText(language, 'kRulesOnPage')));
  }
  return text;
}

// The transcript's Shift_JIS output as the page shows it, in UTF-8; where
// the game met the end of input at a question (its closing wait included),
// the page, like a terminal, ends that question's line.
function shownOnThePage(dataDir, name, readTheEnd) {
  const transcript = fs.readFileSync(path.join(dataDir, `${name}.out`));
  return withThePagesRules(new TextDecoder('shift_jis').decode(transcript)) + (readTheEnd ? '\n' : '');
}

// The game's arguments for the transcript: NAME.args, one per line, if any.
function transcriptArguments(dataDir, name) {
  const file = path.join(dataDir, `${name}.args`);
  if (!fs.existsSync(file)) return [];
  return fs.readFileSync(file, 'utf8').split('\n').filter((line) => line !== '');
}

// A golden transcript as the page's game under Node.js plays it, checked
// against its bytes: the lines typed, and the text up to each wait
// (screen.js, playedUnderNode).
async function loadGolden(buildDir, dataDir, name) {
  // Required here: screen.js plays the game, which the other helpers need not.
  const { playedUnderNode } = require('./screen.js');
  const input = fs.readFileSync(path.join(dataDir, `${name}.in`));
  const game = await playedUnderNode(buildDir, input, transcriptArguments(dataDir, name));
  assert.strictEqual(game.text, shownOnThePage(dataDir, name, game.readTheEnd), `${name} under Node.js`);
  return game;
}

module.exports = { transcriptNames, shownOnThePage, transcriptArguments, loadGolden };
