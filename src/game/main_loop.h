/* The main loop: descents, fixed-rate ticks with catch-up, and frames. */
#ifndef VORAGO_MAIN_LOOP_H
#define VORAGO_MAIN_LOOP_H

/* Runs from the title screen until ESC (or the display is lost for good). */
void main_loop(void);

/* The descent-start values; the title screen starts from them too. */
void start_descent(void);

/* One turn of the inner cycle: every pending tick back to back, then one
 * frame if a tick marked it dirty, then a yield.  Returns true when the
 * descent has ended (a restart reached a frame, or ESC). */
bool loop_turn(void);

/* Folds the score into the best.  Returns true when the program is to
 * end (ESC was seen). */
bool end_descent(void);

/* One logic tick.  Returns false when the tick ended the batch: ENTER was
 * accepted or ESC was seen. */
bool run_tick(void);

/* One flying tick, in the order the game runs it.  Returns true on a
 * crash; the caller then explodes the ship. */
bool flight_tick(void);

/* One frame: the game's picture composed, then the captions about the
 * session over it, shown, and the buffer cleared for the next.  Returns
 * true when it stopped after the walls because a restart is pending:
 * nothing is shown and the buffer keeps those walls. */
bool draw_frame(void);

#endif
