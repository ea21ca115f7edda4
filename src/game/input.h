/* The one place the ticks and the frames read the keyboard from.  In play
 * it is the library's key[] and key_shifts, read at the moment of each
 * call, with one addition: a press of a key the game acts on by the press
 * (ESC, ENTER, F, W, P, Pause) that began and ended since the previous
 * tick reads as down through the next tick, as if held through it, so no
 * short tap is lost between two reads.  What the gamepad holds is folded
 * in (platform/pad/gamepad.h).  A recorded session can stand in for it
 * without the flight, steering or frame code knowing. */
#ifndef VORAGO_INPUT_H
#define VORAGO_INPUT_H

/* Whether the key with the library's scancode k is down now. */
bool input_key(int k);

/* Whether either SHIFT key is down now. */
bool input_shift(void);

/* Has the library report every key event here, on its input thread. */
void input_catch_taps(void);

/* One key event as an action: the action's standard code (keys.h), with
 * bit 7 set for a release.  Presses of the tapped keys are kept for the
 * next tick. */
void input_key_event(int scancode);

/* A tick begins: the presses kept since the previous one count as down
 * through this one, and those of the tick before are let go. */
void input_tick_begins(void);

/* ESC down now, or pressed since the last tick began, whatever a session
 * answers: a live ESC ends a replay. */
bool input_live_esc(void);

/* Whether M was pressed since the last call: the mute, read once a turn
 * and never recorded, takes its taps here. */
bool input_mute_pressed(void);

/* Whether the mute's key is held now (live keyboard). */
bool input_mute_held(void);

/* The presses of the volume keys since the last call, up less down: read
 * once a turn and never recorded, as the mute. */
int input_volume_pressed(void);

/* Forgets every kept press (a fresh start: a test, or the replay after
 * the kept descents were proven). */
void input_drop_taps(void);

/* A press of P or Pause since the last take, read live in a replay (which
 * it pauses); pending only looks. */
bool input_replay_pause_pressed(void);
bool input_replay_pause_pending(void);

/* A press of S since the last take: the kept descents' screen, read live
 * and never recorded. */
bool input_scores_pressed(void);

/* The number of presses of any key but M and the volume keys since the
 * program started. */
unsigned input_presses(void);

/* While held, every key the ticks and frames read is up (the kept
 * descents' screen is up over them).  Let go, the keys still down read up
 * until they are released, and the presses kept so far are dropped. */
void input_hold_keys(bool hold);

#endif
