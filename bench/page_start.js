// The time from opening pelsor.html (file://) to the seed prompt in the
// page's terminal, to the board with its seed question painted, to the
// board playing (its Deal button taking a tap, which is given at once), and
// to that deal shown on the board, in headless Chromium or Firefox, over
// several loads: prints the median, the minimum and the maximum in
// milliseconds of each. The loads share one browser context (the browser's
// caches warm), or with `cold` each has a fresh one, and with `cold-slow`
// also a CPU slowed four times, as a phone's, on a phone's screen (390 ×
// 844), with the longest task from the navigation to the deal on the board
// (Chromium only); there the transcript starts closed and its terminal is
// not built, and the first figure is instead the longest task in the three
// seconds after the deal, and last the longest of the page's own three
// scripts at its start (its first paint, the views, the game started),
// which the page measures. With `floor`, the yardstick for that: the
// longest task in the first two seconds of a page of three lines opened the
// same way, the browser's own work on any page.
// With `paste`, instead the longest stall of the page while a paste of
// 100 000 lines is played (a timer that should tick every 10 ms, held up by
// tasks and by the frames drawn between them) and the longest task (0 where
// none took over 50 ms), over the loads (Chromium only: Firefox gives a
// script's paste no text); with `paste5000`, the same for 5 000 lines, and
// how many lines the live region said meanwhile; with
// `taps`, the longest task while a game is played by tapping its board
// (Chromium only).
//
//   node bench/page_start.js BUILD_DIR chromium|firefox BROWSER LOADS [cold|cold-slow|paste|taps]

'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');

const [buildDir, engine, program, loads, what] = process.argv.slice(2);
const puppeteer = require(path.resolve(buildDir, 'web/node_modules/puppeteer-core'));

