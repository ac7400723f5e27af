// New game and Play again: the next game as the page is set up, dealt at
// once (a friend game is dealt by the server, and between friends Play
// again asks the server for the next game on the same link). New game is
// always there, so that the players can be chosen again at any time; a
// game under way and undecided is given up only when the player says so.
// Play again answers the game's closing question, as typing would.

/** @typedef {import('./game_session.js').PageGame} PageGame */
/** @typedef {import('./types/page_texts.js').PageTexts} PageTexts */

/**
 * What the next game asks of the page.
 * @typedef {{ game: () => PageGame | null, says: () => PageTexts, newGame: HTMLElement, playAgain: HTMLElement,
 *             board: import('./board.js').BoardView, transcript: import('./transcript_panel.js').TranscriptPanel,
 *             controller: import('./game_controller.js').GameController,
 *             friendLink: ReturnType<typeof import('./friend_link.js').createFriendLink>,
 *             friendChosen: () => boolean, restart: (args: string[], lines: string[]) => PageGame,
 *             gameArguments: () => string[], typed: (data: string, options?: { follow?: boolean }) => void,
 *             focusBoard: () => void, focusTyping: () => void }} NextGameHost
 */

/** @param {NextGameHost} host */
export function createNextGame(host) {
  const { board, friendLink } = host;

  // New game and Play again: the game as the page is set up; a friend
  // game under way is left. Whether the game started is one of this page's
  // own (not a friend's).
  function startAsSetUp() {
    if (host.friendChosen()) {
      friendLink.create();
      return false;
    }
    friendLink.leave();
    host.restart(host.gameArguments(), []);
    return true;
  }

  // Whether the game under way, if any, may give way to another: asked
  // only while it is under way and undecided.
  const givesUpGame = () => {
    const game = host.game();
    const underWay = game !== null && !game.over && game.moved && board.game.result === null;
    return !underWay || window.confirm(host.says().confirmNewGame);
  };
  host.newGame.addEventListener('click', () => {
    if (givesUpGame()) playNextGame();
  });

  // Play again answers the closing question, as typing would, and the next
  // game starts as the page is set up, dealt; once the game has closed, at
  // once.
  host.playAgain.addEventListener('click', () => {
    // Between friends, the next game is both players': asked of the server.
    if (friendLink.askRematch()) return;
    const game = host.game();
    if (game !== null && !game.over && board.game.question === 'closing') {
      if (!game.asking) return;
      game.playAgain = true;
      host.typed('\x15x\r', { follow: false });
      return;
    }
    playNextGame({ focusOnBoard: true });
  });

  // The next game as set up, dealt at once. A seed of one's own is for a
  // game the page opens with, at its seed question.
  function playNextGame({ focusOnBoard = false } = {}) {
    host.controller.forgetTakenBack();
    // The end kept the result card in view, scrolling a short screen; the
    // next game starts at the top, its turn line and board whole (with the
    // transcript open, its line being typed keeps the page where it is).
    if (!host.transcript.isOpen()) window.scrollTo(0, 0);
    if (startAsSetUp()) board.dealAtOnce();
    if (focusOnBoard) host.focusBoard();
    else host.focusTyping();
  }

  return { givesUpGame, playNextGame };
}
