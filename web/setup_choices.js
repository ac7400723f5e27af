// What a choice in the setup (setup_view.js) does to the game under way:
// remembered, and applied at once where it can be (before the first move,
// any choice; the hints at any time, the game played again with or
// without them), else said beside the setup to apply from the next game
// (the players and the level: a game cannot change hands halfway). A
// friend game is the server's, and a choice made during it is for the
// next game.

/** @typedef {import('./game_session.js').PageGame} PageGame */
/** @typedef {import('./types/page_texts.js').PageTexts} PageTexts */

/**
 * What the setup's choices ask of the page.
 * @typedef {{ setupView: import('./setup_view.js').SetupView, game: () => PageGame | null,
 *             board: import('./board.js').BoardView, says: () => PageTexts, gameArguments: () => string[],
 *             restart: (args: string[], lines: string[]) => PageGame }} SetupChoicesHost
 */

/** @param {SetupChoicesHost} host */
export function createSetupChoices(host) {
  const { setupView } = host;

  // A choice in the setup: remembered, and applied to the game under way
  // where it can be.
  /** @param {Event} [event] */
  function saveSetup(event) {
    setupView.save();
    const game = host.game();
    // A friend game is the server's: nothing here changes it, and a change
    // made during it (never one the page made itself) is for the next game.
    if (game !== null && game.friend) {
      if (event) game.friend.setupChanged = true;
      showSetupNote();
      return;
    }
    const current = game;
    const undecided = current !== null && !current.over && !current.replaying && host.board.game.result === null;
    if (undecided && !current.moved) {
      // Until a move is made, the choice is the game's about to start.
      host.restart(host.gameArguments(), current.record.lines);
    } else if (undecided && event && event.target === setupView.hint) {
      // Hints change no answer: the game so far, played again with or
      // without them, is the same game.
      const args = current.record.args.filter((arg) => arg !== '--hint');
      if (setupView.hint.checked) args.splice(args.length - 1, 0, '--hint');
      host.restart(args, current.record.lines);
    }
    showSetupNote();
  }

  // Beside the setup, whether the game under way plays as it says, or the
  // change waits for the next game (the players and the level: a game
  // cannot change hands halfway).
  function showSetupNote() {
    const setupNote = setupView.note;
    const says = host.says();
    const game = host.game();
    const asPlayed = (/** @type {string[]} */ args) => args.filter((arg) => !/^--(lang|seed)=/.test(arg)).sort().join(' ');
    const friendChosen = setupView.players.value === 'friend';
    if (friendChosen && (game === null || !game.friend)) {
      setupNote.textContent = says.friendNextGame;
      return;
    }
    // Today's deal is played as the day's, whatever the players chosen.
    const current = game;
    const playing = current !== null && !current.over && !current.record.today;
    const waiting = playing && (current.friend ? current.friend.setupChanged === true : asPlayed(current.record.args) !== asPlayed(host.gameArguments()));
    setupNote.textContent = waiting ? says.appliesNextGame : '';
  }

  return { saveSetup, showSetupNote };
}
