// Everything the page itself shows or says, once per language: Japanese
// and English, as the game speaks them (its --lang). The game's own texts
// come from the game; which language the page shows, page_language.js.

/** @typedef {import('./types/page_texts.js').PageTexts} PageTexts */
/** @typedef {'ja' | 'en'} Language */

/** @type {Record<Language, PageTexts>} */
const pageTexts = {
  ja: {
    title: 'pelsor — 数を取り合うゲーム',
    howToPlay: '遊び方',
    intro:
      '二人で交互に数を取ります。先行は + のある行 (横の並び) から、後攻は + のある列 (縦の並び) から取ります。取った数が自分の点になり、+ はそのマスへ移ります。取るには、盤のマスをタップします。空いたマスをタップする (0) と、+ がそこへ移ります (点は増えません)。+ のマスをタップする (-1) と、+ は動かずに 1 点減ります。手番の人の行 (列) に数が残っていなければ終わりで、点の多いほうが勝ちです。はじめに「配る」を押すか、好きな整数を入れると盤が配られます。一人で遊ぶときは「対戦」でコンピューターを選びます。',
    languageSwitch: '言語 / Language',
    players: '対戦',
    playersTwo: 'この端末で二人で',
    playersSecond: 'コンピューターと (あなたが先行)',
    playersFirst: 'コンピューターと (あなたが後攻)',
    playersFriend: '別の端末の友だちと',
    level: '強さ',
    levelPerfect: '最強 (Elo 470)',
    levelExpert: '上級 (Elo 430)',
    levelClever: '中級 (Elo 370)',
    levelGreedy: '大きい数から (Elo 300)',
    levelBeginner: '初級 (Elo 150)',
    levelRandom: 'ランダム (Elo 0)',
    hint: 'ヒントを表示',
    hintLegend:
      'マスの下の小さな数は、その手を選び、あとは二人とも最善を尽くしたときに、これから取る点で相手を何点上回るかです (マイナスは下回る点)。',
    loading: '読み込み中…',
    unsupported:
      'このブラウザーではゲームを動かせません。ゲームは WebAssembly で動きますが、このブラウザーでは WebAssembly が使えないか、許可されていません。',
    numberKeys: '数字キー',
    backspace: '1文字消す',
    enter: '決定',
    newGame: '新しいゲーム',
    keypad: 'テンキー',
    board: '盤',
    gameInput: 'ゲームの入力',
    gameScreen: 'ゲーム画面',
    tooMuchOutput: '読み上げるには出力が多すぎます。ゲーム画面を1行ずつ読んでください。',
    gameOver: 'ゲーム終了。',
    confirmNewGame: 'このゲームをやめて新しいゲームを始めますか？',
    // The board beside the transcript, and what the live region says.
    dealPrompt: '「配る」を押すか、好きな整数を入れると盤が配られます',
    dealing: '盤を配っています…',
    deal: (seed) => `配る (種 ${seed})`,
    ownSeed: '種',
    gameSeed: (seed) => `この盤の種: ${seed}`,
    dealLink: '同じ盤で遊ぶリンク',
    dealOwn: 'この種で配る',
    howToPlayChoice: 'どう遊びますか？',
    playersTwoHere: 'この端末で二人で',
    transcript: '記録',
    closeTranscript: '記録を閉じる',
    firstToMove: (row) => `先行(横)の番: ${row}行目から取ります`,
    youToMove: (first, line) => `あなた (${first ? '先行・横' : '後攻・縦'}) の番: ${line}${first ? '行目' : '列目'}から取ります`,
    secondToMove: (column) => `後攻(縦)の番: ${column}列目から取ります`,
    computerToMove: (first, line) =>
      `コンピューター (${first ? '先行・横' : '後攻・縦'}) の番: ${line}${first ? '行目' : '列目'}から取ります`,
    friendToMove: (first, line) =>
      `友だち (${first ? '先行・横' : '後攻・縦'}) の番: ${line}${first ? '行目' : '列目'}から取ります`,
    friendDeals: '友だちが盤を配るのを待っています',
    whichOne: (number, first) =>
      `${number === 0 ? 'どの空いたマスへ移りますか' : `どの${number}を取りますか`}？ マスをタップするか、${first ? '左' : '上'}から何番目かを入力してください`,
    scores: (first, second) => `先行(横) ${first}点、後攻(縦) ${second}点`,
    took: ({ who, code, row, column }) => {
      const name = { computer: 'コンピューター', you: 'あなた', friend: '友だち', first: '先行(横)', second: '後攻(縦)' }[who];
      // No-break spaces: a line never starts at を or の.
      if (code === 0) return `${name}が\u00a0+\u00a0を${row}行${column}列の空いたマスへ移しました`;
      if (code === -1) return `${name}は${row}行${column}列の\u00a0+\u00a0から動かず、1点減りました`;
      return `${name}が${row}行${column}列の${code}を取りました`;
    },
    // Why the game ended: the player to move has nothing left to take.
    endReason: ({ who, first, line }) => {
      const name = { computer: 'コンピューター', you: 'あなた', friend: '友だち', first: '先行(横)', second: '後攻(縦)' }[who];
      return `${line}${first ? '行目' : '列目'}に、${name}の取れる数はもうありません`;
    },
    closingQuestion: 'ゲーム終了。「もう一度遊ぶ」を押すと次のゲームが始まります',
    playAgain: 'もう一度遊ぶ',
    undo: '一手戻す',
    redo: '一手進める',
    appliesNextGame: '次のゲームから反映されます',
    moves: '手の一覧',
    viewingMove: (number) => `${number}手目のあとの盤です`,
    backToGame: 'ゲームに戻る',
    viewedMove: (number, took) => `${number}手目のあとの盤です。${took}`,
    pastePlayed: (lines) => `貼り付けた${lines}行を入力しました`,
    previousMove: '前の手の盤を見る',
    nextMove: '次の手の盤を見る',
    moveItem: (number, took, givenUp) =>
      `${number}手目: ${took}` + (givenUp === null ? '' : givenUp === 0 ? ' (最善手)' : ` (最善手より${givenUp}点損)`),
    refusedNoMatch: (first) => `取れません: ${first ? '+ の行' : '+ の列'}にありません。もう一度どうぞ`,
    refusedNoEmptyCell: (first) => `取れません: ${first ? '+ の行' : '+ の列'}に空いたマスがありません。もう一度どうぞ`,
    refusedOrdinal: '取れません: その番号のマスはありません。もう一度どうぞ',
    outOfLine: (first, line) => `そのマスは取れません。取れるのは\u00a0+\u00a0のある${line}${first ? '行目' : '列目'}のマスです`,
    notAChoice: (number, first) =>
      `そのマスは選べません。選べる${number === 0 ? '空いたマス' : `${number}`}をタップするか、${first ? '左' : '上'}から何番目かを入力してください`,
    notANumber: (first, line) => `数ではありません。${line}${first ? '行目' : '列目'}の数を入力するか、マスをタップしてください`,
    notANumberOrdinal: (number, first) => `数ではありません。${first ? '左' : '上'}から何番目かを入力するか、マスをタップしてください`,
    typeOrChoose: '数を入力するか、矢印キーでマスを選んでから Enter を押してください',
    hintSaid: (moves) => `ヒント: ${moves.map((move) => `${moveNamed(move, moves, kMoveWords.ja)}は${signed(move.margin)}`).join('、')}`,
    firstWins: (difference) => `先行の勝ち (${difference}点差)`,
    secondWins: (difference) => `後攻の勝ち (${difference}点差)`,
    youWin: (difference) => `あなたの勝ち (${difference}点差)`,
    computerWins: (difference) => `コンピューターの勝ち (${difference}点差)`,
    friendWins: (difference) => `友だちの勝ち (${difference}点差)`,
    draw: '引き分け',
    // Playing a friend on another device.
    friendNextGame: '「新しいゲーム」を押すと友だちを招待できます',
    invite: '友だちに送るリンク',
    copy: 'コピー',
    copied: 'コピーしました',
    share: '共有',
    shareTitle: 'pelsor で対戦しよう',
    youAreFirst: 'あなたは先行(横)です',
    youAreSecond: 'あなたは後攻(縦)です',
    youWatch: '観戦中です',
    yourTurn: 'あなたの番です',
    friendsTurn: '友だちの番です',
    friendAway: '友だちの接続が切れています',
    friendBack: '友だちが戻りました',
    friendJoined: '友だちが参加しました',
    friendHere: '友だちは接続中です',
    friendNotYet: '友だちの参加を待っています',
    notYourTurn: '今は友だちの番です。入力は送信されませんでした',
    watchersCannotPlay: '観戦中は入力できません',
    connecting: 'サーバーに接続しています…',
    reconnecting: '接続が切れました。つなぎ直しています…',
    unknownGame: 'このゲームはもうありません。「新しいゲーム」で招待し直してください',
    refused: '送れませんでした。ゲームはそのままです',
    askedTakeBack: '一手戻してよいか友だちに聞いています',
    friendAsksTakeBack: '友だちが一手戻したいそうです',
    agree: '応じる',
    refuse: '断る',
    takeBackAgreed: '一手戻しました',
    circles:
      '二人とも\u00a0+\u00a0のマスを選んだので、盤は前と同じです。このまま続けると、盤は変わらずに点が1点ずつ減るだけで、ゲームは終わりません。終わらせるには、どちらかが数を取るか、「新しいゲーム」を押してください',
    takenBack: (takes) => `${takes.length}手戻しました: ${jaMoves(takes)}`,
    playedAgain: (takes) => `${takes.length}手進めました: ${jaMoves(takes)}`,
    takeBackRefused: '一手戻さず、このまま続けます',
    // The game as a chart, and today's deal.
    chartTitle: '形勢の移り変わり',
    chartCaption: '各手のあと、二人ともそこから最善を尽くしたときに最後につく点差 (あなたから見た点差。この端末で二人で遊ぶときは先行から見た点差)',
    chartColumns: ['手', '点差', '損した点'],
    chartStart: '配られたとき',
    chartLegend: (named) =>
      `点線より上なら${named ? 'あなた' : '先行'}が優勢です。大きな丸は点を損した手で、添えた数が損した点です。丸をタップすると、その手のあとの盤を表示します。`,
    chartMove: (number, who) =>
      `${number}手目 (${{ you: 'あなた', computer: 'コンピューター', friend: '友だち', first: '先行', second: '後攻' }[who]})`,
    todaysDeal: '今日の一局',
    todaysStreak: (days, streak) => `今日の一局: これまで${days}日遊びました` + (streak >= 2 ? ` (${streak}日連続)` : ''),
    // The shared text is the player's own words, read by others.
    shareResult: (outcome, difference) =>
      outcome === 'draw'
        ? 'コンピューターと引き分けました'
        : `コンピューターに${difference}点差で${outcome === 'you' ? '勝ちました' : '負けました'}`,
    shareText: ({ date, level, result, givenUp }) =>
      `pelsor 今日の一局 ${date}\n強さ: ${level}\n${result}。` +
      (givenUp === 0 ? 'すべて最善手でした！' : `最善手より計${givenUp}点損しました`),
    playAgainFriend: '友だちともう一度遊ぶ',
    askedRematch: 'もう一度遊ぶか、友だちの返事を待っています',
    otherTabSaved: '別のタブのゲームが、このゲームの代わりに保存されました。ここで次の手を指すと、こちらを保存し直します',
    openOtherTab: '別のタブのゲームを続ける',
    friendWantsRematch: '友だちがもう一度遊びたいそうです',
    nextGame: (first) =>
      first ? '次のゲームです。あなたは先行(横)です。「配る」を押して始めてください' : '次のゲームです。あなたは後攻(縦)です。友だちが盤を配るのを待っています',
    cellName: ({ row, column, code, inLine, first, margin, match }) =>
      `${row}行${column}列: ${code === -1 ? '目印' : code === 0 ? '空き' : code}` +
      (inLine ? (first ? ' (手番の行)' : ' (手番の列)') : '') +
      (match ? ' (選べます)' : '') +
      (margin === null ? '' : ` ヒント ${signed(margin)}`),
  },
  en: {
    title: 'pelsor — a number-taking game',
    howToPlay: 'How to play',
    intro:
      'Two players take numbers in turn, each from their own line: the first from the row of the + marker (across), the second from its column (down). A number taken adds to your score, and the + moves to its cell. Tap a number in your line to take it. Tap an empty cell to move the + there (0: no points), or the + itself to stay where you are and lose a point (-1). When the player to move has no number left in their line, the game ends and the higher score wins. To start, press Deal, or enter any whole number. Playing alone? Choose the computer under Players.',
    languageSwitch: 'Language / 言語',
    players: 'Players',
    playersTwo: 'Two people on this device',
    playersSecond: 'You first, computer second',
    playersFirst: 'Computer first, you second',
    playersFriend: 'A friend on another device',
    level: 'Level',
    levelPerfect: 'Perfect (Elo 470)',
    levelExpert: 'Expert (Elo 430)',
    levelClever: 'Intermediate (Elo 370)',
    levelGreedy: 'Greedy (Elo 300)',
    levelBeginner: 'Beginner (Elo 150)',
    levelRandom: 'Random (Elo 0)',
    hint: 'Hints',
    hintLegend:
      'The small figure under a cell: your points minus the other player’s from now to the end, if you take it and both then play perfectly.',
    loading: 'Loading…',
    unsupported: 'This browser cannot run the game: it runs as WebAssembly, which this browser lacks or does not allow.',
    numberKeys: 'number keys',
    backspace: 'Backspace',
    enter: 'Enter',
    newGame: 'New game',
    keypad: 'Keypad',
    board: 'board',
    gameInput: 'game input',
    gameScreen: 'the game’s screen',
    tooMuchOutput: 'Too much output to announce: read the game’s screen line by line.',
    gameOver: 'Game over.',
    confirmNewGame: 'End this game and start a new one?',
    dealPrompt: 'Press Deal, or enter any whole number, to deal',
    dealing: 'Dealing…',
    deal: (seed) => `Deal (seed ${seed})`,
    ownSeed: 'Seed',
    gameSeed: (seed) => `This deal’s seed: ${seed}`,
    dealLink: 'Link to this deal',
    dealOwn: 'Deal this seed',
    howToPlayChoice: 'How do you want to play?',
    playersTwoHere: 'Two people on this device',
    transcript: 'Transcript',
    closeTranscript: 'Close the transcript',
    firstToMove: (row) => `First (across) to move: takes from row ${row}`,
    youToMove: (first, line) => `Your turn (${first ? 'first, across' : 'second, down'}): take from ${first ? 'row' : 'column'} ${line}`,
    secondToMove: (column) => `Second (down) to move: takes from column ${column}`,
    computerToMove: (first, line) =>
      `The computer’s turn (${first ? 'first, across' : 'second, down'}): it takes from ${first ? 'row' : 'column'} ${line}`,
    friendToMove: (first, line) =>
      `Your friend’s turn (${first ? 'first, across' : 'second, down'}): they take from ${first ? 'row' : 'column'} ${line}`,
    friendDeals: 'Waiting for your friend to deal',
    whichOne: (number, first) =>
      `${number === 0 ? 'Which empty cell' : `Which ${number}`}? Tap it, or type its place from the ${first ? 'left' : 'top'}`,
    scores: (first, second) => `First (across) ${first} · Second (down) ${second}`,
    took: ({ who, code, row, column }) => {
      const name = { computer: 'The computer', you: 'You', friend: 'Your friend', first: 'First (across)', second: 'Second (down)' }[who];
      if (code === 0) return `${name} moved the + to the empty cell at row ${row}, column ${column}`;
      if (code === -1) return `${name} stayed on the + at row ${row}, column ${column} and lost a point`;
      return `${name} took the ${code} at row ${row}, column ${column}`;
    },
    endReason: ({ who, first, line }) => {
      const name = { computer: 'The computer', you: 'You', friend: 'Your friend', first: 'First (across)', second: 'Second (down)' }[who];
      return `${name} ${who === 'you' ? 'have' : 'has'} no number left in ${first ? 'row' : 'column'} ${line}`;
    },
    closingQuestion: 'Game over. Press Play again for another game',
    playAgain: 'Play again',
    undo: 'Undo',
    redo: 'Redo',
    appliesNextGame: 'This change applies from the next game',
    moves: 'Moves',
    viewingMove: (number) => `The board after move ${number}`,
    backToGame: 'Back to the game',
    viewedMove: (number, took) => `The board after move ${number}. ${took}`,
    pastePlayed: (lines) => (lines === 1 ? 'The pasted line was played' : `The ${lines} pasted lines were played`),
    previousMove: 'Show the board one move earlier',
    nextMove: 'Show the board one move later',
    moveItem: (number, took, givenUp) =>
      `Move ${number}: ${took}` +
      (givenUp === null ? '' : givenUp === 0 ? ' (best move)' : ` (${givenUp} ${givenUp === 1 ? 'point' : 'points'} below the best move)`),
    refusedNoMatch: (first) => `Nothing taken: that is not in the ${first ? 'row' : 'column'} of the +. Try again`,
    refusedNoEmptyCell: (first) => `Nothing taken: the ${first ? 'row' : 'column'} of the + has no empty cell. Try again`,
    refusedOrdinal: 'Nothing taken: no cell has that place. Try again',
    outOfLine: (first, line) =>
      `That cell cannot be taken: this turn takes from ${first ? 'row' : 'column'} ${line}, the ${first ? 'row' : 'column'} of the +`,
    notAChoice: (number, first) =>
      `That cell is not one to choose: tap one of the ${number === 0 ? 'empty cells' : `${number}s`} marked, or type its place from the ${first ? 'left' : 'top'}`,
    notANumber: (first, line) => `That is not a number: type a number from ${first ? 'row' : 'column'} ${line}, or tap one`,
    notANumberOrdinal: (number, first) => `That is not a number: type the cell’s place from the ${first ? 'left' : 'top'}, or tap it`,
    typeOrChoose: 'Type a number, or choose a cell with the arrow keys, then press Enter',
    hintSaid: (moves) => `Hint: ${moves.map((move) => `${moveNamed(move, moves, kMoveWords.en)} gives ${signed(move.margin)}`).join(', ')}`,
    firstWins: (difference) => `First wins by ${difference} ${difference === 1 ? 'point' : 'points'}`,
    secondWins: (difference) => `Second wins by ${difference} ${difference === 1 ? 'point' : 'points'}`,
    youWin: (difference) => `You win by ${difference} ${difference === 1 ? 'point' : 'points'}`,
    computerWins: (difference) => `The computer wins by ${difference} ${difference === 1 ? 'point' : 'points'}`,
    friendWins: (difference) => `Your friend wins by ${difference} ${difference === 1 ? 'point' : 'points'}`,
    draw: 'Draw',
    // Playing a friend on another device.
    friendNextGame: 'Press New game to invite your friend',
    invite: 'Link for your friend',
    copy: 'Copy',
    copied: 'Copied',
    share: 'Share',
    shareTitle: 'Play pelsor with me',
    youAreFirst: 'You play first (across)',
    youAreSecond: 'You play second (down)',
    youWatch: 'You are watching',
    yourTurn: 'Your turn',
    friendsTurn: 'Your friend’s turn',
    friendAway: 'Your friend is offline',
    friendBack: 'Your friend is back online',
    friendJoined: 'Your friend has joined',
    friendHere: 'Your friend is online',
    friendNotYet: 'Waiting for your friend to join',
    notYourTurn: 'It is your friend’s turn: nothing was sent',
    watchersCannotPlay: 'You are only watching, so you cannot play',
    connecting: 'Connecting to the server…',
    reconnecting: 'Connection lost. Reconnecting…',
    unknownGame: 'This game no longer exists. Press New game to invite your friend again',
    refused: 'Not sent: the game is unchanged',
    askedTakeBack: 'Asking your friend to let you take back your move',
    friendAsksTakeBack: 'Your friend wants to take back their move',
    agree: 'Allow',
    refuse: 'Decline',
    takeBackAgreed: 'The move was taken back',
    circles:
      'Both players stayed on the +, so the board is as it was. Going on like this, the game goes round in circles: the board never changes, each stay loses a point, and the game never ends. To end it, take a number, or press New game',
    takenBack: (takes) => `Taken back: ${enMoves(takes)}`,
    playedAgain: (takes) => `Played again: ${enMoves(takes)}`,
    takeBackRefused: 'Not taken back: the move stands',
    chartTitle: 'Who was ahead',
    chartCaption: 'After each move, the final margin if both then play perfectly: your points minus the other player’s (between two people on this device, the first player’s minus the second’s)',
    chartColumns: ['Move', 'Margin', 'Points given up'],
    chartStart: 'As dealt',
    chartLegend: (named) =>
      `Above the dashed line, ${named ? 'you are' : 'the first player is'} ahead. A large dot marks a move that gave up points; the figure by it says how many. Tap a dot to see the board after that move.`,
    chartMove: (number, who) =>
      `${number} (${{ you: 'you', computer: 'the computer', friend: 'your friend', first: 'first', second: 'second' }[who]})`,
    todaysDeal: 'Today’s deal',
    todaysStreak: (days, streak) =>
      `Today’s deal: played on ${days} ${days === 1 ? 'day' : 'days'}` + (streak >= 2 ? `, ${streak} in a row` : ''),
    shareResult: (outcome, difference) =>
      outcome === 'draw'
        ? 'Drew with the computer'
        : `${outcome === 'you' ? 'Beat the computer' : 'Lost to the computer'} by ${difference} ${difference === 1 ? 'point' : 'points'}`,
    shareText: ({ date, level, result, givenUp }) =>
      `pelsor: today’s deal, ${date}\nLevel: ${level}\n${result}. ` +
      (givenUp === 0
        ? 'Every move was the best one!'
        : `Gave up ${givenUp} ${givenUp === 1 ? 'point' : 'points'} against perfect play`),
    playAgainFriend: 'Play again with your friend',
    askedRematch: 'Waiting for your friend to agree to another game',
    otherTabSaved: 'Another tab has saved its game in place of this one. Your next move here saves this one again',
    openOtherTab: 'Continue the other tab’s game',
    friendWantsRematch: 'Your friend wants to play again',
    nextGame: (first) =>
      first ? 'Next game: you play first (across). Tap Deal to start' : 'Next game: you play second (down). Waiting for your friend to deal',
    cellName: ({ row, column, code, inLine, first, margin, match }) =>
      `Row ${row}, column ${column}: ${code === -1 ? 'the marker' : code === 0 ? 'empty' : code}` +
      (inLine ? (first ? ', in the mover’s row' : ', in the mover’s column') : '') +
      (match ? ', one to choose from' : '') +
      (margin === null ? '' : `, hint ${signed(margin)}`),
  },
};

