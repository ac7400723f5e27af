// The friend's panel (#friend) and status beside the board
// (#friend-status): this device's seat, the invitation with Share and Copy,
// whose turn, the friend's presence, the connection's and the server's
// messages, a take-back asked of this seat, and Play again with the friend.
// Told what the friend game (friend_link.js) stands at; it shows that.

import { byId } from './markup.js';

/** @typedef {import('./types/page_texts.js').PageTexts} PageTexts */
/** @typedef {import('./types/friend.js').FriendState} FriendState */
/** @typedef {import('./types/game.js').Seat} Seat */

// The page's address for a game: ?game=ID, with any lang= kept; none
// once the page has left the friend game.
/** @param {string | null} id */
export function addressFor(id) {
  const address = new URL(window.location.href);
  const lang = address.searchParams.get('lang');
  address.search = '';
  if (id !== null) address.searchParams.set('game', id);
  if (lang !== null) address.searchParams.set('lang', lang);
  return address.href;
}

/** @param {FriendState} current */
export const ourTurn = (current) =>
  current.open !== null && current.open.question !== 'over' && current.open.seat === current.seat;

/**
 * @param {FriendState} current
 * @returns {current is FriendState & { seat: Seat }}
 */
export const seatedHere = (current) => current.seat === 'first' || current.seat === 'second';

/**
 * What the panel asks of the page.
 * @typedef {{ playAgain: HTMLElement, says: () => PageTexts, announceNow: (text: string) => void,
 *             showTakeBack: () => void, scheduleRender: () => void }} FriendViewHost
 */

/** @param {FriendViewHost} host */
export function createFriendView(host) {
  const friendView = {
    panel: byId('friend'),
    // Whose turn, the friend's presence, the connection and a take-back
    // asked: beside the board, in the first screen.
    status: byId('friend-status'),
    seat: byId('friend-seat'),
    inviteRow: byId('invite-row'),
    invite: /** @type {HTMLInputElement} */ (byId('invite')),
    copy: byId('copy-invite'),
    share: byId('share-invite'),
    turn: byId('friend-turn'),
    presence: byId('friend-presence'),
    message: byId('friend-message'),
    request: byId('take-back-request'),
    agree: byId('agree-take-back'),
    refuse: byId('refuse-take-back'),
  };

  // Said in the panel, and by the live region in the same task, after
  // what was queued before it: a refusal answers a key, and is heard as it
  // shows, not whenever a busy page gets round to its queue.
  /**
   * @param {string} text
   * @param {boolean} [aloud]
   */
  function sayToFriend(text, aloud = true) {
    friendView.message.textContent = text;
    if (!aloud || text === '') return;
    host.announceNow(text);
  }

  // Play again asks the friend, once this device has a seat.
  /** @param {FriendState | null} current */
  function showRematch(current) {
    const offered = current !== null && seatedHere(current);
    host.playAgain.textContent = offered ? host.says().playAgainFriend : host.says().playAgain;
    const seat = /** @type {Seat} */ (current === null ? 'first' : current.seat);
    host.playAgain.classList.toggle('friend-asks', offered && current.rematch[seat === 'first' ? 'second' : 'first'] && !current.rematch[seat]);
  }

  // The panel: the seat, the invitation; beside the board, whose turn, the
  // friend's presence, a take-back asked of this seat.
  /** @param {FriendState | null} current */
  function showFriend(current) {
    friendView.panel.hidden = current === null;
    friendView.status.hidden = current === null;
    showRematch(current);
    host.scheduleRender();
    if (current === null) return;
    const says = host.says();
    const seatText = { first: says.youAreFirst, second: says.youAreSecond, watcher: says.youWatch };
    friendView.seat.textContent = current.seat === null ? '' : seatText[current.seat] || '';
    friendView.inviteRow.hidden = current.id === null || current.seat === 'watcher';
    if (current.id !== null) friendView.invite.value = addressFor(current.id);
    // Share everywhere (copying where the system cannot share); Copy
    // beside it only where Share is the system's.
    friendView.copy.hidden = typeof navigator.share !== 'function';
    const open = current.open;
    let turn = '';
    if (open !== null && open.question !== 'over' && (current.seat === 'first' || current.seat === 'second')) {
      turn = ourTurn(current) ? says.yourTurn : says.friendsTurn;
    }
    friendView.turn.textContent = turn;
    friendView.panel.dataset.turn = open === null ? '' : open.question === 'over' ? 'over' : ourTurn(current) ? 'mine' : 'theirs';
    friendView.status.dataset.turn = friendView.panel.dataset.turn;
    let presence = '';
    if (current.presence !== null && (current.seat === 'first' || current.seat === 'second')) {
      const other = current.seat === 'first' ? 'second' : 'first';
      if (current.presence[other]) presence = says.friendHere;
      else presence = current.seenOther ? says.friendAway : says.friendNotYet;
    }
    friendView.presence.textContent = presence;
    const request = current.request;
    friendView.request.hidden = request === null || request.by === current.seat || current.seat === 'watcher';
    host.showTakeBack();
  }

  function copyInvitation() {
    friendView.invite.select();
    const copied = () => sayToFriend(host.says().copied);
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(friendView.invite.value).then(copied, () => {
        if (document.execCommand('copy')) copied();
      });
    } else if (document.execCommand('copy')) copied();
  }
  friendView.copy.addEventListener('click', copyInvitation);
  friendView.share.addEventListener('click', () => {
    if (typeof navigator.share !== 'function') {
      copyInvitation();
      return;
    }
    navigator.share({ title: host.says().shareTitle, url: friendView.invite.value }).catch(() => {});
  });

  return {
    elements: friendView,
    say: sayToFriend,
    /** What the panel says now. */
    message: () => friendView.message.textContent,
    show: showFriend,
    // The friend game left: nothing of it shown.
    hide() {
      friendView.panel.hidden = true;
      friendView.status.hidden = true;
      showRematch(null);
    },
  };
}
