/* The mute key: M silences all the game's sound, and a second press
 * brings it back, in every mode and while paused. */
#ifndef VORAGO_MUTE_H
#define VORAGO_MUTE_H

/* Reads M once a turn; a press flips the mute.  M is read from the live
 * keyboard, not through the session: muting changes neither play nor
 * frames, so a recording needs no trace of it, and a replay can be muted
 * by whoever watches it. */
void mute_key_turn(void);

#endif
