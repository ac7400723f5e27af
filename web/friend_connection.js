// The friend game's WebSocket to pelsor-server (/play on the page's own
// origin): opened, its frames read as JSON objects (anything else passed
// over), frames sent while it is open, and a lost connection tried again
// after a while that doubles, up to half a minute, or at once when the
// device is back online or the page is shown again. What the frames mean
// is the friend game's (friend_link.js).

/** @typedef {import('./types/friend.js').FriendState} FriendState */
/** @typedef {import('./types/friend.js').Frame} Frame */

/**
 * What the connection asks of the friend game: which game is the page's
 * now (a connection of another is let go), what to send once open, what
 * to do with a frame, and what to say once it is lost.
 * @typedef {{ current: () => FriendState | null, opened: (current: FriendState) => void,
 *             received: (current: FriendState, frame: Frame) => void, lost: () => void }} ConnectionHost
 */

/** @param {ConnectionHost} host */
export function createFriendConnection(host) {
  /** @param {FriendState} current */
  function openSocket(current) {
    const address = new URL('/play', window.location.href);
    address.protocol = window.location.protocol === 'https:' ? 'wss:' : 'ws:';
    const socket = new WebSocket(address.href);
    current.socket = socket;
    socket.addEventListener('open', () => {
      if (current !== host.current()) return;
      current.retryDelay = 500;
      host.opened(current);
    });
    socket.addEventListener('message', (message) => {
      if (current !== host.current() || typeof message.data !== 'string') return;
      let frame;
      try {
        frame = JSON.parse(message.data);
      } catch (error) {
        return;
      }
      if (frame !== null && typeof frame === 'object') host.received(current, frame);
    });
    socket.addEventListener('close', () => {
      if (current !== host.current() || current.socket !== socket) return;
      current.socket = null;
      if (current.gone) return;
      // Lost: tried again after a while that doubles, up to half a minute.
      host.lost();
      current.retryTimer = window.setTimeout(() => {
        if (current === host.current()) openSocket(current);
      }, current.retryDelay);
      current.retryDelay = Math.min(current.retryDelay * 2, 30000);
    });
  }

  // Back online, or the page shown again (a phone woken up): no need to
  // wait for the next try.
  function reconnectNow() {
    const current = host.current();
    if (current === null || current.socket !== null || current.gone || document.visibilityState === 'hidden') return;
    window.clearTimeout(current.retryTimer);
    current.retryDelay = 500;
    openSocket(current);
  }
  window.addEventListener('online', reconnectNow);
  document.addEventListener('visibilitychange', reconnectNow);

  /**
   * Whether the frame went: only while the connection is open.
   * @param {FriendState} current
   * @param {object} frame
   */
  function send(current, frame) {
    if (current.socket === null || current.socket.readyState !== WebSocket.OPEN) return false;
    current.socket.send(JSON.stringify(frame));
    return true;
  }

  return { open: openSocket, send };
}
