// Today's deal: the same deal for everyone on a given date, against the
// level chosen. Its seed is the game's own (--seed=today: the date in UTC,
// read from the clock the game runs on); here only the calendar of the
// days played, the streak, and the short text to share at the end, which
// names the date, the level and how the game went, never the board.

const kMillisecondsADay = 24 * 60 * 60 * 1000;
// The days remembered: more than a year of them.
const kMostDaysKept = 400;

// The date in UTC, as YYYY-MM-DD, of a moment (a Date).
/** @param {Date} moment */
function utcDate(moment) {
  return moment.toISOString().slice(0, 10);
}

// The days played (dates, oldest first) with `date` among them.
/**
 * @param {unknown} days as kept, which may be anything
 * @param {string} date
 * @returns {string[]}
 */
function withDay(days, date) {
  /** @type {Set<string>} */
  const kept = new Set((Array.isArray(days) ? days : []).filter((day) => /^\d{4}-\d{2}-\d{2}$/.test(day)));
  kept.add(date);
  return [...kept].sort().slice(-kMostDaysKept);
}

// The run of days played one after another up to `today`, or up to the day
// before while today's is still to play; 0 once a day was missed.
/**
 * @param {string[]} days
 * @param {string} today
 */
function streakOf(days, today) {
  const played = new Set(days);
  let day = Date.parse(`${today}T00:00:00Z`);
  if (!played.has(today)) day -= kMillisecondsADay;
  let streak = 0;
  while (played.has(utcDate(new Date(day)))) {
    streak += 1;
    day -= kMillisecondsADay;
  }
  return streak;
}

export { utcDate, withDay, streakOf };
