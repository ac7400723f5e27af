// Everything the page itself shows or says, once per language: Japanese
// and English, as the game speaks them (its --lang). The game's own texts
// come from the game. The page's language is the one chosen on the page
// (remembered), or ?lang= in the address, or else the browser's: Japanese
// where Japanese comes before English in its preferred languages.

'use strict';

// eslint-disable-next-line no-unused-vars
const pageTexts = {
  ja: {
    title: 'pelsor — 数を取り合うゲーム',
    intro:
      '好きな整数を入力して Enter で盤を配り、交互に数を取ります。先行は + の行から、後攻は + の列から取ります。一人ならコンピューターと対戦できます。',
    languageSwitch: '言語 / Language',
    players: '対戦',
    playersTwo: '二人で',
    playersSecond: 'コンピューターが後攻',
    playersFirst: 'コンピューターが先行',
    level: '強さ',
    levelPerfect: '最善',
    levelGreedy: '目先の最大',
    levelRandom: 'でたらめ',
    hint: 'ヒント',
    setupNote: '次のゲームから',
    loading: '読み込み中…',
    unsupported:
      'このブラウザーではゲームを動かせません。ゲームは WebAssembly で動きますが、このブラウザーでは WebAssembly が使えないか、許可されていません。',
    numberKeys: '数のキー',
    backspace: '一字消す',
    enter: '送る',
    newGame: '新しいゲーム',
    keypad: 'キーパッド',
    board: '盤',
    gameInput: 'ゲームの入力',
    gameScreen: 'ゲーム画面',
    tooMuchOutput: '読み上げるには出力が多すぎます。行を一つずつ読んでください。',
    gameOver: 'ゲーム終了。',
    confirmNewGame: 'このゲームをやめて新しいゲームを始めますか?',
    // The board for screen readers.
    firstPrompt: '先行(横)',
    secondPrompt: '後攻(縦)',
    firstToMove: (row) => `先行(横)の番: ${row}行目から取ります`,
    secondToMove: (column) => `後攻(縦)の番: ${column}列目から取ります`,
    boardCaption: (row, column, line) => `盤。目印は${row}行${column}列。${line}`,
    emptyCell: '空き',
    markerCell: '目印 +',
    inMoversRow: ' (手番の行)',
    inMoversColumn: ' (手番の列)',
  },
  en: {
    title: 'pelsor — a number-taking game',
    intro:
      'Type any whole number and Enter to deal, then take numbers in turn: the first player from the + marker’s row, the second from its column. Alone, play the computer.',
    languageSwitch: 'Language / 言語',
    players: 'Players',
    playersTwo: 'two players',
    playersSecond: 'computer second',
    playersFirst: 'computer first',
    level: 'Level',
    levelPerfect: 'perfect',
    levelGreedy: 'greedy',
    levelRandom: 'random',
    hint: 'Hints',
    setupNote: 'from the next game',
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
    tooMuchOutput: 'Too much output to announce: read the rows one by one.',
    gameOver: 'Game over.',
    confirmNewGame: 'End this game and start a new one?',
    firstPrompt: 'First (across)',
    secondPrompt: 'Second (down)',
    firstToMove: (row) => `First (across) to move: takes from row ${row}`,
    secondToMove: (column) => `Second (down) to move: takes from column ${column}`,
    boardCaption: (row, column, line) => `Board. The marker is on row ${row}, column ${column}. ${line}`,
    emptyCell: 'empty',
    markerCell: 'marker +',
    inMoversRow: ' (mover’s row)',
    inMoversColumn: ' (mover’s column)',
  },
};

// The language to show: `?lang=` in the address, then the one chosen on
// the page, then the browser's preference between the two.
// eslint-disable-next-line no-unused-vars
function chooseLanguage(search, chosen, preferred) {
  const known = (language) => Object.prototype.hasOwnProperty.call(pageTexts, language);
  const asked = new URLSearchParams(search).get('lang');
  if (known(asked)) return asked;
  if (known(chosen)) return chosen;
  for (const language of preferred || []) {
    const primary = String(language).toLowerCase().split('-')[0];
    if (primary === 'ja') return 'ja';
    if (primary === 'en') return 'en';
  }
  return 'en';
}

if (typeof module === 'object') module.exports = { pageTexts, chooseLanguage };
