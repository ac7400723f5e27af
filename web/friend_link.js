// Playing a friend on another device, through pelsor-server (its
// protocol: docs/protocol.md). Each device plays the same game for two
// people and hands it only the lines the server sends, so that every
// device shows the same transcript; a line typed here while this seat is
// to answer goes to the server and reaches the game when the server sends
// it back. The seat's secret is kept by game, for a reload or a return
// days later. Here: the server's frames, the record and the seat, what
// may be typed, take-backs both agree to and Play again with the friend;
// the connection is friend_connection.js's, the friend's panel (the seat,
// the invitation, whose turn, presence) friend_view.js's.

import { createFriendConnection } from './friend_connection.js';
import { addressFor, createFriendView, ourTurn, seatedHere } from './friend_view.js';

/** @typedef {import('./types/page_texts.js').PageTexts} PageTexts */
/** @typedef {import('./storage.js').PageStorage} PageStorage */
/** @typedef {import('./types/friend.js').FriendState} FriendState */
/** @typedef {import('./types/friend.js').FriendSession} FriendSession */
/** @typedef {import('./types/friend.js').Frame} Frame */

/**
 * What the friend's game asks of the page.
 * @typedef {{ storage: PageStorage, playAgain: HTMLElement,
 *             says: () => PageTexts, language: () => string,
 *             game: () => FriendSession | null,
 *             restart: (args: string[], lines: string[], friend: FriendState) => FriendSession,
 *             handOverLine: (session: FriendSession, text: string) => void,
 *             announce: (text: string) => void, announceNow: (text: string) => void,
 *             forgetTakenBack: () => void, showTakeBack: () => void, scheduleRender: () => void }} FriendHost
 */

/** @typedef {import('./types/friend.js').FriendSeat} FriendSeat */

