// The page's language buttons (#language): another language chosen is
// remembered, and named in the address where the address names one, so
// that a reload shows the page in it; what the page then does in it (its
// texts, the game played again in it) is the page's (page.js).

import { kLanguageKey } from './page_language.js';

/** @typedef {import('./page_texts.js').Language} Language */

/**
 * @param {{ storage: import('./storage.js').PageStorage, language: () => Language,
 *           chosen: (language: Language) => void }} host
 */
export function listenForLanguage(host) {
  const buttons = [.../** @type {NodeListOf<HTMLElement>} */ (document.querySelectorAll('#language button[data-language]'))];
  for (const button of buttons) {
    button.addEventListener('click', () => {
      if (button.dataset.language === host.language()) return;
      const language = /** @type {Language} */ (button.dataset.language);
      host.storage.set(kLanguageKey, language);
      // The address may name a language, which a reload would take: it
      // names the one chosen now.
      try {
        const address = new URL(window.location.href);
        if (address.searchParams.has('lang')) {
          address.searchParams.set('lang', language);
          window.history.replaceState(window.history.state, '', address.href);
        }
      } catch (error) {
        // An address that cannot be changed (a file in some browsers): the
        // choice is still remembered for addresses that name none.
      }
      host.chosen(language);
    });
  }
}
