// The page's elements, there by its template (pelsor.html): found by id or
// by selector and typed as the caller knows them, without a check for
// null, since the template always holds them.

/**
 * An element under `parent`, there by the page's markup.
 * @template {Element} [T=HTMLElement]
 * @param {ParentNode} parent
 * @param {string} selector
 * @returns {T}
 */
export const part = (parent, selector) => /** @type {T} */ (parent.querySelector(selector));

/**
 * An element of the page's markup, by its id.
 * @template {HTMLElement} [T=HTMLElement]
 * @param {string} id
 * @returns {T}
 */
export const byId = (id) => /** @type {T} */ (document.getElementById(id));
