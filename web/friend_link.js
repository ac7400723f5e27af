// Playing a friend on another device, through pelsor-server (its
// protocol: docs/protocol.md). Each device plays the same game for two
// people and hands it only the lines the server sends, so that every
// device shows the same transcript; a line typed here while this seat is
// to answer goes to the server and reaches the game when the server sends
// it back. The seat's secret is kept by game, for a reload or a return
// days later. Here: the server's frames, the seat, take-backs both agree
// to and Play again with the friend. The lines between the server and the
// game here are friend_lines.js's, the connection friend_connection.js's,
// the friend's panel (the seat, the invitation, whose turn, presence)
// friend_view.js's.

import { createFriendConnection } from './friend_connection.js';
import { createFriendLines } from './friend_lines.js';
import { addressFor, createFriendView, seatedHere } from './friend_view.js';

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
  const { takeRecord, playRecord, takeAnswer, feedIncoming, friendGameOver, friendMayType, sendAnswer } = createFriendLines({
    host,
    view,
    current: () => friend,
    hostGame,
    gameArguments: () => friendArguments(),
    send,
    rejoin: (current) => rejoin(current),
  });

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
