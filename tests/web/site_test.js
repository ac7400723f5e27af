// The installable site (build-web/site/) as a static host serves it, here on
// the loopback, in headless Chromium: a service worker controls the page,
// Chromium finds nothing that keeps it from being installed and parses its
// manifest, with the network off a reload still plays seed 1 exactly, and
// after the site is built again as a new version the new page shows within
// two reloads, with the game under way resumed.
//
//   node site_test.js BUILD_DIR DATA_DIR CHROMIUM

'use strict';

const assert = require('assert');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { launchChromium } = require('./chromium.js');
const { expectRows, playedUnderNode, screenAfter } = require('./screen.js');
const { serve } = require('./site_server.js');
const { shownOnThePage } = require('./transcripts.js');

const [buildDir, dataDir, chromium] = process.argv.slice(2);
if (!chromium || !fs.existsSync(chromium)) {
  console.log('skipped: no Chromium (Debian: chromium)');
  process.exit(process.env.CI ? 1 : 77);
}

const rows = (page) =>
  page.$$eval('.xterm-rows > div', (divs) => divs.map((row) => row.textContent.replace(/\u00a0/g, ' ').trimEnd()));

async function typeLine(page, line) {
  await page.keyboard.type(line);
  await page.keyboard.press('Enter');
}

const buildOf = (page) => page.$eval('meta[name="pelsor-build"]', (meta) => meta.content);

async function main() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'pelsor-site-'));
  fs.cpSync(path.join(buildDir, 'site'), root, { recursive: true });
  const server = await serve(root);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const { browser, close } = await launchChromium(buildDir, chromium);
  const problems = [];
  try {
    const seed1 = await playedUnderNode(buildDir, fs.readFileSync(path.join(dataDir, 'seed1.in')));
    assert.strictEqual(seed1.text, shownOnThePage(dataDir, 'seed1', seed1.readTheEnd));
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() =>
      Object.defineProperty(navigator, 'languages', { get: () => ['ja', 'en'], configurable: true }),
    );
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('console', (message) => {
      // A static host has no game server: the page's question for one is
      // answered "not found" (or not at all, offline), as it should be.
      const { url } = message.location();
      if (url && new URL(url).pathname === '/api/about') return;
      if (message.type() === 'error') problems.push(`console: ${message.text()}`);
    });
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 20000 });
    console.log('a service worker controls the page');

    const session = await page.createCDPSession();
    const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
    assert.deepStrictEqual(installabilityErrors, [], 'installability');
    const manifest = await session.send('Page.getAppManifest');
    assert.deepStrictEqual(manifest.errors, [], 'the manifest parses');
    const parsed = JSON.parse(manifest.data);
    assert.strictEqual(parsed.short_name, 'pelsor');
    assert.strictEqual(parsed.display, 'standalone');
    console.log('installable, and the manifest parses');

    // Offline: a reload still plays seed 1 exactly.
    await page.setOfflineMode(true);
    await page.reload({ waitUntil: 'load' });
    await expectRows(() => rows(page), screenAfter(seed1, 0), 'offline: the opening');
    for (let line = 0; line < seed1.lines.length; ++line) {
      await typeLine(page, seed1.lines[line]);
      await expectRows(() => rows(page), screenAfter(seed1, line + 1), `offline, line ${line + 1}`);
    }
    console.log('offline: seed 1 played from the cache');
    await page.setOfflineMode(false);

    // A game under way, then a new version of the site on the host.
    const before = await buildOf(page);
    await page.reload({ waitUntil: 'load' });
    await expectRows(() => rows(page), screenAfter(seed1, 0), 'a new game');
    for (let line = 0; line < 3; ++line) {
      await typeLine(page, seed1.lines[line]);
      await expectRows(() => rows(page), screenAfter(seed1, line + 1), `a game under way, line ${line + 1}`);
    }
    // The game is kept for a reload at most half a second after a line.
    await new Promise((resolve) => setTimeout(resolve, 800));
    execFileSync(process.execPath, [
      path.join(__dirname, '../../web/build_site.cjs'), path.join(buildDir, 'pelsor.html'), root, '0.0.0-test',
    ]);
    // The first reload is still the old page, and makes the browser look
    // for a new worker (after the page has loaded); once the new worker has
    // taken over (its cache the only one), the second shows the new page.
    let reloads = 0;
    while ((await buildOf(page)) === before && reloads < 2) {
      if (reloads === 1) {
        await page.waitForFunction(
          (old) => caches.keys().then((names) => names.length === 1 && names[0] !== `pelsor-${old}`),
          { timeout: 60000, polling: 200 },
          before,
        );
      }
      await page.reload({ waitUntil: 'load' });
      reloads += 1;
    }
    const after = await buildOf(page);
    assert.notStrictEqual(after, before, 'the new version within two reloads');
    assert.match(after, /^0\.0\.0-test-/);
    await expectRows(() => rows(page), screenAfter(seed1, 3), 'the game under way, resumed in the new version');
    const caches = await page.evaluate(() => caches.keys());
    assert.deepStrictEqual(caches, [`pelsor-${after}`], 'the old cache deleted');
    console.log(`a new version shown after ${reloads} reload(s), the game resumed, the old cache deleted`);
    assert.deepStrictEqual(problems, [], 'errors on the page');
  } finally {
    await close();
    server.close();
    fs.rmSync(root, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
