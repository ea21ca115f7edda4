/* The pause: a state of the main loop in which no tick of the game runs.
 * P (or Pause) in flight starts it, as do the window losing the focus and
 * a continue after a stop; only P (or Pause) ends it.  While paused the
 * loop still wakes with the clock, drops every tick it brings and reads
 * ESC and P; the frozen flight frame, with a caption, is drawn once. */
#ifndef VORAGO_PAUSE_H
#define VORAGO_PAUSE_H

/* Whether a flight is under way that a pause would halt. */
bool pause_possible(void);

/* True once for each press of P or Pause.  Read it on every tick, in
 * every mode, so that a key held since before a flight is no press. */
bool pause_key_pressed(void);

/* Takes the keys' state as it is now, without a press: after the focus
 * went, which releases every key. */
void pause_keys_resync(void);

/* Halts the flight: the hum and the jet fall silent, the ticks pending
 * are dropped and one frame is marked to be drawn. */
void pause_begin(void);

/* One turn of the loop while paused; returns true when ESC was seen. */
bool paused_turn(void);

#endif
