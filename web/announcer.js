// The page's own live region: says each event once, in words, in order.
// Each announcement is a line of its own added to the region, which screen
// readers queue (a text replaced would cut off the one before).
// Announcements wait for the end of the task that brought them, and of many
// at once (a paste of thousands of answers) the last ones are said.

const kMostAnnouncements = 40;

export class Announcer {
  /** @param {HTMLElement} region the live region */
  constructor(region) {
    this.region = region;
    /** @type {string[]} */
    this.announcements = [];
    this.scheduled = false;
  }

  /** @param {string} text */
  announce(text) {
    this.announcements.push(text);
    if (this.announcements.length > kMostAnnouncements) this.announcements.shift();
    if (this.scheduled) return;
    this.scheduled = true;
    window.setTimeout(() => this.say(), 0);
  }

  say() {
    this.scheduled = false;
    for (const said of this.announcements.splice(0)) {
      const line = document.createElement('p');
      line.textContent = said;
      this.region.appendChild(line);
    }
    while (this.region.childElementCount > kMostAnnouncements) this.region.firstElementChild?.remove();
  }

  // A game given up says nothing more, and what it had said goes.
  silence() {
    this.announcements.length = 0;
    this.region.replaceChildren();
  }
}
