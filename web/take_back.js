// Undo and Redo on the page: the buttons kept to what can be done (once a
// task, however many lines a paste hands over in it), the moves noted as
// the game makes them, and a take-back or a move played again as the game
// controller (game_controller.js) answers it, the game then played again
// up to there and said where it stands (game_session.js). Between friends
// a move is taken back only when both agree (friend_link.js), and nothing
// is played again on one device alone.

import { byId } from './markup.js';

/** @typedef {import('./types/game.js').GameEvent} GameEvent */
/** @typedef {import('./game_session.js').PageGame} PageGame */

/**
 * What Undo and Redo ask of the page.
 * @typedef {{ game: () => PageGame | null, controller: import('./game_controller.js').GameController,
 *             friendLink: ReturnType<typeof import('./friend_link.js').createFriendLink>,
 *             board: import('./board.js').BoardView,
 *             restart: (args: string[], lines: string[]) => PageGame, focusBoard: () => void }} TakeBackHost
 */

// A person's move and the computer's reply, and a few more to be sure.
const kMovesTakenBackAtMost = 4;

/** @param {TakeBackHost} host */
export function createTakeBack(host) {
  const { controller, friendLink, board } = host;
  const undoButton = /** @type {HTMLButtonElement} */ (byId('undo'));
  const redoButton = /** @type {HTMLButtonElement} */ (byId('redo'));

  // Taking back (see GameController): a person's move, against the
  // computer with its reply.
  /**
   * @param {PageGame} current
   * @param {GameEvent} data
   */
  function noteMove(current, data) {
    if (data.type === 'turn') current.record.turnBegan();
    else if (data.type === 'take') current.record.moveTaken(board.game.person);
    showSoon();
  }

  function canTakeBack() {
    const game = host.game();
    if (game !== null && game.friend) return friendLink.canTakeBack(game);
    return game !== null && controller.canUndo(game);
  }

  // Once a task, however many lines a paste hands over in it.
  let shownSoon = false;
  function showSoon() {
    if (shownSoon) return;
    shownSoon = true;
    queueMicrotask(() => {
      shownSoon = false;
      show();
    });
  }

  function show() {
    const game = host.game();
    undoButton.disabled = !canTakeBack();
    redoButton.disabled = game === null || !controller.canRedo(game);
    // Between friends a move is taken back only when both agree: nothing
    // taken back is played again on one device alone.
    redoButton.hidden = game !== null && game.friend !== null;
  }

  undoButton.addEventListener('click', () => {
    const game = host.game();
    if (game === null || !canTakeBack()) return;
    if (game.friend) {
      friendLink.askTakeBack(game);
      return;
    }
    const { args, lines } = /** @type {import('./game_controller.js').Replay} */ (controller.undo(game));
    // The last few moves, of which those the game played again lacks are
    // the ones taken back: said once it stands where it went back to.
    const from = Math.max(0, board.moves.positions.length - kMovesTakenBackAtMost);
    const takes = board.moves.takesSince(from);
    host.restart(args, lines).takenBack = { from, takes };
    host.focusBoard();
  });
  redoButton.addEventListener('click', () => {
    const game = host.game();
    const replay = game === null ? null : controller.redo(game);
    if (replay === null) return;
    // The moves the game played again are those listed beyond the ones
    // listed now: said once it stands where it went forth to.
    const listed = board.moves.positions.length;
    host.restart(replay.args, replay.lines).playedAgainFrom = listed;
    host.focusBoard();
  });

  return { noteMove, show, showSoon };
}
