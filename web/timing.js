// The page's own time at its start, kept in the browser's User Timing for
// a profiler or the benchmark (bench/page_start.js) to read.

/**
 * @param {string} name
 * @param {number} began a performance.now() taken before
 */
export function measureSince(name, began) {
  try {
    performance.measure(name, { start: began });
  } catch (error) {
    // A browser from before User Timing Level 3: nothing measured.
  }
}
