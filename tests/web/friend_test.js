// Playing a friend on another device, in headless Chromium against the
// real pelsor-server on the loopback (a fresh database, the site of this
// build): golden games for two people typed a line at a time on the device
// whose seat is to answer, each device's screen the golden transcript after
// every line; a third device watches and cannot answer; an answer out of
// turn, and a line too long, are refused with a message and change nothing; a device reloaded
// mid-game is back where the game stands, its friend told it was away and
// back; the server killed mid-game and started again on the same database,
// both devices reconnect and play on to the exact end; a move taken back
// once the friend agrees, refused when not; a game played to its end, both
// devices asking to play again, and the next game on the same link with
// the seats swapped; on a phone (360 × 740 and 740 × 360), what concerns
// the friend in the first screen beside the board, only the device whose
// turn it is offering cells to tap, the first visit offering a friend, and
// nothing wider than the screen; a whole game between Chromium and
// Firefox, where Firefox is installed.
//
//   PELSOR_SERVER_PROGRAM=build/pelsor-server node friend_test.js BUILD_DIR DATA_DIR CHROMIUM

'use strict';

const assert = require('assert');
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromiumTestArguments, openPage, rowsOf, runInChromium, watchTheGame } = require('./page_in_chromium.js');
const { expectRows, focusTerminal, screenAfter } = require('./screen.js');
const { loadGolden } = require('./transcripts.js');
const { removeProfile } = require('./chromium.js');
const { pageTexts } = require('../../web/page_texts.js');

const testArguments = chromiumTestArguments();
const serverProgram = process.env.PELSOR_SERVER_PROGRAM;
if (!serverProgram || !fs.existsSync(serverProgram)) {
  console.log('skipped: no pelsor-server (configure with -DPELSOR_SERVER_PROGRAM=PATH, a native build\'s)');
  process.exit(process.env.CI ? 1 : 77);
}
const { buildDir, dataDir } = testArguments;

// The server, on `listen` (a free port at first, then the same one again),
// its database in `database`; resolves once it says where it listens.
function startServer(database, listen = '127.0.0.1:0') {
  return new Promise((resolve, reject) => {
    const server = spawn(
      serverProgram,
      [`--listen=${listen}`, `--site=${path.resolve(buildDir, 'site')}`, `--database=${database}`],
      { stdio: ['ignore', 'inherit', 'pipe'] },
    );
    let said = '';
    const listening = (chunk) => {
      said += chunk;
      const found = said.match(/listening on (http:\/\/[^\s]+)/);
      if (found === null) return;
      server.stderr.off('data', listening);
      server.stderr.on('data', (more) => process.stderr.write(more));
      resolve({ server, url: found[1].replace(/\/?$/, '/') });
    };
    server.stderr.setEncoding('utf8');
    server.stderr.on('data', listening);
    server.on('exit', (code) => reject(new Error(`pelsor-server exited (${code}) before listening: ${said}`)));
  });
}

const seatText = (page) => page.$eval('#friend-seat', (element) => element.textContent);
const turnOf = (page) => page.$eval('#friend', (panel) => panel.dataset.turn || '');
const messageOf = (page) => page.$eval('#friend-message', (element) => element.textContent);
const heardOf = (page) => page.$$eval('#announce > p', (lines) => lines.map((line) => line.textContent));

// Waits, where the page was watched from its start (not in Firefox), until
// the game waits for an answer; then types the line and Enter.
async function typeLine(page, line) {
  if (page.browser().process() === null || !/firefox/.test(page.browser().process().spawnfile)) {
    await page.waitForFunction(() => window.gameWaits === true);
  }
  await focusTerminal(page);
  if (line !== '') await page.keyboard.type(line);
  await page.keyboard.press('Enter');
}

async function openDevice(browser, problems, url, { viewport, touch } = {}) {
  const device = await openPage(browser, problems, url, {
    viewport,
    touch,
    media: [{ name: 'prefers-reduced-motion', value: 'reduce' }],
    beforeScripts: watchTheGame,
    // The browser's own words for a connection refused while the server
    // is down, which the page meets by trying again.
    expectedInConsole: (message) => /WebSocket connection to .* failed/.test(message.text()),
    waitForLoad: true,
  });
  device.rows = rowsOf(device.page);
  return device;
}

