// The page's game controller under Node.js, without a browser: Undo and
// Redo on a game's record, the game kept in storage for a reload, two tabs
// keeping one game, where a line typed between friends goes, and the game
// going round in circles.
//
//   node controller_test.js

'use strict';

const assert = require('assert');
const {
  GameController,
  GameRecord,
  circleCloses,
  goingRoundInCircles,
  kGameKey,
  kMostKeptLines,
  staysAfter,
} = require('../../web/game_controller.js');
const { PageStorage } = require('../../web/storage.js');

// localStorage as one browser holds it for all its tabs; `refusing` makes
// every write fail, as a full quota does.
class FakeArea {
  constructor() {
    this.items = new Map();
    this.refusing = false;
  }

  getItem(key) {
    return this.items.has(key) ? this.items.get(key) : null;
  }

  setItem(key, value) {
    if (this.refusing) throw new Error('QuotaExceededError');
    this.items.set(key, String(value));
  }

  removeItem(key) {
    this.items.delete(key);
  }
}

// A clock whose timers run when the test says.
class FakeTimers {
  constructor() {
    this.pending = new Map();
    this.next = 1;
  }

  set(run, ms) {
    const id = this.next++;
    this.pending.set(id, { run, ms });
    return id;
  }

  clear(id) {
    this.pending.delete(id);
  }

  runAll() {
    const due = [...this.pending.values()];
    this.pending.clear();
    for (const { run } of due) run();
  }
}

// A tab of the page: its controller over the shared storage, and what it
// said of another tab's game.
function makeTab(area, tabId) {
  const timers = new FakeTimers();
  const tab = { timers, otherTabSaid: [] };
  tab.controller = new GameController({
    storage: new PageStorage(() => area),
    tabId,
    timers,
    otherTabChanged: (saved) => tab.otherTabSaid.push(saved),
  });
  return tab;
}

const session = (args, extra = {}) => ({ record: new GameRecord(args), over: false, replaying: false, ...extra });

// A game played as the page plays it: each step is the seed ('seed'), a
// person's turn answered by the lines given, read one by one (refusals
// then the move), moves pasted and read at once ({ pasted }), or the
// computer's move ('computer'). The controller sees every line handed over.
function play(controller, game, steps) {
  const handOver = (line) => controller.lineHandedOver(game, line);
  for (const step of steps) {
    if (step === 'seed') {
      handOver('7\n');
      game.record.read(2);
    } else if (step === 'computer') {
      game.record.turnBegan();
      game.record.moveTaken(false);
    } else if (step.pasted) {
      // The first move's turn began before the read; the others', after.
      game.record.turnBegan();
      for (const line of step.pasted) handOver(line);
      game.record.read(step.pasted.join('').length);
      for (const [at] of step.pasted.entries()) {
        if (at > 0) game.record.turnBegan();
        game.record.moveTaken(true);
      }
    } else {
      for (const line of step.answers) {
        game.record.turnBegan();
        handOver(line);
        game.record.read(line.length);
      }
      game.record.moveTaken(true);
    }
  }
  return game;
}

// Replays the lines into a new game, as the page plays a game again, with
// the steps that make them.
function replay(controller, args, steps) {
  const game = session(args, { replaying: true });
  play(controller, game, steps);
  game.replaying = false;
  return game;
}

const person = (...answers) => ({ answers });
const kComputer = ['--computer=second', '--level=perfect', '--lang=en'];
const kTwo = ['--lang=en'];

