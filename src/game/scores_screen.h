/* The kept descents' screen: S on the title or wreck screen shows the ten
 * best descents kept (rank, score, date) and the keys the player has, on
 * a screen of their own; any key takes it away.  It is a state of the
 * loop over the screen below, which goes on meanwhile: while it is up,
 * every key the ticks read is up, so play and its recording go on as if
 * no key were pressed.  S is read live and never recorded; a replay shows
 * no such screen.
 *
 * The table is read for the player as --scores reads it, every entry's
 * recording replayed to its score: a second copy of the game does that
 * (platform/process/self_run.h), and the screen shows its answer when it
 * comes; closing the screen ends it. */
#ifndef VORAGO_SCORES_SCREEN_H
#define VORAGO_SCORES_SCREEN_H

/* Once a turn: S opens the screen on the title or wreck screen, in play;
 * any key (or A or Start on the pad) closes it; the table's answer is
 * taken when it comes. */
void scores_screen_turn(void);

/* Lays the screen out for what --scores printed (its rows of rank, score
 * and date; anything else is passed over).  Each layout is handed to the
 * frame (render/frame.h's frame_text) as it is made. */
void scores_screen_take(const char *scores_output);

/* Shutdown: a reading still under way is ended. */
void scores_screen_release(void);

#endif