// A friend game made on `creator`'s page; returns the invitation.
async function createGame(creator, language) {
  const { page } = creator;
  await page.waitForSelector('#players option[value="friend"]');
  await page.select('#players', 'friend');
  await page.click('#new-game');
  await page.waitForFunction(() => document.querySelector('#invite').value.includes('?game='));
  const invite = await page.$eval('#invite', (input) => input.value);
  assert.match(invite, /\?game=[0-9a-f]{32}&lang=(ja|en)$/, 'the invitation keeps the language');
  assert.strictEqual(await seatText(page), pageTexts[language].youAreFirst);
  assert.strictEqual(await page.evaluate(() => window.location.href), invite, 'the address is the game\'s');
  return invite;
}

// Waits until the device shows `text` and its page knows whose turn it is.
async function expectDevice(device, text, what) {
  await expectRows(device.rows, text, what);
}

// Plays golden lines from `from` to `to` (exclusive) on the device whose
// seat answers; the closing wait is answered on each device. After every
// line each device shows the golden transcript. `during(at)` runs before
// line `at`.
async function playLines(golden, devices, from, to, during = async () => {}) {
  const [first, second] = devices;
  for (let at = from; at < to; ++at) {
    await during(at);
    for (const device of devices) await expectDevice(device, screenAfter(golden, at), `${device.name}, before line ${at + 1}`);
    const turns = [await turnOf(first.page), await turnOf(second.page)];
    if (turns[0] === 'over') {
      // Each device answers its own closing wait.
      for (const device of devices) await typeLine(device.page, golden.lines[at]);
    } else {
      const mover = turns[0] === 'mine' ? first : second;
      assert.deepStrictEqual(turns.sort(), ['mine', 'theirs'], `line ${at + 1}: one seat to answer`);
      await typeLine(mover.page, golden.lines[at]);
    }
    for (const device of devices) await expectDevice(device, screenAfter(golden, at + 1), `${device.name}, line ${at + 1}`);
  }
}

// An answer out of turn, a watcher's, and a line too long for the server:
// each refused with a message that is said, and nothing changed.
async function checkRefusals(golden, at, devices, watcher, language) {
  const [first, second] = devices;
  const waiting = (await turnOf(first.page)) === 'mine' ? second : first;
  await typeLine(waiting.page, golden.lines[at]);
  await waiting.page.waitForFunction(
    (text) => document.querySelector('#friend-message').textContent === text,
    {},
    pageTexts[language].notYourTurn,
  );
  assert.ok((await heardOf(waiting.page)).includes(pageTexts[language].notYourTurn), 'the refusal is said');
  await typeLine(watcher.page, golden.lines[at]);
  await watcher.page.waitForFunction(
    (text) => document.querySelector('#friend-message').textContent === text,
    {},
    pageTexts[language].watchersCannotPlay,
  );
  for (const device of [...devices, watcher]) {
    await expectDevice(device, screenAfter(golden, at), `${device.name}: nothing changed by a refused answer`);
  }
  // A line the server refuses (longer than 64 bytes) leaves the screen as
  // the game stands, on the device that typed it too.
  const mover = waiting === first ? second : first;
  await typeLine(mover.page, '9'.repeat(65));
  await mover.page.waitForFunction(
    (text) => document.querySelector('#friend-message').textContent === text,
    {},
    pageTexts[language].refused,
  );
  for (const device of [...devices, watcher]) {
    await expectDevice(device, screenAfter(golden, at), `${device.name}: nothing changed by a line refused`);
  }
}

