// Writes site/, the game as an installable web app for any static host over
// HTTPS: index.html (the page, with its manifest, its icons and the script
// that hands it to the service worker), the manifest, the service worker
// with a cache of this build's own, and the icons, drawn by icon.cjs.
//
//   node build_site.cjs PELSOR_HTML SITE_DIR VERSION

'use strict';

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const { iconPng } = require('./icon.cjs');

const [pageFile, siteDir, version] = process.argv.slice(2);
const here = __dirname;
const page = fs.readFileSync(pageFile, 'utf8');
const manifest = fs.readFileSync(path.join(here, 'manifest.webmanifest'));
const install = fs.readFileSync(path.join(here, 'install.js'));
const worker = fs.readFileSync(path.join(here, 'service_worker.js'), 'utf8');
const icons = {
  'icon-192.png': iconPng(192, false),
  'icon-512.png': iconPng(512, false),
  'icon-maskable-512.png': iconPng(512, true),
};

// The build's name: its version and what it holds, so that any change
// makes a new cache.
const digest = crypto.createHash('sha256');
for (const part of [version, page, manifest, install, worker, ...Object.values(icons)]) digest.update(part);
const build = `${version}-${digest.digest('hex').slice(0, 12)}`;

function replaceOnce(text, from, to) {
  if (!text.includes(from)) throw new Error(`${pageFile} has no ${from}`);
  return text.replace(from, () => to);
}

// The page's policy also lets its own files in: the script that registers
// the worker, the worker, the manifest and the icons; and connections to
// its own origin, where pelsor-server (if it serves the site) plays a
// friend. Inline scripts stay allowed by hash alone.
let index = replaceOnce(page, 'script-src ', "script-src 'self' ");
index = replaceOnce(
  index,
  "style-src 'unsafe-inline'",
  "style-src 'unsafe-inline'; manifest-src 'self'; worker-src 'self'; img-src 'self'; connect-src 'self'",
);
index = replaceOnce(
  index,
  '</head>',
  [
    `<meta name="pelsor-build" content="${build}">`,
    '<link rel="manifest" href="manifest.webmanifest">',
    '<link rel="icon" href="icon-192.png" type="image/png">',
    '<link rel="apple-touch-icon" href="icon-192.png">',
    '<meta name="theme-color" media="(prefers-color-scheme: light)" content="#fdfcf8">',
    '<meta name="theme-color" media="(prefers-color-scheme: dark)" content="#1b1d1e">',
    '</head>',
  ].join('\n'),
);
index = replaceOnce(index, '</body>', '<script src="install.js"></script>\n</body>');

const files = ['./', 'manifest.webmanifest', 'install.js', ...Object.keys(icons)];
let serviceWorker = replaceOnce(worker, "'/* @cache-name@ */'", JSON.stringify(`pelsor-${build}`));
serviceWorker = replaceOnce(serviceWorker, '[/* @site-files@ */]', JSON.stringify(files));

fs.rmSync(siteDir, { recursive: true, force: true });
fs.mkdirSync(siteDir, { recursive: true });
fs.writeFileSync(path.join(siteDir, 'index.html'), index);
fs.writeFileSync(path.join(siteDir, 'manifest.webmanifest'), manifest);
fs.writeFileSync(path.join(siteDir, 'install.js'), install);
fs.writeFileSync(path.join(siteDir, 'service_worker.js'), serviceWorker);
for (const [name, png] of Object.entries(icons)) fs.writeFileSync(path.join(siteDir, name), png);
