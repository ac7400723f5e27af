// On the site (not from file://, where there is no service worker): hands
// the page to the service worker, which keeps it for playing offline.

'use strict';

if ('serviceWorker' in navigator && window.isSecureContext) {
  navigator.serviceWorker.register('service_worker.js', { scope: './' }).catch(() => {
    // The game plays on, only not offline.
  });
}