async function checkWholeGame(browser, problems, server, name, language) {
  const golden = await loadGolden(buildDir, dataDir, name);
  const first = { ...(await openDevice(browser, problems, `${server.url()}?lang=${language}`)), name: 'first' };
  const invite = await createGame(first, language);
  const second = { ...(await openDevice(browser, problems, invite)), name: 'second' };
  await second.page.waitForFunction((text) => document.querySelector('#friend-seat').textContent === text, {}, pageTexts[language].youAreSecond);
  const watcher = { ...(await openDevice(browser, problems, invite)), name: 'watcher' };
  await watcher.page.waitForFunction((text) => document.querySelector('#friend-seat').textContent === text, {}, pageTexts[language].youWatch);
  const devices = [first, second];
  const all = [first, second, watcher];
  const { lines } = golden;
  const reloadAt = Math.floor(lines.length / 3);
  const killAt = Math.floor((2 * lines.length) / 3);
  await playLines(golden, all, 0, lines.length, async (at) => {
    if (at === 2) {
      await checkRefusals(golden, at, devices, watcher, language);
      console.log(`${name}: an answer out of turn, a watcher's and a line too long refused, said, nothing changed`);
    }
    if (at === reloadAt) {
      await second.page.reload({ waitUntil: 'load' });
      await expectDevice(second, screenAfter(golden, at), `second, reloaded before line ${at + 1}`);
      assert.strictEqual(await seatText(second.page), pageTexts[language].youAreSecond, 'reloaded: the same seat');
      // The friend was away while the page reloaded, and is back: said so.
      await first.page.waitForFunction(
        (away, back) => {
          const heard = [...document.querySelectorAll('#announce > p')].map((line) => line.textContent);
          return heard.lastIndexOf(back) > heard.lastIndexOf(away) && heard.includes(away);
        },
        {},
        pageTexts[language].friendAway,
        pageTexts[language].friendBack,
      );
      const presence = await first.page.$eval('#friend-presence', (element) => element.textContent);
      assert.strictEqual(presence, pageTexts[language].friendHere, 'back: shown as here');
      console.log(`${name}: reloaded at line ${at + 1}, back where the game stands`);
    }
    if (at === killAt) {
      await server.kill();
      for (const device of all) {
        await device.page.waitForFunction(
          (text) => document.querySelector('#friend-message').textContent === text,
          {},
          pageTexts[language].reconnecting,
        );
      }
      await server.start();
      for (const device of all) {
        await device.page.waitForFunction(() => document.querySelector('#friend-message').textContent === '', { timeout: 60000 });
      }
      console.log(`${name}: the server killed and started again at line ${at + 1}, every device back`);
    }
  });
  for (const device of all) await expectDevice(device, screenAfter(golden, lines.length), `${device.name}: the whole game`);
  // The result as each player knows it: yours or your friend's; the
  // watcher's by seat.
  const says = pageTexts[language];
  for (const device of all) {
    const { result, shown } = await device.page.evaluate(() => ({
      result: window.heardEvents.find((event) => event.type === 'result'),
      shown: document.querySelector('#turn').textContent,
    }));
    let expected = says.draw;
    if (result.outcome !== 'draw' && device.name === 'watcher') expected = (result.outcome === 'first' ? says.firstWins : says.secondWins)(result.difference);
    else if (result.outcome !== 'draw') expected = (result.outcome === device.name ? says.youWin : says.friendWins)(result.difference);
    assert.strictEqual(shown, expected, `${device.name}: the result`);
  }
  console.log(`${name} (${language}): both devices and the watcher show the golden transcript and the result`);
  for (const device of all) await device.context.close();
}

// Undo on the seat that just moved asks the friend: refused, nothing
// changes; agreed, both devices show the game without that move.
async function checkTakeBack(browser, problems, server) {
  const golden = await loadGolden(buildDir, dataDir, 'seed1');
  const first = { ...(await openDevice(browser, problems, `${server.url()}?lang=ja`)), name: 'first' };
  const invite = await createGame(first, 'ja');
  const second = { ...(await openDevice(browser, problems, invite)), name: 'second' };
  await second.page.waitForFunction((text) => document.querySelector('#friend-seat').textContent === text, {}, pageTexts.ja.youAreSecond);
  const devices = [first, second];
  await playLines(golden, devices, 0, 4);
  const mover = (await turnOf(first.page)) === 'mine' ? second : first;
  const other = mover === first ? second : first;
  assert.ok(await mover.page.$eval('#redo', (button) => button.hidden), 'no Redo between friends');
  await mover.page.waitForFunction(() => !document.querySelector('#undo').disabled);
  for (const [accept, button] of [[false, '#refuse-take-back'], [true, '#agree-take-back']]) {
    await mover.page.click('#undo');
    await other.page.waitForSelector('#take-back-request:not([hidden])');
    await other.page.click(button);
    const said = accept ? pageTexts.ja.takeBackAgreed : pageTexts.ja.takeBackRefused;
    await mover.page.waitForFunction((text) => document.querySelector('#friend-message').textContent === text, {}, said);
    await mover.page.waitForFunction(
      (text) => [...document.querySelectorAll('#announce > p')].some((line) => line.textContent === text),
      {},
      said,
    );
  }
  // The last move went (seed1 has no question of which one there), and
  // the game goes on from there as the golden one.
  for (const device of devices) await expectDevice(device, screenAfter(golden, 3), `${device.name}: taken back`);
  await playLines(golden, devices, 3, golden.lines.length);
  console.log('seed1: a take-back refused changes nothing; agreed, both devices take the move back and play on');
  for (const device of devices) await device.context.close();
}

