// The lines of a game with a friend, between the server and the game
// here: the server's record taken (only its new lines handed over where the
// game here already stands where it says, else the game played again from
// its start), each answer the server sends handed to the game once it asks
// (echoed as if typed, unless typed here and on the screen already), what
// may be typed here (only on this seat's turn, a line at a time), and a
// line typed here sent to the server, which sends it back to every device.

import { ourTurn } from './friend_view.js';

/** @typedef {import('./friend_link.js').FriendHost} FriendHost */
/** @typedef {import('./types/friend.js').FriendState} FriendState */
/** @typedef {import('./types/friend.js').FriendSession} FriendSession */
/** @typedef {import('./types/friend.js').Frame} Frame */

/**
 * What the lines ask of the friend's link.
 * @typedef {{ host: FriendHost,
 *             view: { say: (text: string, aloud?: boolean) => void, message: () => string, show: (state: FriendState | null) => void },
 *             current: () => FriendState | null,
 *             hostGame: (state: FriendState) => FriendSession | null,
 *             gameArguments: () => string[],
 *             send: (state: FriendState, frame: object) => boolean,
 *             rejoin: (state: FriendState) => void }} FriendLinesHost
 */

/** @param {FriendLinesHost} link */
export function createFriendLines({ host, view, current: friendNow, hostGame, gameArguments, send, rejoin }) {
  // The record: played from its start, unless the game here already stands
  // where it says (a connection come back) or only lacks its last lines.
  /** @param {FriendState} current */
  function takeRecord(current) {
    const here = hostGame(current);
    const lines = current.record;
    const fed = here === null ? [] : here.fedLines;
    const ours = current.pending;
    current.pending = null;
    // More than a line or two new is played again quietly, as a reload is.
    if (here !== null && !here.over && lines.length >= fed.length && lines.length - fed.length <= 2 &&
        fed.every((line, at) => line === lines[at])) {
      let next = fed.length;
      if (ours !== null) {
        // Our line is on the screen: it must be the record's next one.
        if (lines[next] !== ours.line) {
          playRecord(current);
          return;
        }
        here.incoming.push({ line: ours.line, echoed: true });
        next += 1;
      }
      for (; next < lines.length; ++next) here.incoming.push({ line: lines[next], echoed: false });
      here.fedLines = lines.slice();
      if (here.asking) feedIncoming(here);
      host.showTakeBack();
      return;
    }
    playRecord(current);
  }

  // The game played again from the record's first line.
  /** @param {FriendState} current */
  function playRecord(current) {
    const replayed = host.restart(gameArguments(), current.record.map((line) => `${line}\n`), current);
    replayed.fedLines = current.record.slice();
  }

  /**
   * @param {FriendState} current
   * @param {Frame} frame
   */
  function takeAnswer(current, frame) {
    if (typeof frame.line !== 'string' || frame.index !== current.record.length) {
      // A line missed: the server's whole record puts it right.
      rejoin(current);
      return;
    }
    current.record.push(frame.line);
    current.open = frame.open;
    if (frame.seat !== current.seat) current.seenOther = true;
    // What the panel said (copied, a take-back answered, the next game) is
    // of the moment before: the game has moved on.
    if (view.message() !== host.says().reconnecting) view.say('', false);
    current.request = null;
    const ours = current.pending !== null && current.pending.index === frame.index;
    if (ours) current.pending = null;
    const here = hostGame(current);
    if (here !== null) {
      here.fedLines.push(frame.line);
      here.incoming.push({ line: frame.line, echoed: ours });
      if (here.asking) feedIncoming(here);
    }
    view.show(friendNow());
  }

  // Hands the game the server's next line, once it asks: echoed as if
  // typed, unless it was typed here and is on the screen already.
  /** @param {FriendSession} current */
  function feedIncoming(current) {
    if (current.incoming.length === 0 || current.discipline.ready.length > 0 || current.replaying) return;
    const { line, echoed } = /** @type {{ line: string, echoed: boolean }} */ (current.incoming.shift());
    current.feeding = true;
    if (echoed) {
      host.handOverLine(current, `${line}\n`);
      current.discipline.serve();
    } else {
      current.discipline.receive(`${line}\n`);
    }
    current.feeding = false;
  }

  /** @param {{ friend: FriendState | null }} current */
  const friendGameOver = (current) => {
    const { open } = /** @type {FriendState} */ (current.friend);
    return open !== null && open.question === 'over';
  };
  // Whether what was typed may reach the line: only on this seat's turn,
  // one line at a time; at the end, the closing wait is answered here.
  /**
   * @param {FriendSession} current
   * @param {string} data
   */
  function friendMayType(current, data) {
    const state = /** @type {FriendState} */ (current.friend);
    if (state !== friendNow()) return false;
    if (friendGameOver(current)) return true;
    if (state.seat === null || state.open === null) return false;
    if (state.seat === 'watcher') {
      view.say(host.says().watchersCannotPlay, /[\r\n]/.test(data) || view.message() !== host.says().watchersCannotPlay);
      return false;
    }
    if (!ourTurn(state)) {
      view.say(host.says().notYourTurn, /[\r\n]/.test(data) || view.message() !== host.says().notYourTurn);
      return false;
    }
    // Ctrl-C and Ctrl-D would end the game here alone.
    if (state.pending !== null || /[\x03\x04]/.test(data)) return false;
    return true;
  }

  /**
   * @param {FriendSession} current
   * @param {string} text
   */
  function sendAnswer(current, text) {
    const state = /** @type {FriendState} */ (current.friend);
    if (state.pending !== null || !ourTurn(state)) return;
    const line = text.replace(/\n$/, '');
    state.pending = { index: state.record.length, line };
    if (!send(state, { type: 'answer', index: state.pending.index, line })) {
      // Not sent: the screen goes back to the record, and nothing changed.
      state.pending = null;
      view.say(host.says().refused);
      playRecord(state);
    }
  }

  return { takeRecord, playRecord, takeAnswer, feedIncoming, friendGameOver, friendMayType, sendAnswer };
}
