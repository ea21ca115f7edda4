/* The sound keys: M silences all the game's sound, and a second press
 * brings it back, in every mode and while paused; - and = lower and raise
 * the volume a step.  What they set is kept in the settings file. */
#ifndef VORAGO_MUTE_H
#define VORAGO_MUTE_H

/* The volume keys' step, in percent of the full volume. */
#define VOLUME_STEP 10

/* Reads M and the volume keys once a turn; a press flips the mute, or
 * moves the volume a step.  They are read from the live keyboard, not
 * through the session: they change neither play nor frames, so a
 * recording needs no trace of them, and a replay can be muted by whoever
 * watches it. */
void mute_key_turn(void);

#endif
