// The page's texts in one language (page_texts.js): what each says, and
// what it is told. A text added there is added here.

/** Who made a move or is named: a person here, the computer, a friend, or a seat between two people here. */
export type Who = 'computer' | 'you' | 'friend' | 'first' | 'second';

/** A move a hint weighs: the cell's number (0 an empty cell, -1 staying), its index on the board, and the margin it leaves. */
export interface HintMove {
  number: number;
  index: number;
  margin: number;
}

/** A move taken, as it is told. */
export interface Take {
  who: Who;
  code: number;
  row: number;
  column: number;
}

export interface PageTexts {
  [name: string]: unknown;
  title: string;
  howToPlay: string;
  intro: string;
  languageSwitch: string;
  players: string;
  playersTwo: string;
  playersSecond: string;
  playersFirst: string;
  playersFriend: string;
  level: string;
  levelPerfect: string;
  levelExpert: string;
  levelClever: string;
  levelGreedy: string;
  levelBeginner: string;
  levelRandom: string;
  hint: string;
  hintLegend: string;
  loading: string;
  unsupported: string;
  numberKeys: string;
  backspace: string;
  enter: string;
  newGame: string;
  keypad: string;
  board: string;
  gameInput: string;
  gameScreen: string;
  tooMuchOutput: string;
  gameOver: string;
  confirmNewGame: string;
  dealPrompt: string;
  dealing: string;
  deal(seed: number | string): string;
  ownSeed: string;
  gameSeed(seed: number | string): string;
  dealLink: string;
  dealOwn: string;
  howToPlayChoice: string;
  playersTwoHere: string;
  transcript: string;
  closeTranscript: string;
  firstToMove(row: number): string;
  youToMove(first: boolean, line: number): string;
  secondToMove(column: number): string;
  computerToMove(first: boolean, line: number): string;
  friendToMove(first: boolean, line: number): string;
  friendDeals: string;
  whichOne(number: number, first: boolean): string;
  scores(first: number, second: number): string;
  took(take: Take): string;
  endReason(reason: { who: Who; first: boolean; line: number }): string;
  closingQuestion: string;
  playAgain: string;
  undo: string;
  redo: string;
  appliesNextGame: string;
  moves: string;
  viewingMove(number: number): string;
  backToGame: string;
  viewedMove(number: number, took: string): string;
  pastePlayed(lines: number): string;
  previousMove: string;
  nextMove: string;
  moveItem(number: number, took: string, givenUp: number | null): string;
  refusedNoMatch(first: boolean): string;
  refusedNoEmptyCell(first: boolean): string;
  refusedOrdinal: string;
  outOfLine(first: boolean, line: number): string;
  notAChoice(number: number, first: boolean): string;
  notANumber(first: boolean, line: number): string;
  notANumberOrdinal(number: number, first: boolean): string;
  typeOrChoose: string;
  hintSaid(moves: HintMove[]): string;
  firstWins(difference: number): string;
  secondWins(difference: number): string;
  youWin(difference: number): string;
  computerWins(difference: number): string;
  friendWins(difference: number): string;
  draw: string;
  friendNextGame: string;
  invite: string;
  copy: string;
  copied: string;
  share: string;
  shareTitle: string;
  youAreFirst: string;
  youAreSecond: string;
  youWatch: string;
  yourTurn: string;
  friendsTurn: string;
  friendAway: string;
  friendBack: string;
  friendJoined: string;
  friendHere: string;
  friendNotYet: string;
  notYourTurn: string;
  watchersCannotPlay: string;
  connecting: string;
  reconnecting: string;
  unknownGame: string;
  refused: string;
  askedTakeBack: string;
  friendAsksTakeBack: string;
  agree: string;
  refuse: string;
  takeBackAgreed: string;
  circles: string;
  takenBack(takes: Take[]): string;
  playedAgain(takes: Take[]): string;
  takeBackRefused: string;
  chartTitle: string;
  chartCaption: string;
  chartColumns: string[];
  chartStart: string;
  chartLegend(named: boolean): string;
  chartMove(number: number, who: Who): string;
  todaysDeal: string;
  todaysStreak(days: number, streak: number): string;
  shareResult(outcome: 'you' | 'computer' | 'draw', difference: number): string;
  shareText(shared: { date: string; level: string; result: string; givenUp: number }): string;
  playAgainFriend: string;
  askedRematch: string;
  otherTabSaved: string;
  openOtherTab: string;
  friendWantsRematch: string;
  nextGame(first: boolean): string;
  cellName(cell: {
    row: number;
    column: number;
    code: number;
    inLine: boolean;
    first: boolean;
    margin: number | null;
    match: boolean;
  }): string;
}

/** The words a hint's move is named with. */
export interface MoveWords {
  place(k: number): string;
  empty: string;
  emptyAt(k: number): string;
  stay: string;
}