/** @param {FriendHost} host */
export function createFriendLink(host) {
  /**
   * The page's game, where it is this friend game's.
   * @param {FriendState} current
   */
  const hostGame = (current) => {
    const game = host.game();
    return game !== null && game.friend === current ? game : null;
  };
  const view = createFriendView({
    playAgain: host.playAgain,
    says: host.says,
    announceNow: host.announceNow,
    showTakeBack: host.showTakeBack,
    scheduleRender: host.scheduleRender,
  });
  const kSeatsKey = 'pelsor.seats';
  /** @type {FriendState | null} */
  let friend = null;
  // The connection: once open, a new game asked for, else the seat taken
  // again; a lost one said.
  const connection = createFriendConnection({
    current: () => friend,
    opened: (current) => {
      if (current.id === null) send(current, /** @type {object} */ (current.firstFrame));
      else rejoin(current);
    },
    received: (current, frame) => receiveFrame(current, frame),
    lost: () => view.say(host.says().reconnecting),
  });
  const send = connection.send;

  // The game an invitation names (?game=ID), if any.
  function invitation() {
    const id = new URLSearchParams(window.location.search).get('game');
    return id !== null && /^[0-9a-f]{32}$/.test(id) ? id : null;
  }

  /** @param {string | null} id */
  function showAddress(id) {
    try {
      window.history.replaceState(window.history.state, '', addressFor(id));
    } catch (error) {
      // An address that cannot be changed: a reload then starts afresh.
    }
  }

  /** @returns {Record<string, { seat?: unknown, secret?: unknown }>} */
  const seatsKept = () => /** @type {Record<string, { seat?: unknown, secret?: unknown }>} */ (host.storage.get(kSeatsKey) || {});
  /**
   * @param {string} id
   * @param {FriendSeat} seat
   * @param {string} secret
   */
  function keepSeat(id, seat, secret) {
    const seats = seatsKept();
    seats[id] = { seat, secret };
    host.storage.set(kSeatsKey, seats);
  }

  // A new game on the server, this device in the first seat.
  function createFriendGame() {
    connectFriend({ id: null, first: { type: 'create', options: {} } });
  }

  // An invitation opened, or a game of ours resumed.
  /** @param {string} id */
  function enterFriendGame(id) {
    connectFriend({ id, first: null });
  }

  function leaveFriendGame() {
    if (friend === null) return;
    const left = friend;
    friend = null;
    left.left = true;
    window.clearTimeout(left.retryTimer);
    if (left.socket !== null) left.socket.close(1000);
    showAddress(null);
    view.hide();
  }

  function friendArguments() {
    return [`--lang=${host.language()}`];
  }

  /** @param {{ id: string | null, first: object | null }} game */
  function connectFriend({ id, first }) {
    leaveFriendGame();
    friend = {
      id,
      seat: null,
      secret: null,
      socket: null,
      record: [],
      open: null,
      presence: null,
      request: null,
      pending: null,
      firstFrame: first,
      retryDelay: 500,
      retryTimer: undefined,
      left: false,
      gone: false,
      seenOther: false,
      // Which seats asked to play the next game, as the server said; and
      // whether this one did (asked again on coming back).
      rematch: { first: false, second: false },
      askedRematch: false,
    };
    host.forgetTakenBack();
    // Until the server has answered, a game for two that nothing reaches.
    const current = friend;
    host.restart(friendArguments(), [], current);
    view.show(friend);
    view.say(host.says().connecting, false);
    connection.open(current);
  }

  // Back in the game: in one's seat with its secret, else as a newcomer.
  /** @param {FriendState} current */
  function rejoin(current) {
    const kept = current.id === null ? undefined : seatsKept()[current.id];
    if (current.id !== null && kept && typeof kept.secret === 'string' && (kept.seat === 'first' || kept.seat === 'second')) {
      send(current, { type: 'resume', game: current.id, seat: kept.seat, secret: kept.secret });
    } else {
      send(current, { type: 'join', game: current.id });
    }
  }


  /**
   * @param {FriendState} current
   * @param {Frame} frame
   */
  function receiveFrame(current, frame) {
    switch (frame.type) {
      case 'seat':
        current.id = frame.game;
        current.seat = frame.seat;
        if (typeof frame.secret === 'string') keepSeat(frame.game, frame.seat, frame.secret);
        current.firstFrame = null;
        // The second seat's friend made the game: it has come before.
        if (frame.seat === 'second') current.seenOther = true;
        showAddress(current.id);
        view.say('', false);
        view.show(friend);
        // The result, once known, names this seat's player.
        host.scheduleRender();
        break;
      case 'record':
        current.record = frame.lines;
        current.open = frame.open;
        current.request = null;
        takeRecord(current);
        if (current.sayAfterRecord) host.announce(current.sayAfterRecord);
        current.sayAfterRecord = null;
        // Back after asking for the next game: a server that has let the
        // game go since has forgotten the request.
        if (current.askedRematch && friendGameOver({ friend: current })) send(current, { type: 'rematch' });
        view.show(friend);
        break;
      case 'rematch':
        takeRematch(current, frame);
        break;
      case 'next-game':
        takeNextGame(current, frame);
        break;
      case 'answer':
        takeAnswer(current, frame);
        break;
      case 'presence':
        showPresence(current, frame);
        break;
      case 'take-back':
        current.request = { by: frame.by, to: frame.to };
        if (frame.by === current.seat) view.say(host.says().askedTakeBack);
        else if (current.seat !== 'watcher') host.announce(host.says().friendAsksTakeBack);
        view.show(friend);
        break;
      case 'take-back-reply':
        current.request = null;
        // Agreed, the record that follows replaces the game, and what was
        // said before it: said again then.
        view.say(frame.accept ? host.says().takeBackAgreed : host.says().takeBackRefused, !frame.accept);
        current.sayAfterRecord = frame.accept ? host.says().takeBackAgreed : null;
        view.show(friend);
        break;
      case 'error':
        friendRefused(current, frame.code);
        break;
      default:
        break;
    }
  }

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
    const replayed = host.restart(friendArguments(), current.record.map((line) => `${line}\n`), current);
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
    view.show(friend);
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
    if (state !== friend) return false;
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

  // A refused frame changes nothing; a line of ours refused leaves the
  // screen as the record stands.
  /**
   * @param {FriendState} current
   * @param {string | undefined} code
   */
  function friendRefused(current, code) {
    if (code === 'unknown-game' || code === 'bad-secret' || code === 'seat-taken') {
      if (current.id !== null && code !== 'unknown-game') {
        // The secret kept here no longer opens the seat: watch instead.
        const seats = seatsKept();
        delete seats[current.id];
        host.storage.set(kSeatsKey, seats);
        send(current, { type: 'join', game: current.id });
        return;
      }
      current.gone = true;
      view.say(host.says().unknownGame);
      return;
    }
    view.say(code === 'not-your-turn' ? host.says().notYourTurn : host.says().refused);
    if (current.pending !== null) {
      current.pending = null;
      playRecord(current);
    }
  }

  /** @param {FriendSession} current */
  function askTakeBack(current) {
    const state = /** @type {FriendState} */ (current.friend);
    if (!send(state, { type: 'take-back', index: state.record.length })) view.say(host.says().refused);
  }

  /** @param {FriendSession} current */
  function friendCanTakeBack(current) {
    const state = /** @type {FriendState} */ (current.friend);
    return state === friend && !current.over && !current.replaying && current.movedHere === true &&
      state.seat !== 'watcher' && state.request === null && !friendGameOver(current);
  }

  /** @param {boolean} accept */
  function replyTakeBack(accept) {
    if (friend === null || friend.request === null) return;
    send(friend, { type: 'take-back-reply', accept });
  }
  view.elements.agree.addEventListener('click', () => replyTakeBack(true));
  view.elements.refuse.addEventListener('click', () => replyTakeBack(false));

  /**
   * @param {FriendState} current
   * @param {Frame} frame
   */
  function showPresence(current, frame) {
    const before = current.presence;
    current.presence = { first: frame.first === true, second: frame.second === true };
    view.show(friend);
    if (current.seat !== 'first' && current.seat !== 'second') return;
    const other = current.seat === 'first' ? 'second' : 'first';
    const seenBefore = current.seenOther;
    if (current.presence[other]) current.seenOther = true;
    if (before === null || before[other] === current.presence[other]) return;
    if (!current.presence[other]) host.announce(host.says().friendAway);
    else host.announce(seenBefore ? host.says().friendBack : host.says().friendJoined);
  }

  // Playing again with the same friend: once the game is over, Play again
  // asks the server for the next game; when both seats have asked, the
  // server starts it on the same link with the seats swapped. Never a game
  // of this device's own, never a new link.
  function askRematch() {
    const game = host.game();
    const current = game !== null && game.friend === friend ? friend : null;
    if (game === null || current === null || !seatedHere(current) || !friendGameOver(game)) return false;
    current.askedRematch = true;
    if (!send(current, { type: 'rematch' })) view.say(host.says().refused);
    return true;
  }

  /**
   * @param {FriendState} current
   * @param {Frame} frame
   */
  function takeRematch(current, frame) {
    const before = current.rematch;
    current.rematch = { first: frame.first === true, second: frame.second === true };
    if (seatedHere(current)) {
      const other = current.seat === 'first' ? 'second' : 'first';
      if (current.rematch[other] && !before[other] && !current.rematch[current.seat]) view.say(host.says().friendWantsRematch);
      else if (current.rematch[current.seat] && !current.rematch[other]) view.say(host.says().askedRematch, !before[current.seat]);
    }
    view.show(friend);
  }

  // The next game on the same link: this device's new seat (its secret
  // kept, now naming that seat); the new record follows.
  /**
   * @param {FriendState} current
   * @param {Frame} frame
   */
  function takeNextGame(current, frame) {
    current.seat = frame.seat;
    const id = /** @type {string} */ (current.id);
    const kept = seatsKept()[id];
    if (seatedHere(current) && kept && typeof kept.secret === 'string') keepSeat(id, current.seat, kept.secret);
    current.rematch = { first: false, second: false };
    current.askedRematch = false;
    current.request = null;
    current.pending = null;
    view.say(seatedHere(current) ? host.says().nextGame(current.seat === 'first') : '');
    view.show(friend);
    host.scheduleRender();
  }

  return {
    /** The friend game the page is in, if any. */
    current: () => friend,
    invitation,
    create: createFriendGame,
    enter: enterFriendGame,
    leave: leaveFriendGame,
    playRecord,
    feedIncoming,
    friendGameOver,
    mayType: friendMayType,
    sendAnswer,
    canTakeBack: friendCanTakeBack,
    askTakeBack,
    askRematch,
    show: () => view.show(friend),
  };
}
