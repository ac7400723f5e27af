// The site's service worker: it keeps the whole site in a cache of this
// build's own, so that the game plays with no network once it has been
// opened. A new build has a new cache name: its worker fills its cache,
// takes over at once and deletes the caches of older builds, so that the
// next reload shows the new page. The build writes in the cache name and the
// site's files.

'use strict';

const kCacheName = '/* @cache-name@ */';
const kSiteFiles = [/* @site-files@ */];

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(kCacheName)
      // Fetched past the browser's HTTP cache, so that nothing of an older
      // build is kept under the new name.
      .then((cache) => cache.addAll(kSiteFiles.map((file) => new Request(file, { cache: 'reload' }))))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((name) => name !== kCacheName).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

// The site's own files from the cache, whatever the network does; the page
// itself for any address in the site's scope (a link with ?lang=en).
// A server's answers (pelsor-server's /api/) always come from the network.
self.addEventListener('fetch', (event) => {
  const { request } = event;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin || url.pathname.startsWith('/api/')) return;
  event.respondWith(
    caches.open(kCacheName).then((cache) =>
      cache
        .match(request, { ignoreSearch: request.mode === 'navigate' })
        .then((cached) => cached || (request.mode === 'navigate' ? cache.match('./') : undefined))
        .then((cached) => cached || fetch(request)),
    ),
  );
});
