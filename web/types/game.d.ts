// The game as the page sees it: the events it hands over as plain objects
// (Module.page.event, src/platform/standard_streams_web.cc), and what the
// page hands the game (Module.page) when it creates one from pelsor.js.

import type { HintMove } from './page_texts.js';

export type Seat = 'first' | 'second';
/** A cell's code: its number, 0 empty, -1 the + (the marker). */
export type Board = number[];
/** The marker's row and column. */
export type Marker = [number, number];
export type Scores = [number, number];

export type GameEvent =
  | { type: 'dealt'; seed: number; board: Board; marker: Marker }
  | { type: 'turn'; board: Board; marker: Marker; mover: Seat; scores: Scores; person: boolean }
  | { type: 'hint'; moves: HintMove[] }
  | { type: 'ordinal'; number: number; matches: number[] }
  | { type: 'answer'; question: 'seed' | 'move' | 'ordinal' | 'closing'; value: number; by: 'person' | 'computer' }
  | { type: 'take'; player: Seat; row: number; column: number; code: number }
  | { type: 'refusal'; reason: 'no-match' | 'out-of-range' }
  | { type: 'scores'; scores: Scores; board: Board; marker: Marker }
  | { type: 'result'; outcome: Seat | 'draw'; difference: number; stuck: Seat; line: number }
  | { type: 'closing' };

export type GameResult = Extract<GameEvent, { type: 'result' }>;

/** What the page hands a game: its reads, writes, pauses and events. */
export interface GamePage {
  readLine(capacity: number): Promise<Uint8Array>;
  write(bytes: Uint8Array): void;
  close(): void;
  /** The pause before the computer's answer, if any. */
  pause?(): Promise<void>;
  event(data: GameEvent): void;
  /** A game of the chart's, not the one played. */
  chart?: boolean;
}

/** The options of createPelsor (Emscripten's Module). */
export interface GameOptions {
  arguments: string[];
  page: GamePage;
  instantiateWasm?: (
    imports: WebAssembly.Imports,
    receive: (instance: WebAssembly.Instance, module: WebAssembly.Module) => void,
  ) => object;
}

/** pelsor.js's createPelsor: a game, started. */
export type CreatePelsor = (options: GameOptions) => Promise<unknown>;

/** Who plays here: the one person's seat, and who plays the other. */
export type PlayersHere = { you: Seat; other: 'computer' | 'friend' } | null;
