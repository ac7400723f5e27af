// Whether pelsor-server serves the page, for a friend on another device:
// asked of the page's own origin (/api/about), and only by a page whose
// policy lets it connect there. The one-file page, whose policy lets it
// connect nowhere, never asks.

/** @returns {Promise<boolean>} */
export function serverServesPage() {
  const policy = document.querySelector('meta[http-equiv="Content-Security-Policy"]');
  const mayConnect = policy !== null && /** @type {HTMLMetaElement} */ (policy).content.includes("connect-src 'self'");
  if (!mayConnect || !/^https?:$/.test(window.location.protocol)) return Promise.resolve(false);
  return window
    .fetch('/api/about', { cache: 'no-store' })
    .then((response) => (response.ok ? response.json() : null))
    .then((about) => about !== null && typeof about === 'object' && about.server === 'pelsor-server')
    .catch(() => false);
}
