// The part of xterm.js's Terminal the page uses. Its script is kept as text
// in the page and run when the terminal is needed, which makes Terminal a
// global then (build_page.cjs).

interface XtermBuffer {
  cursorY: number;
  baseY: number;
  viewportY: number;
}

interface XtermOptions {
  cols?: number;
  rows?: number;
  convertEol?: boolean;
  cursorBlink?: boolean;
  screenReaderMode?: boolean;
  fontSize?: number;
  fontFamily?: string;
  scrollback?: number;
  theme?: { background: string; foreground: string; cursor: string; cursorAccent: string };
}

declare class Terminal {
  constructor(options: XtermOptions);
  static strings: { promptLabel: string; tooMuchOutput: string };
  options: XtermOptions & { scrollback: number };
  rows: number;
  cols: number;
  buffer: { active: XtermBuffer };
  textarea: HTMLTextAreaElement | undefined;
  open(parent: HTMLElement): void;
  write(data: string, callback?: () => void): void;
  resize(columns: number, rows: number): void;
  focus(): void;
  scrollLines(amount: number): void;
  onData(listener: (data: string) => void): void;
  attachCustomKeyEventHandler(handler: (event: KeyboardEvent) => boolean): void;
  /** xterm.js's insides, read where it offers no other way (the cell's size, the cursor shown). */
  _core?: {
    _showCursor?: () => void;
    _renderService?: { dimensions?: { css?: { cell: { width: number; height: number } } } };
  };
}
