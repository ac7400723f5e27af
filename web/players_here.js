// Who plays a game on this device, from its arguments or the seat a friend
// game gave it: the board (board.js) and the chart name the seats from it
// as the player here knows them.

/** @typedef {import('./types/game.js').Seat} Seat */
/** @typedef {import('./types/game.js').PlayersHere} PlayersHere */
/** @typedef {import('./game_session.js').PageGame} PageGame */

// The seat of the one person playing a game here, the other's to the
// computer or the one a friend game gave this device, and who plays the
// other; null for two people here, or one watching.
/**
 * @param {PageGame} current
 * @returns {PlayersHere}
 */
export function playersHere(current) {
  if (current.friend) {
    const { seat } = current.friend;
    return seat === 'first' || seat === 'second' ? { you: seat, other: 'friend' } : null;
  }
  if (current.record.args.includes('--computer=first')) return { you: 'second', other: 'computer' };
  if (current.record.args.includes('--computer=second')) return { you: 'first', other: 'computer' };
  return null;
}

// Whether the seat to answer ('first' or 'second') answers here: between
// friends on two devices only on its own device (a watcher's answers
// none), else always.
/**
 * @param {PageGame} current
 * @param {Seat} mover
 */
export function answersHere(current, mover) {
  return !current.friend || current.friend.seat === mover;
}