function checkUndoAndRedo() {
  const cases = [
    {
      name: 'against the computer, its reply goes with the move',
      args: kComputer,
      steps: ['seed', person('3\n'), 'computer', person('5\n'), 'computer'],
      undone: ['7\n', '3\n'],
    },
    {
      name: 'between two people here, the last move',
      args: kTwo,
      steps: ['seed', person('3\n'), person('-1\n'), person('5\n')],
      undone: ['7\n', '3\n', '-1\n'],
    },
    {
      name: 'a refused answer goes with the move of its turn',
      args: kTwo,
      steps: ['seed', person('3\n'), person('99\n', 'x\n', '5\n')],
      undone: ['7\n', '3\n'],
    },
    {
      name: 'the first move back to the seed question answered',
      args: kComputer,
      steps: ['seed', person('3\n'), 'computer'],
      undone: ['7\n'],
    },
    {
      name: 'moves pasted in one read are not taken back',
      args: kTwo,
      steps: ['seed', { pasted: ['3\n', '5\n'] }],
      undone: null,
    },
    { name: 'nothing moved by a person', args: kComputer, steps: ['seed', 'computer'], undone: null },
  ];
  for (const { name, args, steps, undone } of cases) {
    const { controller } = makeTab(new FakeArea(), 'tab');
    const game = play(controller, session(args), steps);
    assert.strictEqual(controller.canUndo(game), undone !== null, `${name}: Undo offered`);
    const back = controller.undo(game);
    assert.deepStrictEqual(back, undone === null ? null : { args, lines: undone }, `${name}: Undo`);
    if (undone === null) continue;
    // Redo plays again what Undo took back, whole.
    const again = replay(controller, args, []);
    assert.ok(controller.canRedo(again), `${name}: Redo offered`);
    assert.deepStrictEqual(controller.redo(again), { args, lines: game.record.lines }, `${name}: Redo`);
    assert.ok(!controller.canRedo(again), `${name}: Redo once`);
  }

  // Undo twice, Redo twice: the later move comes back last.
  const { controller } = makeTab(new FakeArea(), 'tab');
  const steps = ['seed', person('3\n'), 'computer', person('5\n'), 'computer'];
  const game = play(controller, session(kComputer), steps);
  const once = controller.undo(game);
  const afterOnce = replay(controller, kComputer, steps.slice(0, 3));
  assert.deepStrictEqual(afterOnce.record.lines, once.lines);
  assert.deepStrictEqual(controller.undo(afterOnce).lines, ['7\n']);
  const afterTwice = replay(controller, kComputer, ['seed']);
  assert.deepStrictEqual(controller.redo(afterTwice).lines, ['7\n', '3\n']);
  assert.deepStrictEqual(controller.redo(afterTwice).lines, ['7\n', '3\n', '5\n']);

  // Something new played after Undo: what was taken back is gone. A game
  // over, or being played again, takes nothing back.
  const fresh = play(controller, session(kComputer), steps);
  controller.undo(fresh);
  const moved = replay(controller, kComputer, steps.slice(0, 3));
  play(controller, moved, [person('9\n')]);
  assert.ok(!controller.canRedo(moved), 'a new move forgets what was taken back');
  assert.ok(!controller.canUndo({ ...moved, over: true }), 'over: no Undo');
  assert.ok(!controller.canUndo({ ...moved, replaying: true }), 'replaying: no Undo');
  assert.strictEqual(controller.undo({ ...moved, over: true }), null);

  // Today's deal, dealt, is played again as its seed.
  const today = new GameRecord(['--computer=second', '--seed=today', '--lang=ja']);
  today.dealt(1234);
  assert.deepStrictEqual(today.args, ['--computer=second', '--seed=1234', '--lang=ja']);
}

function checkKeptGame() {
  const area = new FakeArea();
  const { controller, timers } = makeTab(area, 'one');
  const kept = () => JSON.parse(area.getItem(kGameKey));

  // Kept once the lines settle, not line by line; a game played again is
  // kept once it stands where it was.
  const game = session(kComputer);
  game.record.today = '2026-12-16';
  play(controller, game, ['seed', person('3\n')]);
  assert.strictEqual(area.getItem(kGameKey), null, 'written only after a while');
  assert.strictEqual(timers.pending.size, 1, 'one write however many lines');
  timers.runAll();
  assert.deepStrictEqual(kept(), { args: kComputer, lines: ['7\n', '3\n'], today: '2026-12-16', tab: 'one' });
  assert.deepStrictEqual(controller.savedGame(), kept());
  assert.strictEqual(controller.savedSeed(), '7');

  const replaying = session(kTwo, { replaying: true });
  play(controller, replaying, ['seed']);
  assert.strictEqual(timers.pending.size, 0, 'nothing written while played again');
  replaying.replaying = false;
  controller.replayed(replaying);
  timers.runAll();
  assert.deepStrictEqual(kept().args, kTwo);

  // A game over before the write, or ended, is not kept.
  const ending = play(controller, session(kComputer), ['seed', person('3\n')]);
  ending.over = true;
  controller.ended(ending);
  timers.runAll();
  assert.strictEqual(area.getItem(kGameKey), null, 'ended: forgotten');

  // What a reload cannot play is not offered.
  for (const unreadable of ['{', '{"args":[],"lines":[]}', '{"args":["--lang=en"],"lines":[3]}', 'null']) {
    area.items.set(kGameKey, unreadable);
    assert.strictEqual(controller.savedGame(), null, unreadable);
  }

  // Too many lines to write, or storage refusing: not kept, and nothing
  // left that a reload would play wrong.
  const long = session(kTwo);
  for (let at = 0; at <= kMostKeptLines; ++at) long.record.add('1\n');
  area.setItem(kGameKey, '{"args":["--lang=en"],"lines":["1\\n"]}');
  controller.keep(long);
  assert.ok(long.record.unkept && area.getItem(kGameKey) === null, 'too long: unkept');
  const refused = play(controller, session(kTwo), ['seed']);
  area.refusing = true;
  timers.runAll();
  assert.ok(refused.record.unkept, 'refused: unkept');
  area.refusing = false;

  // The page going away writes the game at once.
  const leaving = play(controller, session(kTwo), ['seed', person('4\n')]);
  controller.pageHidden(leaving);
  assert.deepStrictEqual(kept().lines, ['7\n', '4\n']);
}

