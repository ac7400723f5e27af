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
    howToPlay: '遊び方',
    intro:
      '好きな整数を入力して Enter で盤を配り、交互に数を取ります。先行は + の行から、後攻は + の列から、盤のマスをタップするか数を入力して取ります。一人ならコンピューターと対戦できます。',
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
    // The board beside the transcript, and what the live region says.
    dealPrompt: '数を入力して Enter で盤を配ります',
    firstToMove: (row) => `先行(横)の番: ${row}行目から取ります`,
    secondToMove: (column) => `後攻(縦)の番: ${column}列目から取ります`,
    computerToMove: (first, line) =>
      `コンピューター(${first ? '先行(横)' : '後攻(縦)'})の番: ${line}${first ? '行目' : '列目'}から取ります`,
    whichOne: (number, first) => `どの${number}? ${first ? '左' : '上'}から数えて選んでください`,
    scores: (first, second) => `先行(横) ${first}点 / 後攻(縦) ${second}点`,
    computerTook: (number, row, column) => `コンピューターが${row}行${column}列の${number}を取りました`,
    took: (number, row, column) => `${row}行${column}列の${number}を取りました`,
    refusedNoMatch: '取れません: その数は手番の行 (列) にありません',
    refusedOrdinal: '取れません: その番号の数はありません',
    hintSaid: (moves) => `ヒント: ${moves.map(({ number, margin }) => `${number}は${margin > 0 ? '+' : ''}${margin}`).join('、')}`,
    firstWins: (difference) => `先行の勝ち (${difference}点差)`,
    secondWins: (difference) => `後攻の勝ち (${difference}点差)`,
    draw: '引き分け',
    closing: 'ゲーム終了。新しいゲームのボタンで次のゲームを始めます',
    cellName: ({ row, column, code, inLine, first, margin }) =>
      `${row}行${column}列: ${code === -1 ? '目印' : code === 0 ? '空き' : code}` +
      (inLine ? (first ? ' (手番の行)' : ' (手番の列)') : '') +
      (margin === null ? '' : ` ヒント ${margin > 0 ? '+' : ''}${margin}`),
    lastTake: '直前に取られたマス',
    sentences: (parts) => parts.join('。'),
  },
  en: {
    title: 'pelsor — a number-taking game',
    howToPlay: 'How to play',
    intro:
      'Type any whole number and Enter to deal, then take numbers in turn, by tapping a cell or typing its number: the first player from the + marker’s row, the second from its column. Alone, play the computer.',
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
    dealPrompt: 'Type a number and Enter to deal the board',
    firstToMove: (row) => `First (across) to move: takes from row ${row}`,
    secondToMove: (column) => `Second (down) to move: takes from column ${column}`,
    computerToMove: (first, line) =>
      `The computer (${first ? 'first, across' : 'second, down'}) to move: takes from ${first ? 'row' : 'column'} ${line}`,
    whichOne: (number, first) => `Which ${number}? Pick it, or type its place from the ${first ? 'left' : 'top'}`,
    scores: (first, second) => `First (across) ${first} · Second (down) ${second}`,
    computerTook: (number, row, column) => `The computer took the ${number} at row ${row}, column ${column}`,
    took: (number, row, column) => `Took the ${number} at row ${row}, column ${column}`,
    refusedNoMatch: 'Nothing taken: that number is not in the line',
    refusedOrdinal: 'Nothing taken: there is no such one',
    hintSaid: (moves) => `Hint: ${moves.map(({ number, margin }) => `${number} gives ${margin > 0 ? '+' : ''}${margin}`).join(', ')}`,
    firstWins: (difference) => `First wins by ${difference} ${difference === 1 ? 'point' : 'points'}`,
    secondWins: (difference) => `Second wins by ${difference} ${difference === 1 ? 'point' : 'points'}`,
    draw: 'Draw',
    closing: 'Game over. New game starts the next one',
    cellName: ({ row, column, code, inLine, first, margin }) =>
      `Row ${row}, column ${column}: ${code === -1 ? 'the marker' : code === 0 ? 'empty' : code}` +
      (inLine ? (first ? ', in the mover’s row' : ', in the mover’s column') : '') +
      (margin === null ? '' : `, hint ${margin > 0 ? '+' : ''}${margin}`),
    lastTake: 'the cell just taken',
    sentences: (parts) => parts.join('. '),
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

// Where the page remembers the language chosen on it.
const kLanguageKey = 'pelsor.language';

// Shows the page's own texts in `language`: its title, every element's text
// and label named in data-text and data-text-aria-label, and which language
// button is pressed. Returns the texts.
// eslint-disable-next-line no-unused-vars
function showPageTexts(language) {
  const says = pageTexts[language];
  document.documentElement.lang = language;
  document.title = says.title;
  for (const element of document.querySelectorAll('[data-text]')) element.textContent = says[element.dataset.text];
  for (const element of document.querySelectorAll('[data-text-aria-label]')) {
    element.setAttribute('aria-label', says[element.dataset.textAriaLabel]);
  }
  for (const button of document.querySelectorAll('#language button[data-language]')) {
    button.setAttribute('aria-pressed', String(button.dataset.language === language));
  }
  return says;
}

if (typeof module === 'object') module.exports = { pageTexts, chooseLanguage, kLanguageKey };
