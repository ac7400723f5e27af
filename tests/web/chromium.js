// Headless Chromium as the web tests start it: Debian's own browser, in a
// profile of its own, with nothing asked of the network (this machine's
// closed network refuses Chromium's own connections, many at a time).

'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');

// Returns the browser and a function that closes it and removes its profile.
async function launchChromium(buildDir, executable, extraArgs = []) {
  const puppeteer = require(path.resolve(buildDir, 'web/node_modules/puppeteer-core'));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pelsor-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: executable,
    headless: true,
    userDataDir: profile,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      ...extraArgs,
    ],
  });
  const close = async () => {
    await browser.close();
    removeProfile(profile);
  };
  return { browser, close };
}

// A browser's profile removed once it has closed. A browser may still be
// writing into it a moment after (Firefox was, once): tried again for a
// few seconds, then left where it is, which fails no test.
function removeProfile(profile) {
  try {
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  } catch (error) {
    console.log(`left ${profile}: ${error.code}`);
  }
}

module.exports = { launchChromium, removeProfile };
