// A game with a friend on another device (friend_link.js): the frames of
// pelsor-server's protocol (docs/protocol.md) and what the page keeps of
// the game.

import type { Seat } from './game.js';
import type { GameSession } from '../game_controller.js';
import type { LineDiscipline } from '../terminal.js';

export type FriendSeat = Seat | 'watcher';

/** What the game waits for, as the server says. */
export type Open = { question: 'seed' | 'move' | 'ordinal'; seat: Seat } | { question: 'over'; seat?: undefined };

/** A frame from the server; anything it sends is read as untrusted. */
export interface Frame {
  type: string;
  game: string;
  seat: FriendSeat;
  secret?: unknown;
  lines: string[];
  open: Open;
  index: number;
  line?: unknown;
  first?: unknown;
  second?: unknown;
  by: Seat;
  to: number;
  accept: boolean;
  code: string;
}

/** The page's friend game: its connection and what the server said of it. */
export interface FriendState {
  id: string | null;
  seat: FriendSeat | null;
  secret: string | null;
  socket: WebSocket | null;
  record: string[];
  open: Open | null;
  presence: { first: boolean; second: boolean } | null;
  request: { by: Seat | undefined; to: number | undefined } | null;
  /** A line of ours sent, until the server sends it back. */
  pending: { index: number; line: string } | null;
  firstFrame: object | null;
  retryDelay: number;
  retryTimer: number | undefined;
  left: boolean;
  gone: boolean;
  seenOther: boolean;
  rematch: { first: boolean; second: boolean };
  askedRematch: boolean;
  /** The setup changed during the game: for the next one. */
  setupChanged?: boolean;
  /** Said once the record that follows is played. */
  sayAfterRecord?: string | null;
}

/** The page's game, where it plays a friend game. */
export interface FriendSession extends GameSession {
  friend: FriendState | null;
  discipline: LineDiscipline;
  asking: boolean;
  feeding: boolean;
  /** The server's lines handed to the game so far, and those waiting for it to ask. */
  fedLines: string[];
  incoming: { line: string; echoed: boolean }[];
  movedHere?: boolean;
}
