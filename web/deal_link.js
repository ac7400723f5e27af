// A deal's link (?seed=N, as the board's game id gives it): the seed it
// names, and the address without it once dealt, so that a reload or a new
// game later does not deal it again.

// The seed the address names, as the game reads it, if any.
export function linkedSeed() {
  const seed = new URLSearchParams(window.location.search).get('seed');
  return seed !== null && /^[0-9]{1,9}$/.test(seed) ? String(Number(seed)) : null;
}

export function forgetLinkedSeed() {
  try {
    const address = new URL(window.location.href);
    address.searchParams.delete('seed');
    window.history.replaceState(window.history.state, '', address.href);
  } catch (error) {
    // An address that cannot be changed: a reload deals the seed again.
  }
}
