// The time from opening pelsor.html (file://) in headless Chromium to the
// seed prompt on the page's screen, over several loads: prints the median,
// the minimum and the maximum in milliseconds.
//
//   node bench/page_start.js BUILD_DIR CHROMIUM LOADS

'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');

const [buildDir, chromium, loads] = process.argv.slice(2);
const puppeteer = require(path.resolve(buildDir, 'web/node_modules/puppeteer-core'));

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pelsor-bench-'));
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
  });
  const times = [];
  for (let load = 0; load < Number(loads); ++load) {
    const page = await browser.newPage();
    await page.goto(`file://${path.resolve(buildDir, 'pelsor.html')}`, { waitUntil: 'domcontentloaded' });
    // Checked at every change of the screen; the time origin is the start of
    // the navigation.
    const shown = await page.waitForFunction(
      () => {
        const rows = [...document.querySelectorAll('.xterm-rows > div')].map((row) => row.textContent);
        return rows.some((row) => row.includes('(自然数を入力):')) && performance.now();
      },
      { polling: 'mutation' },
    );
    times.push(await shown.jsonValue());
    await page.close();
  }
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
  times.sort((a, b) => a - b);
  const median = times[Math.floor((times.length - 1) / 2)];
  console.log(`${median.toFixed(1)} ${times[0].toFixed(1)} ${times[times.length - 1].toFixed(1)}`);
})();
