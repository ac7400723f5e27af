// The page's language: which one it shows (the address's, the one chosen
// on the page and remembered, the browser's), and its own texts shown in it
// (page_texts.js).

import { pageTexts } from './page_texts.js';

/** @typedef {import('./types/page_texts.js').PageTexts} PageTexts */
/** @typedef {import('./page_texts.js').Language} Language */

// The language to show: `?lang=` in the address, then the one chosen on
// the page, then the browser's preference between the two.
/**
 * @param {string} search the address's query
 * @param {unknown} chosen
 * @param {readonly string[] | null | undefined} preferred
 * @returns {Language}
 */
function chooseLanguage(search, chosen, preferred) {
  /** @type {(language: unknown) => language is Language} */
  const known = (language) => typeof language === 'string' && Object.prototype.hasOwnProperty.call(pageTexts, language);
  const asked = new URLSearchParams(search).get('lang');
  if (known(asked)) return asked;
  if (known(chosen)) return chosen;
  for (const language of preferred || []) {
    const primary = String(language).toLowerCase().split('-')[0];
    if (primary === 'ja') return 'ja';
    if (primary === 'en') return 'en';
  }
  return 'en';
}

// Where the page remembers the language chosen on it.
const kLanguageKey = 'pelsor.language';

// Shows the page's own texts in `language`: its title, every element's text
// and label named in data-text and data-text-aria-label, and which language
// button is pressed. Returns the texts.
/**
 * @param {Language} language
 * @returns {PageTexts}
 */
function showPageTexts(language) {
  const says = pageTexts[language];
  document.documentElement.lang = language;
  document.title = says.title;
  for (const element of document.querySelectorAll('[data-text]')) {
    element.textContent = String(says[/** @type {HTMLElement} */ (element).dataset.text || '']);
  }
  for (const element of document.querySelectorAll('[data-text-aria-label]')) {
    element.setAttribute('aria-label', String(says[/** @type {HTMLElement} */ (element).dataset.textAriaLabel || '']));
  }
  for (const button of /** @type {NodeListOf<HTMLElement>} */ (document.querySelectorAll('#language button[data-language]'))) {
    button.setAttribute('aria-pressed', String(button.dataset.language === language));
  }
  return says;
}

export { chooseLanguage, kLanguageKey, showPageTexts };
