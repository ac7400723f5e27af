// What the page remembers, in localStorage as JSON. Storage may be refused
// (a private window, a full quota): the page then plays on and forgets.

/**
 * The part of the browser's Storage the page uses: localStorage, or a test's.
 * @typedef {{ getItem(key: string): string | null, setItem(key: string, value: string): void,
 *             removeItem(key: string): void }} StorageArea
 */

export class PageStorage {
  /** @param {() => StorageArea} area the storage, asked for at each use (asking may throw) */
  constructor(area) {
    this.area = area;
  }

  /**
   * @param {string} key
   * @returns {unknown} the value kept, or null
   */
  get(key) {
    try {
      return JSON.parse(this.area().getItem(key) || 'null');
    } catch (error) {
      return null;
    }
  }

  /**
   * @param {string} key
   * @param {unknown} value
   * @returns {boolean} whether it was kept
   */
  set(key, value) {
    try {
      this.area().setItem(key, JSON.stringify(value));
      return true;
    } catch (error) {
      return false;
    }
  }

  /** @param {string} key */
  remove(key) {
    try {
      this.area().removeItem(key);
    } catch (error) {
      // Nothing kept to remove.
    }
  }
}
