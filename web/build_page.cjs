// Writes pelsor.html, the one self-contained page: the template with its
// texts from page_texts.js, every "/* @name@ */" replaced by the named file
// (a NAME.bundle.js by the ES module FILE bundled with all it imports, by
// esbuild, as a classic script), the WebAssembly in hexadecimal, and the
// hashes of its scripts in its Content-Security-Policy.
//
//   node build_page.cjs TEMPLATE OUTPUT ESBUILD NAME=FILE...

'use strict';

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const { pageTexts } = require('./page_texts.js');

// The template's texts, each named by its data-text or data-text-aria-label,
// written in from page_texts.js in Japanese, the page's language before its
// script runs: the page's texts are written in one place.
function withStaticTexts(html) {
  const says = pageTexts.ja;
  const text = (name) => {
    if (typeof says[name] !== 'string') throw new Error(`page_texts.js has no text ${name}`);
    return says[name].replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/"/g, '&quot;');
  };
  return html
    .replace(/<title>[^<]*<\/title>/, () => `<title>${text('title')}</title>`)
    .replace(/(<(\w+)\b[^>]*\sdata-text="(\w+)"[^>]*>)[^<]*(<\/\2>)/g, (_, start, tag, name, end) => start + text(name) + end)
    .replace(/<[^>]*\sdata-text-aria-label="(\w+)"[^>]*>/g, (start, name) => {
      if (!/\saria-label="[^"]*"/.test(start)) throw new Error(`${start} has no aria-label to fill`);
      return start.replace(/(\saria-label=")[^"]*"/, (_, attribute) => `${attribute}${text(name)}"`);
    });
}

// xterm.js's ES module, a third smaller than its UMD build once both are
// compressed, as a classic script: the page runs the terminal's text when
// it needs the terminal and uses Terminal at once, which a module, run
// later, would not allow. Its one export becomes the global the UMD build
// set; its declarations stay in a function of their own, in strict mode as
// a module's are.
function asClassicScript(module) {
  const exported = /export\s*\{\s*([\w$]+) as Terminal\s*\};?\s*$/;
  const found = module.match(exported);
  if (found === null || /^\s*(import|export)\b/m.test(module.replace(exported, ''))) {
    throw new Error('xterm.js: not an ES module whose one export is Terminal');
  }
  return `(() => {\n'use strict';\n${module.replace(exported, '')}\nglobalThis.Terminal = ${found[1]};\n})();\n`;
}

// The page's own modules as one classic script, which runs as it is read
// (an ES module would wait for the whole page): its entry's exports become
// the global pelsorPage. Its comments (the types' included) and its
// layout are for its readers: a phone downloads it without them; its names
// stay, for the messages of its errors. The same sources give the same
// bytes, whatever the folder the page is built in.
function bundled(esbuild, entry) {
  const result = esbuild.buildSync({
    entryPoints: [path.basename(entry)],
    absWorkingDir: path.dirname(path.resolve(entry)),
    bundle: true,
    format: 'iife',
    globalName: 'pelsorPage',
    charset: 'utf8',
    legalComments: 'none',
    minifyWhitespace: true,
    minifySyntax: true,
    target: 'es2022',
    write: false,
    logLevel: 'error',
  });
  return result.outputFiles[0].text;
}

const [template, output, esbuildModule, ...files] = process.argv.slice(2);
const esbuild = require(path.resolve(esbuildModule));
let page = withStaticTexts(fs.readFileSync(template, 'utf8'));
for (const argument of files) {
  const [name, file] = argument.split('=');
  let text;
  if (name.endsWith('.wasm')) {
    text = fs.readFileSync(file).toString('hex');
  } else {
    // No source maps to ask for, and nothing that would end the element
    // that holds the text early.
    text = (name.endsWith('.bundle.js') ? bundled(esbuild, file) : fs.readFileSync(file, 'utf8'))
      .replace(/^\/\/# sourceMappingURL=.*$/gm, '')
      .replace(/<\/(script|style)/gi, '<\\/$1')
      .replace(/<!--/g, '<\\!--');
    // Our own files' comments are for their readers: a phone downloads the
    // page without them. Only whole lines of comment go, which no string
    // of these files spans (none has a line break inside quotes). The
    // libraries' files stay as they come, their licence notices with them.
    const ours = !name.startsWith('xterm.') && name !== 'pelsor.js';
    if (name === 'xterm.js') text = asClassicScript(text);
    if (ours && name.endsWith('.js')) text = text.replace(/^[ \t]*\/\/.*\n/gm, '');
    if (ours && name.endsWith('.css')) text = text.replace(/\/\*[^]*?\*\/\n?/g, '');
  }
  const placeholder = `/* @${name}@ */`;
  if (!page.includes(placeholder)) throw new Error(`${template} has no ${placeholder}`);
  page = page.split(placeholder).join(text);
}
const left = page.match(/\/\* @[\w.]+@ \*\//);
if (left) throw new Error(`nothing given for ${left[0]}`);
// The policy lets only these scripts run: the hash of each inline script,
// as the browser computes it over the script's text (the terminal's, kept
// as text, is run later with that same text).
const hashes = [...page.matchAll(/<script(?: type="text\/plain" id="[\w-]+")?>([^]*?)<\/script>/g)].map(
  ([, text]) => `'sha256-${crypto.createHash('sha256').update(text, 'utf8').digest('base64')}'`,
);
const kHashes = '/* @script-hashes@ */';
if (!page.includes(kHashes)) throw new Error(`${template} has no ${kHashes}`);
page = page.split(kHashes).join(hashes.join(' '));
fs.writeFileSync(output, page);