// Moves taken back or played again, in words: who did what, and where.
/** @param {import('./types/page_texts.js').Take[]} takes */
function jaMoves(takes) {
  return takes
    .map(({ who, code, row, column }) => {
      const name = { computer: 'コンピューター', you: 'あなた', friend: '友だち', first: '先行(横)', second: '後攻(縦)' }[who];
      const what = code === 0 ? '\u00a0+\u00a0を移した' : code === -1 ? '動かずに1点減らした' : `${code}を取った`;
      return `${name}が${what}手 (${row}行${column}列)`;
    })
    .join('、');
}

/** @param {import('./types/page_texts.js').Take[]} takes */
function enMoves(takes) {
  return takes
    .map(({ who, code, row, column }) => {
      const name = { computer: 'the computer', you: 'you', friend: 'your friend', first: 'first (across)', second: 'second (down)' }[who];
      const whose = { computer: 'the computer’s', you: 'your', friend: 'your friend’s', first: 'first’s', second: 'second’s' }[who];
      const where = `row ${row}, column ${column}`;
      if (code === 0) return `${whose} move of the + to ${where}`;
      if (code === -1) return `${whose} stay on the + at ${where}`;
      return `the ${code} ${name} took at ${where}`;
    })
    .join(', and ');
}

// A margin with its sign: +3, 0, -2.
/** @param {number} margin */
function signed(margin) {
  return `${margin > 0 ? '+' : ''}${margin}`;
}