// Run in the page: pastes the seed 1 and lines - 1 passes (-1), and
// returns the longest gap between ticks of a 10 ms timer, the longest task,
// and the lines added to the live region, in ten seconds.
async function longestStallOfAPaste(lines) {
  let said = 0;
  const heard = new MutationObserver((changes) => {
    for (const change of changes) said += change.addedNodes.length;
  });
  heard.observe(document.querySelector('#announce'), { childList: true });
  let longestTask = 0;
  const tasks = new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) longestTask = Math.max(longestTask, entry.duration);
  });
  tasks.observe({ type: 'longtask', buffered: false });
  let last = performance.now();
  let longest = 0;
  const timer = setInterval(() => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
  }, 10);
  const data = new DataTransfer();
  data.setData('text/plain', '1\n' + '-1\n'.repeat(lines - 1));
  document
    .querySelector('.xterm-helper-textarea')
    .dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  const start = performance.now();
  while (performance.now() - start < 10000) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  clearInterval(timer);
  tasks.disconnect();
  heard.disconnect();
  return { longest, longestTask, said };
}

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pelsor-bench-'));
  // A heading, a line of Japanese and a button.
  const blankPage = path.join(profile, 'blank.html');
  fs.writeFileSync(
    blankPage,
    '<!DOCTYPE html><html lang="ja"><meta charset="utf-8"><meta name="viewport" content="width=device-width">' +
      '<title>-</title><h1>pelsor</h1><p>数を取り合うゲーム</p><button>English</button></html>',
  );
  const browser = await puppeteer.launch({
    browser: engine === 'firefox' ? 'firefox' : 'chrome',
    executablePath: program,
    headless: true,
    userDataDir: profile,
    args: engine === 'chromium' ? ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'] : [],
  });
  const times = [];
  const taskTimes = [];
  const boardTimes = [];
  const playableTimes = [];
  const dealtTimes = [];
  const saidCounts = [];
  const scriptTimes = [];
  const pasting = what === 'paste' || what === 'paste5000';
  for (let load = 0; load < Number(loads); ++load) {
    // Taps: a fresh context too, so that no game of the last load is resumed.
    const floor = what === 'floor';
    const slow = what === 'cold-slow' || floor;
    const cold = what === 'cold' || slow || what === 'taps';
    const context = cold ? await browser.createBrowserContext() : null;
    const page = context ? await context.newPage() : await browser.newPage();
    await page.evaluateOnNewDocument(() =>
      Object.defineProperty(navigator, 'languages', { get: () => ['ja'], configurable: true }),
    );
    // When the board shows its seed question: drawn (first_paint.js) and
    // painted; when it plays: its Deal button takes a tap, tapped then (not
    // when pasting or tapping a game of seed 1); when that deal is on the
    // board; and when the terminal shows the seed prompt.
    const tapDeal = !pasting && what !== 'taps';
    await page.evaluateOnNewDocument((tapDeal) => {
      new MutationObserver((changes, observer) => {
        const now = performance.now();
        const turn = document.querySelector('#turn');
        if (!window.boardDrawnAt && turn && turn.textContent !== '' && document.querySelectorAll('#cells .cell').length === 16) {
          window.boardDrawnAt = now;
        }
        const deal = document.querySelector('#deal');
        if (!window.playableAt && deal && !deal.disabled) {
          window.playableAt = now;
          // A tap is a task of its own, never part of the one that enabled
          // the button.
          if (tapDeal) window.setTimeout(() => deal.click(), 0);
        }
        if (!window.dealtAt && document.querySelector('#cells button')) window.dealtAt = now;
        const rows = document.querySelectorAll('.xterm-rows > div');
        if (!window.terminalAt && [...rows].some((row) => row.textContent.includes('(自然数を入力):'))) window.terminalAt = now;
        const transcriptClosed = document.querySelector('#transcript.collapsed') !== null;
        if (!window.terminalAt && transcriptClosed) window.terminalAt = -1;
        if (window.boardDrawnAt && window.playableAt && window.terminalAt && (window.dealtAt || !tapDeal)) observer.disconnect();
      }).observe(document, { childList: true, subtree: true, characterData: true, attributes: true });
    }, tapDeal);
    if (slow) {
      const session = await page.createCDPSession();
      await session.send('Emulation.setCPUThrottlingRate', { rate: 4 });
      await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
      // Every task from the start, the page's first script included.
      await page.evaluateOnNewDocument(() => {
        window.tasksBeforeDeal = [];
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) window.tasksBeforeDeal.push([entry.startTime, entry.duration]);
        }).observe({ type: 'longtask', buffered: true });
      });
    }
    if (what === 'taps') {
      await page.evaluateOnNewDocument(() => {
        window.longestTask = 0;
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) window.longestTask = Math.max(window.longestTask, entry.duration);
        }).observe({ type: 'longtask', buffered: false });
      });
    }
    if (floor) {
      await page.goto(`file://${blankPage}`, { waitUntil: 'load' });
      await new Promise((resolve) => setTimeout(resolve, 2000));
      times.push(await page.evaluate(() => Math.max(0, ...window.tasksBeforeDeal.map(([, duration]) => duration))));
      await context.close();
      continue;
    }
    await page.goto(`file://${path.resolve(buildDir, 'pelsor.html')}`, { waitUntil: 'domcontentloaded' });
    // Checked at every change of the page; the time origin is the start of
    // the navigation.
    const shown = await page.waitForFunction(
      (tapDeal) => window.boardDrawnAt && window.terminalAt && (window.dealtAt || !tapDeal) && window.terminalAt,
      { polling: 100, timeout: 60000 },
      tapDeal,
    );
    if (pasting) {
      const { longest, longestTask, said } = await page.evaluate(longestStallOfAPaste, what === 'paste' ? 100000 : 5000);
      times.push(longest);
      taskTimes.push(longestTask);
      saidCounts.push(said);
    } else if (what === 'taps') {
      await shown.jsonValue();
      await page.keyboard.type('1');
      await page.keyboard.press('Enter');
      await page.evaluate(() => {
        window.longestTask = 0;
      });
      // A tap on the first tappable cell, once the board is drawn (a frame
      // after each event), until the game is over.
      for (let tap = 0; tap < 400; ++tap) {
        const state = await page.evaluate(async () => {
          await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
          if (document.querySelector('#board-view.over')) return 'over';
          const button = document.querySelector('#cells button');
          if (button) button.click();
          return button ? 'tapped' : 'waiting';
        });
        if (state === 'over') break;
      }
      times.push(await page.evaluate(() => window.longestTask));
    } else {
      const terminalAt = await shown.jsonValue();
      const boardAt = await page.evaluate(() => {
        const paint = performance.getEntriesByName('first-contentful-paint')[0];
        return Math.max(window.boardDrawnAt, paint ? paint.startTime : 0);
      });
      times.push(terminalAt);
      boardTimes.push(boardAt);
      playableTimes.push(await page.evaluate(() => window.playableAt));
      dealtTimes.push(await page.evaluate(() => window.dealtAt));
      if (what === 'cold-slow') {
        // In the three seconds after the deal: what a player tapping at
        // once would meet.
        await new Promise((resolve) => setTimeout(resolve, 3000));
        times[times.length - 1] = await page.evaluate(() =>
          Math.max(
            0,
            ...window.tasksBeforeDeal
              .filter(([start]) => start >= window.dealtAt && start < window.dealtAt + 3000)
              .map(([, duration]) => duration),
          ),
        );
        // The page's own scripts at its start: the first paint and the
        // start (the game, the views), each measured by the page.
        scriptTimes.push(
          await page.evaluate(() =>
            Math.max(
              ...['pelsor: first paint', 'pelsor: start', 'pelsor: game started'].map((name) => performance.getEntriesByName(name)[0].duration),
            ),
          ),
        );
        // Tasks that began before the deal was on the board.
        taskTimes.push(
          await page.evaluate(() =>
            Math.max(0, ...window.tasksBeforeDeal.filter(([start]) => start < window.dealtAt).map(([, duration]) => duration)),
          ),
        );
      }
    }
    // A fresh context goes with its page.
    if (context) await context.close();
    else await page.close();
  }
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  const spread = (values) => {
    values.sort((a, b) => a - b);
    const median = values[Math.floor((values.length - 1) / 2)];
    return `${median.toFixed(1)} ${values[0].toFixed(1)} ${values[values.length - 1].toFixed(1)}`;
  };
  // The terminal's seed prompt; then, where measured, the board's paint,
  // the moment it plays and the deal tapped then shown. A paste's stall,
  // then its longest task.
  let line = spread(times);
  if (boardTimes.length > 0) line += ` ${spread(boardTimes)} ${spread(playableTimes)} ${spread(dealtTimes)}`;
  if (taskTimes.length > 0) line += ` ${spread(taskTimes)}`;
  if (scriptTimes.length > 0) line += ` ${spread(scriptTimes)}`;
  if (saidCounts.length > 0) line += ` ${spread(saidCounts)}`;
  console.log(line);
})();
