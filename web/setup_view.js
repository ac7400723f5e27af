// The setup under the board (#setup): the players (two here, the computer
// second or first, a friend on another device where a server is behind
// the page), the computer's level and the hints, remembered; the note
// beside it; and on a first visit, with nothing remembered, the same
// question asked on the board (#first-visit), beside the seed question.
// What a choice does to the game under way is the page's (page.js).

/** @typedef {import('./storage.js').PageStorage} PageStorage */
/** @typedef {import('./board.js').BoardView} BoardView */

const kSetupKey = 'pelsor.setup';

/**
 * @template {HTMLElement} [T=HTMLElement]
 * @param {string} id
 * @returns {T}
 */
const byId = (id) => /** @type {T} */ (document.getElementById(id));

/**
 * What the setup asks of the page: what to do once a choice is made (an
 * event of a control; none for a choice on the board), and once the
 * question of a first visit is answered (the players chosen there).
 * @typedef {{ storage: PageStorage, board: BoardView, changed: (event?: Event) => void,
 *             firstVisitAnswered: (players: string) => void }} SetupHost
 */

export class SetupView {
  /** @param {SetupHost} host */
  constructor(host) {
    this.host = host;
    this.players = /** @type {HTMLSelectElement} */ (byId('players'));
    this.level = /** @type {HTMLSelectElement} */ (byId('level'));
    this.hint = /** @type {HTMLInputElement} */ (byId('hint'));
    this.note = byId('setup-note');
    // A friend is offered only where a server is behind the page.
    this.friendOption = /** @type {HTMLOptionElement} */ (this.players.querySelector('option[value="friend"]'));
    this.friendOption.remove();
    this.load();
    for (const control of [this.players, this.level, this.hint]) control.addEventListener('change', (event) => host.changed(event));

    // A first visit (no choice remembered) asks on the board how to play,
    // beside the seed question; a choice there, or under Players, answers it,
    // and later visits start as chosen last.
    // Its levels are those of the setup, the one list.
    const firstVisitLevel = /** @type {HTMLSelectElement} */ (byId('first-visit-level'));
    for (const option of this.level.options) firstVisitLevel.appendChild(option.cloneNode(true));
    firstVisitLevel.value = this.level.value;
    // One who comes by an invitation has chosen already: a friend's game.
    host.board.asksHowToPlay = host.storage.get(kSetupKey) === null && new URLSearchParams(window.location.search).get('game') === null;
    host.board.render();
    byId('first-visit').addEventListener('click', (event) => {
      const button = /** @type {HTMLElement | null} */ (/** @type {Element} */ (event.target).closest('button[data-players]'));
      if (!button) return;
      const players = button.dataset.players || '';
      this.players.value = players;
      this.level.value = firstVisitLevel.value;
      host.firstVisitAnswered(players);
    });
  }

  // The players, the level and the hints chosen on the page.
  load() {
    const saved = /** @type {{ players?: unknown, level?: unknown, hint?: unknown }} */ (this.host.storage.get(kSetupKey) || {});
    /**
     * @param {HTMLSelectElement} select
     * @param {unknown} value
     * @returns {value is string}
     */
    const offered = (select, value) => [...select.options].some((option) => option.value === value);
    if (offered(this.players, saved.players)) this.players.value = saved.players;
    if (offered(this.level, saved.level)) this.level.value = saved.level;
    this.hint.checked = saved.hint === true;
    this.level.disabled = !this.computerChosen();
  }

  computerChosen() {
    return this.players.value === 'first' || this.players.value === 'second';
  }

  // The choice remembered; the board no longer asks how to play.
  save() {
    const { board, storage } = this.host;
    board.asksHowToPlay = false;
    board.scheduleRender();
    this.level.disabled = !this.computerChosen();
    storage.set(kSetupKey, { players: this.players.value, level: this.level.value, hint: this.hint.checked });
  }

  // A server behind the page: a friend offered, under Players and on the
  // first visit's question, and chosen where it was last.
  offerFriend() {
    this.players.appendChild(this.friendOption);
    /** @type {HTMLElement} */ (byId('first-visit').querySelector('button[data-players="friend"]')).hidden = false;
    const saved = /** @type {{ players?: unknown }} */ (this.host.storage.get(kSetupKey) || {});
    if (saved.players === 'friend') this.players.value = 'friend';
    this.level.disabled = !this.computerChosen();
  }

  // A friend game under way: Players says so, and the level (the
  // computer's) is not for it.
  showFriendGame() {
    if (this.friendOption.parentElement !== this.players) return;
    this.players.value = 'friend';
    this.level.disabled = true;
  }

  /**
   * The game's command line for the choice on the page.
   * @param {string} language
   */
  gameArguments(language) {
    const args = [];
    if (this.computerChosen()) args.push(`--computer=${this.players.value}`, `--level=${this.level.value}`);
    if (this.hint.checked) args.push('--hint');
    args.push(`--lang=${language}`);
    return args;
  }

  /** @param {string} level a level's value, named in the page's language */
  levelName(level) {
    return String(/** @type {HTMLOptionElement} */ (this.level.querySelector(`option[value="${level}"]`)).textContent);
  }
}
