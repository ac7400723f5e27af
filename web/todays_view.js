// Today's deal on the page (#todays-deal): the button that deals it, the
// days played and the streak, and at its end, once the chart has it whole,
// a text to share (Share, or Copy) that names the date, the level, the
// result and the points given up, never a number of the board. The deal
// itself is the game's own seed of the day (--seed=today); its calendar is
// todays_deal.js's.

import { streakOf, utcDate, withDay } from './todays_deal.js';

/** @typedef {import('./types/page_texts.js').PageTexts} PageTexts */
/** @typedef {import('./storage.js').PageStorage} PageStorage */
/** @typedef {import('./game_controller.js').GameRecord} GameRecord */
/** @typedef {import('./board.js').BoardView} BoardView */
/** @typedef {import('./margin_chart.js').MarginChart} MarginChart */

// The days today's deal was played, oldest first (YYYY-MM-DD, in UTC).
const kDaysKey = 'pelsor.days';

/**
 * @template {HTMLElement} [T=HTMLElement]
 * @param {string} id
 * @returns {T}
 */
const byId = (id) => /** @type {T} */ (document.getElementById(id));

/**
 * What today's deal asks of the page.
 * @typedef {{ storage: PageStorage, says: () => PageTexts, record: () => GameRecord | null,
 *             board: BoardView, chart: MarginChart, levelName: (level: string) => string,
 *             play: () => void, announce: (text: string) => void }} TodaysHost
 */

export class TodaysView {
  /** @param {TodaysHost} host */
  constructor(host) {
    this.host = host;
    this.button = byId('todays-deal');
    this.streak = byId('todays-streak');
    this.share = byId('todays-share');
    this.text = byId('share-text');
    this.shareButton = byId('share-result');
    this.copy = byId('copy-result');
    host.chart.onFinished = () => this.show();
    this.button.addEventListener('click', () => host.play());
    this.shareButton.addEventListener('click', () => {
      navigator.share({ text: this.text.textContent || '' }).catch(() => {});
    });
    this.copy.addEventListener('click', () => {
      const text = this.text.textContent || '';
      const range = document.createRange();
      range.selectNodeContents(this.text);
      const selection = /** @type {Selection} */ (window.getSelection());
      selection.removeAllRanges();
      selection.addRange(range);
      const copied = () => host.announce(host.says().copied);
      if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(text).then(copied, () => {
          if (document.execCommand('copy')) copied();
        });
      } else if (document.execCommand('copy')) copied();
    });
  }

  /** @param {string} date today's deal played to its end on that day */
  dayPlayed(date) {
    this.host.storage.set(kDaysKey, withDay(this.host.storage.get(kDaysKey), date));
    this.show();
  }

  show() {
    const { host } = this;
    const says = host.says();
    const saved = host.storage.get(kDaysKey);
    const days = Array.isArray(saved) ? saved : [];
    this.streak.textContent = days.length > 0 ? says.todaysStreak(days.length, streakOf(days, utcDate(new Date()))) : '';
    const record = host.record();
    const shared = record !== null && Boolean(record.today) && host.chart.finished && host.board.game.result !== null;
    this.share.hidden = !shared;
    this.shareButton.hidden = typeof navigator.share !== 'function';
    if (!shared || record === null) return;
    const level = (record.args.find((arg) => arg.startsWith('--level=')) || '').slice('--level='.length);
    this.text.textContent = says.shareText({
      date: /** @type {string} */ (record.today),
      level: host.levelName(level),
      result: this.shareResult(),
      givenUp: host.chart.givenUpByPlayer(),
    });
  }

  // Today's deal is played against the computer: the result in the
  // player's own words, for others to read.
  shareResult() {
    const { board } = this.host;
    const says = this.host.says();
    const { outcome, difference } = /** @type {import('./types/game.js').GameResult} */ (board.game.result);
    if (outcome === 'draw') return says.shareResult('draw', difference);
    const players = board.playersHere();
    return says.shareResult(players !== null && outcome === players.you ? 'you' : 'computer', difference);
  }
}