// The result as the player at `device` knows it, `seat` being its seat.
async function expectResult(device, seat, says) {
  const { result, shown } = await device.page.evaluate(() => ({
    result: window.heardEvents.find((event) => event.type === 'result'),
    shown: document.querySelector('#turn').textContent,
  }));
  let expected = says.draw;
  if (result.outcome !== 'draw') expected = (result.outcome === seat ? says.youWin : says.friendWins)(result.difference);
  assert.strictEqual(shown, expected, `${device.name}: the result`);
}

const waitForMessage = (page, text) =>
  page.waitForFunction((said) => document.querySelector('#friend-message').textContent === said, {}, text);

// A game to its end; Play again on each device asks for the next game with
// the same friend: one alone waits (its friend is told, and nothing else
// changes), both start it on the same link with the seats swapped, and the
// next game plays to the golden end with who was second dealing.
async function checkRematch(browser, problems, server) {
  const says = pageTexts.ja;
  const first = { ...(await openDevice(browser, problems, `${server.url()}?lang=ja`)), name: 'first' };
  const invite = await createGame(first, 'ja');
  const second = { ...(await openDevice(browser, problems, invite)), name: 'second' };
  await second.page.waitForFunction((text) => document.querySelector('#friend-seat').textContent === text, {}, says.youAreSecond);
  const devices = [first, second];
  const golden = await loadGolden(buildDir, dataDir, 'seed1');
  await playLines(golden, devices, 0, golden.lines.length);
  for (const device of devices) {
    await device.page.waitForSelector('#play-again:not([hidden])');
    assert.strictEqual(await device.page.$eval('#play-again', (button) => button.textContent), says.playAgainFriend);
  }
  await first.page.click('#play-again');
  await waitForMessage(first.page, says.askedRematch);
  await waitForMessage(second.page, says.friendWantsRematch);
  assert.ok((await heardOf(second.page)).includes(says.friendWantsRematch), 'the request is said');
  assert.ok(await second.page.$eval('#play-again', (button) => button.classList.contains('friend-asks')));
  // Asked alone, nothing has moved: the same game, seat and address.
  for (const [device, seat] of [[first, says.youAreFirst], [second, says.youAreSecond]]) {
    assert.strictEqual(await seatText(device.page), seat, `${device.name}: still in its seat`);
    assert.strictEqual(await device.page.evaluate(() => window.location.href), invite);
    await expectDevice(device, screenAfter(golden, golden.lines.length), `${device.name}: the game waits`);
  }
  await second.page.click('#play-again');
  for (const [device, seat, dealer] of [[first, says.youAreSecond, false], [second, says.youAreFirst, true]]) {
    await device.page.waitForFunction((text) => document.querySelector('#friend-seat').textContent === text, {}, seat);
    await waitForMessage(device.page, says.nextGame(dealer));
    assert.strictEqual(await device.page.evaluate(() => window.location.href), invite, `${device.name}: the same link`);
    assert.strictEqual(await device.page.$eval('#invite', (input) => input.value), invite);
  }
  const next = await loadGolden(buildDir, dataDir, 'second_wins');
  await playLines(next, [second, first], 0, next.lines.length);
  for (const device of devices) await expectDevice(device, screenAfter(next, next.lines.length), `${device.name}: the next game`);
  await expectResult(second, 'first', says);
  await expectResult(first, 'second', says);
  // Reloaded, each device is back in its new seat.
  await first.page.reload({ waitUntil: 'load' });
  await first.page.waitForFunction((text) => document.querySelector('#friend-seat').textContent === text, {}, says.youAreSecond);
  await expectDevice(first, screenAfter(next, next.lines.length - 1), 'first, reloaded after the next game');
  console.log('seed1, then second_wins: both asked to play again, the next game on the same link with the seats swapped');
  for (const device of devices) await device.context.close();
}