function checkTwoTabs() {
  const area = new FakeArea();
  const one = makeTab(area, 'one');
  const two = makeTab(area, 'two');
  const gameTwo = play(two.controller, session(kComputer), ['seed']);
  two.timers.runAll();
  const gameOne = play(one.controller, session(kTwo), ['seed', person('3\n')]);
  one.timers.runAll();

  // Tab two, whose game tab one saved over, says so, and offers that game.
  two.controller.storageChanged(gameTwo);
  assert.deepStrictEqual(two.otherTabSaid[two.otherTabSaid.length - 1].lines, ['7\n', '3\n']);
  assert.deepStrictEqual(two.controller.gameOfOtherTab.lines, ['7\n', '3\n']);
  // Its own is kept off the record: not at its write, not when it goes
  // away, not when it is played again, until a move is made there.
  two.timers.runAll();
  two.controller.pageHidden(gameTwo);
  two.controller.replayed(gameTwo);
  two.timers.runAll();
  assert.strictEqual(JSON.parse(area.getItem(kGameKey)).tab, 'one', "tab one's game stays kept");
  play(two.controller, gameTwo, [person('5\n')]);
  two.timers.runAll();
  assert.strictEqual(JSON.parse(area.getItem(kGameKey)).tab, 'two', 'a move in tab two writes its game');
  assert.strictEqual(two.otherTabSaid[two.otherTabSaid.length - 1], null, 'and it says no more of the other');
  // ... which tab one hears in turn; a write of its own or of its own game
  // says nothing.
  one.controller.storageChanged(gameOne);
  assert.deepStrictEqual(one.controller.gameOfOtherTab.lines, ['7\n', '5\n']);
  two.controller.storageChanged(gameTwo);
  assert.strictEqual(two.controller.gameOfOtherTab, null, 'its own write');
  const three = makeTab(area, 'three');
  const gameThree = play(three.controller, session(kComputer), ['seed', person('5\n')]);
  three.controller.storageChanged(gameThree);
  assert.strictEqual(three.controller.gameOfOtherTab, null, 'the same game');

  // Taken up in tab one: that game, and nothing of its own to play again.
  const taken = one.controller.takeOtherTabGame();
  assert.deepStrictEqual({ args: taken.args, lines: taken.lines }, { args: kComputer, lines: ['7\n', '5\n'] });
  assert.strictEqual(one.controller.gameOfOtherTab, null);
  assert.strictEqual(one.controller.takeOtherTabGame(), null);

  // The kept game removed elsewhere (a game ended or begun there): a tab
  // keeps its own again, unless it is over or has no line.
  area.removeItem(kGameKey);
  one.controller.storageChanged(gameOne);
  assert.strictEqual(JSON.parse(area.getItem(kGameKey)).tab, 'one');
  area.removeItem(kGameKey);
  one.controller.storageChanged({ ...gameOne, over: true });
  one.controller.storageChanged(session(kTwo));
  assert.strictEqual(area.getItem(kGameKey), null);
}

function checkFriendLines() {
  const { controller } = makeTab(new FakeArea(), 'tab');
  const cases = [
    [{ friend: null, feeding: false, replaying: false }, false, 'game'],
    [{ friend: {}, feeding: false, replaying: false }, false, 'server'],
    [{ friend: {}, feeding: true, replaying: false }, false, 'game'],
    [{ friend: {}, feeding: false, replaying: true }, false, 'game'],
    [{ friend: {}, feeding: false, replaying: false }, true, 'game'],
  ];
  for (const [game, over, goesTo] of cases) {
    assert.strictEqual(controller.lineGoesTo(game, over), goesTo, JSON.stringify({ game, over }));
  }
}

function checkCircles() {
  // The codes taken one after the other (-1 the +): where the circle
  // closes (said once) and where the game is in it (shown).
  const cases = [
    { codes: [-1, -1, -1, -1, 5], closes: [false, true, false, false, false], inIt: [false, true, true, true, false] },
    { codes: [-1, 3, -1, 0, -1], closes: [false, false, false, false, false], inIt: [false, false, false, false, false] },
    { codes: [4, -1, -1, 2, -1, -1], closes: [false, false, true, false, false, true], inIt: [false, false, true, false, false, true] },
  ];
  for (const { codes, closes, inIt } of cases) {
    let stays = 0;
    const closed = [];
    const circling = [];
    for (const code of codes) {
      stays = staysAfter(stays, code);
      closed.push(circleCloses(stays));
      circling.push(goingRoundInCircles(stays));
    }
    assert.deepStrictEqual(closed, closes, `closes: ${codes}`);
    assert.deepStrictEqual(circling, inIt, `in circles: ${codes}`);
  }
}

checkUndoAndRedo();
checkKeptGame();
checkTwoTabs();
checkFriendLines();
checkCircles();
console.log('the controller: all checks passed');
