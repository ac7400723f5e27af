// What the board says in words, to the eye and to a screen reader: whose
// turn it is and in which line, who took what and where, what went back
// or was played again, who won and why the game ended, and what it asks
// now for one who has just come. Each names the seats as the player here
// knows them: where one person plays here, you and the computer or your
// friend; between two people here, the seats. From the board's game
// (board.js), never from the text the game writes.

/** @typedef {import('./board.js').BoardView} BoardView */
/** @typedef {import('./board.js').LastTake} LastTake */
/** @typedef {import('./types/game.js').Seat} Seat */
/** @typedef {import('./types/game.js').Marker} Marker */
/** @typedef {import('./types/game.js').GameResult} GameResult */
/** @typedef {import('./types/page_texts.js').Who} Who */

class BoardWords {
  // board: whose game, texts and players these words tell.
  /** @param {BoardView} board */
  constructor(board) {
    this.board = board;
  }

  // Who made a take: where one person plays here, "you" and the computer
  // or the friend; between two people here, the seats.
  /**
   * @param {LastTake} take
   * @returns {Who}
   */
  whoTook(take) {
    return take.byComputer ? 'computer' : this.whoSits(take.mover);
  }

  // Who sits in a seat, as the player here knows it: where one person plays
  // here, "you" and the computer or the friend; between two people here,
  // the seat.
  /**
   * @param {Seat} seat
   * @returns {Who}
   */
  whoSits(seat) {
    const players = this.board.playersHere();
    if (players === null) return seat;
    return seat === players.you ? 'you' : players.other;
  }

  // A take in words: who took what, and where.
  /** @param {LastTake} take */
  takeText(take) {
    return this.board.says.took({ who: this.whoTook(take), code: take.code, row: take.row + 1, column: take.column + 1 });
  }

  // Moves taken back, or played again, in words: who took what, and where.
  /** @param {LastTake[]} takes */
  takenBackText(takes) {
    return this.board.says.takenBack(this.takesNamed(takes));
  }

  /** @param {LastTake[]} takes */
  playedAgainText(takes) {
    return this.board.says.playedAgain(this.takesNamed(takes));
  }

  /** @param {LastTake[]} takes */
  takesNamed(takes) {
    return takes.map((take) => ({ who: this.whoTook(take), code: take.code, row: take.row + 1, column: take.column + 1 }));
  }

  // What the game asks now, for one who has just come (a reload, another
  // language): whose turn and which line, with the hint; or which one.
  presentTexts() {
    const { game, says } = this.board;
    if (!game.board) return [];
    if (game.result) return [this.endReasonText(), this.resultText()];
    // The computer's own question of which one is its business, not the player's.
    if (game.question === 'ordinal' && game.person && this.board.answersHere(game.mover)) return [says.whichOne(Number(game.ordinalNumber), game.mover === 'first')];
    const texts = [this.turnText()];
    if (game.hint && game.person) texts.push(says.hintSaid(game.hint));
    return texts;
  }

  turnText() {
    const { game, says } = this.board;
    const first = game.mover === 'first';
    const marker = /** @type {Marker} */ (game.marker);
    const line = first ? marker[0] + 1 : marker[1] + 1;
    if (!game.person) return says.computerToMove(first, line);
    // Where one person plays here, that person is addressed as you, and the
    // friend on another device as your friend.
    const players = this.board.playersHere();
    if (players?.other === 'friend' && players.you !== game.mover) return says.friendToMove(first, line);
    if (players !== null) return says.youToMove(first, line);
    return first ? says.firstToMove(line) : says.secondToMove(line);
  }

  // Who won, as the player here knows the seats: you or the other, where
  // one person plays here; else the seat.
  resultText() {
    const { says } = this.board;
    const result = /** @type {GameResult} */ (this.board.game.result);
    if (result.outcome === 'draw') return says.draw;
    const players = this.board.playersHere();
    if (players === null) return (result.outcome === 'first' ? says.firstWins : says.secondWins)(result.difference);
    if (result.outcome === players.you) return says.youWin(result.difference);
    return (players.other === 'computer' ? says.computerWins : says.friendWins)(result.difference);
  }

  // Why the game ended: who was left with no number in which line.
  endReasonText() {
    const { stuck, line } = /** @type {GameResult} */ (this.board.game.result);
    return this.board.says.endReason({ who: this.whoSits(stuck), first: stuck === 'first', line: line + 1 });
  }

  // Before the deal: Deal's prompt where this device deals, else who does.
  seedText() {
    const { says } = this.board;
    if (this.board.dealOffered()) return says.dealPrompt;
    const players = this.board.playersHere();
    return players?.other === 'friend' && players.you !== 'first' ? says.friendDeals : says.dealing;
  }
}

export { BoardWords };