// Whether the element is shown and wholly in the first screen (the page
// scrolled to its top).
function inFirstScreen(page, selector) {
  return page.$eval(selector, (element) => {
    window.scrollTo(0, 0);
    const box = element.getBoundingClientRect();
    return box.height > 0 && box.top >= -1 && box.bottom <= window.innerHeight + 1 && box.left >= -1 && box.right <= window.innerWidth + 1;
  });
}

async function expectInFirstScreen(device, selectors, what) {
  for (const selector of selectors) {
    assert.ok(await inFirstScreen(device.page, selector), `${device.name} ${what}: ${selector} in the first screen`);
  }
}

async function expectNoOverflow(device, what) {
  const { scrollWidth, width } = await device.page.evaluate(() => ({
    scrollWidth: document.documentElement.scrollWidth,
    width: window.innerWidth,
  }));
  assert.ok(scrollWidth <= width, `${device.name} ${what}: the page is ${scrollWidth} px wide on a ${width} px screen`);
}

// On a phone held upright and sideways: the first visit offers a friend
// where the server serves the page; the invitation fits, with Share; whose
// turn it is, the friend's presence, the panel's messages and a take-back
// request with Agree and Refuse are in the first screen; only the device
// whose turn it is offers cells, and its turn line says so as yours, the
// other's as your friend's; the invitee is told of no setting changed.
async function checkFirstScreen(browser, problems, server, viewport) {
  const says = pageTexts.ja;
  const size = viewport.join(' × ');
  const options = { viewport, touch: true };
  const first = { ...(await openDevice(browser, problems, `${server.url()}?lang=ja`, options)), name: `first at ${size}` };
  const offered = '#first-visit button[data-players="friend"]';
  await first.page.waitForSelector(`${offered}:not([hidden])`);
  await expectInFirstScreen(first, [offered], 'on a first visit');
  await first.page.tap(offered);
  await first.page.waitForFunction(() => document.querySelector('#invite').value.includes('?game='));
  const invite = await first.page.$eval('#invite', (input) => input.value);
  await expectNoOverflow(first, 'with the invitation');
  assert.ok(await first.page.$eval('#share-invite', (button) => !button.hidden && button.getBoundingClientRect().right <= window.innerWidth));
  if (!(await first.page.evaluate(() => typeof navigator.share === 'function'))) {
    await first.context.overridePermissions(new URL(invite).origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    await first.page.tap('#share-invite');
    await waitForMessage(first.page, says.copied);
    assert.strictEqual(await first.page.evaluate(() => navigator.clipboard.readText()), invite, 'Share copies the invitation');
  }
  const second = { ...(await openDevice(browser, problems, invite, options)), name: `second at ${size}` };
  await second.page.waitForFunction((text) => document.querySelector('#friend-seat').textContent === text, {}, says.youAreSecond);
  assert.strictEqual(await second.page.$eval('#setup-note', (note) => note.textContent), '', 'the invitee changed nothing');
  assert.deepStrictEqual(
    await second.page.$eval('#players', (players) => [players.value, document.querySelector('#level').disabled]),
    ['friend', true],
    'the invitee\'s Players shows the friend game',
  );
  // Come by the invitation on a first visit, the invitee is not asked how
  // to play: its friend's turn and presence stand in the first screen
  // before the deal.
  assert.strictEqual(await second.page.$eval('#first-visit', (card) => card.hidden), true, 'the invitee is not asked how to play');
  await expectInFirstScreen(second, ['#turn', '#friend-seat', '#friend-presence'], 'before the deal');
  const devices = [first, second];
  const golden = await loadGolden(buildDir, dataDir, 'seed1');
  await playLines(golden, devices, 0, 3);
  for (const device of devices) {
    await device.page.waitForFunction((text) => document.querySelector('#friend-presence').textContent === text, {}, says.friendHere);
    await expectNoOverflow(device, 'in the game');
  }
  const mover = (await turnOf(first.page)) === 'mine' ? first : second;
  const waiting = mover === first ? second : first;
  const moverSeat = mover === first ? 'first' : 'second';
  const turnTexts = (text) => [1, 2, 3, 4].map((line) => text(moverSeat === 'first', line));
  assert.ok(turnTexts(says.youToMove).includes(await mover.page.$eval('#turn', (line) => line.textContent)), 'the mover is told it is its turn');
  assert.ok(turnTexts(says.friendToMove).includes(await waiting.page.$eval('#turn', (line) => line.textContent)), 'the other is told it is its friend’s turn');
  assert.ok((await mover.page.$$('#cells button')).length > 0, 'the mover has cells to tap');
  assert.strictEqual((await waiting.page.$$('#cells button')).length, 0, 'the other has none');
  for (const device of devices) await expectInFirstScreen(device, ['#turn', '#friend-seat', '#friend-turn', '#friend-presence', '#cells'], 'in the game');
  // A take-back asked by the one who just moved: Agree and Refuse in the
  // first screen; refused, the message there too.
  await waiting.page.waitForFunction(() => !document.querySelector('#undo').disabled);
  await waiting.page.tap('#undo');
  await mover.page.waitForSelector('#take-back-request:not([hidden])');
  await expectInFirstScreen(mover, ['#take-back-request', '#agree-take-back', '#refuse-take-back'], 'asked to agree');
  await mover.page.tap('#refuse-take-back');
  await waitForMessage(waiting.page, says.takeBackRefused);
  await expectInFirstScreen(waiting, ['#friend-message'], 'refused');
  console.log(`${size}: the friend in the first screen, cells only on the mover's device, no page wider than the screen`);
  for (const device of devices) await device.context.close();
}

// A whole game between Chromium (the first seat) and Firefox (the second),
// where Debian's Firefox is installed.
async function checkFirefox(browser, problems, server) {
  const firefoxProgram = ['/usr/bin/firefox-esr', '/usr/bin/firefox'].find((file) => fs.existsSync(file));
  if (firefoxProgram === undefined) {
    console.log('Firefox: skipped (Debian: firefox-esr)');
    return;
  }
  const golden = await loadGolden(buildDir, dataDir, 'seed1');
  const puppeteer = require(path.resolve(buildDir, 'web/node_modules/puppeteer-core'));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pelsor-firefox-'));
  const firefox = await puppeteer.launch({
    browser: 'firefox',
    executablePath: firefoxProgram,
    headless: true,
    userDataDir: profile,
    extraPrefsFirefox: { 'network.proxy.type': 0, 'app.update.enabled': false },
  });
  try {
    const first = { ...(await openDevice(browser, problems, `${server.url()}?lang=ja`)), name: 'Chromium' };
    const invite = await createGame(first, 'ja');
    const page = await firefox.newPage();
    page.on('pageerror', (error) => problems.push(`Firefox: page error: ${error.message}`));
    await page.goto(invite, { waitUntil: 'load' });
    const second = { page, rows: rowsOf(page), name: 'Firefox' };
    await page.waitForFunction((text) => document.querySelector('#friend-seat').textContent === text, {}, pageTexts.ja.youAreSecond);
    await playLines(golden, [first, second], 0, golden.lines.length);
    console.log('seed1: Chromium and Firefox play one game, each showing the golden transcript');
    await first.context.close();
  } finally {
    await firefox.close();
    removeProfile(profile);
  }
}

runInChromium(testArguments, async (browser, problems) => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'pelsor-friend-'));
  const database = path.join(scratch, 'games.db');
  let running = await startServer(database);
  const port = new URL(running.url).port;
  const server = {
    url: () => running.url,
    // Killed outright, as a crash would, then started again on the same
    // port and database.
    kill: async () => {
      const exited = new Promise((resolve) => running.server.once('exit', resolve));
      running.server.kill('SIGKILL');
      await exited;
    },
    start: async () => {
      running = await startServer(database, `127.0.0.1:${port}`);
    },
  };
  try {
    // The one-file page never offers a friend.
    const { page, context } = await openPage(browser, problems, testArguments.pageUrl, { waitForLoad: true });
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 200)));
    assert.strictEqual(await page.$('#players option[value="friend"]'), null, 'no friend on the one-file page');
    await context.close();
    await checkWholeGame(browser, problems, server, 'second_wins', 'ja');
    await checkWholeGame(browser, problems, server, 'en_draw', 'en');
    await checkTakeBack(browser, problems, server);
    await checkRematch(browser, problems, server);
    await checkFirstScreen(browser, problems, server, [360, 740]);
    await checkFirstScreen(browser, problems, server, [740, 360]);
    await checkFirefox(browser, problems, server);
  } finally {
    running.server.kill('SIGKILL');
    fs.rmSync(scratch, { recursive: true, force: true });
  }
});