// What a hint's move is called, as the game calls it: a number that stands
// more than once in the line with its place, 0 as a move to an empty cell,
// -1 as staying.
/** @type {Record<Language, import('./types/page_texts.js').MoveWords>} */
const kMoveWords = {
  ja: { place: (k) => `(${k}番目)`, empty: '(空いたマスへ)', emptyAt: (k) => `(${k}番目の空いたマスへ)`, stay: '(動かずに1点減らす)' },
  en: { place: (k) => ` (place ${k})`, empty: ' (move to the empty cell)', emptyAt: (k) => ` (empty cell, place ${k})`, stay: ' (stay, lose a point)' },
};

// A hint's move named; its place counts the moves of the same number in the
// line, which the hint lists all of, from the left (the top).
/**
 * @param {import('./types/page_texts.js').HintMove} move
 * @param {import('./types/page_texts.js').HintMove[]} moves
 * @param {import('./types/page_texts.js').MoveWords} words
 */
function moveNamed(move, moves, words) {
  const same = moves.filter((other) => other.number === move.number);
  const place = same.filter((other) => other.index < move.index).length + 1;
  if (move.number === -1) return `${move.number}${words.stay}`;
  if (move.number === 0) return `${move.number}${same.length > 1 ? words.emptyAt(place) : words.empty}`;
  return `${move.number}${same.length > 1 ? words.place(place) : ''}`;
}

export { pageTexts, signed };
