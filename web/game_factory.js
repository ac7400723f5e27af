// Games of the WebAssembly written into the page, for the page's game and
// the chart's: compiled once, in the background while the page sets up,
// and instantiated afresh for each game by pelsor.js's createPelsor.

/** @typedef {import('./types/game.js').CreatePelsor} CreatePelsor */
/** @typedef {import('./types/game.js').GameOptions} GameOptions */

// Hexadecimal, two digits a byte: the bytes keep their places, so that a
// server's compression finds the repeats in the WebAssembly (base64 would
// send some ten kilobytes more).
/** @param {string} hex */
export function fromHex(hex) {
  const withHex = /** @type {{ fromHex?: (hex: string) => Uint8Array<ArrayBuffer> }} */ (/** @type {unknown} */ (Uint8Array));
  if (typeof withHex.fromHex === 'function') return withHex.fromHex(hex);
  const bytes = new Uint8Array(hex.length / 2);
  /** @param {number} at */
  const digit = (at) => {
    const code = hex.charCodeAt(at);
    return code <= 57 ? code - 48 : code - 87;
  };
  for (let at = 0; at < bytes.length; ++at) bytes[at] = (digit(2 * at) << 4) | digit(2 * at + 1);
  return bytes;
}

/**
 * A maker of games; `unsupported` is called where the browser cannot run
 * them.
 * @param {CreatePelsor} createPelsor
 * @param {string} wasmHex
 * @param {() => void} unsupported
 * @returns {(options: GameOptions) => Promise<unknown>}
 */
export function gameFactory(createPelsor, wasmHex, unsupported) {
  const compiledGame = WebAssembly.compile(fromHex(wasmHex));
  return (options) =>
    createPelsor({
      instantiateWasm: (imports, receive) => {
        compiledGame
          .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
          .catch(unsupported);
        return {};
      },
      ...options,
    });
}
