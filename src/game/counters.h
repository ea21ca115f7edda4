/* The counters that grow for as long as the program runs, kept in range
 * for any run time: a title or wreck screen may be left up for months,
 * and the timer may run on while the loop is held up. */
#ifndef VORAGO_COUNTERS_H
#define VORAGO_COUNTERS_H

#include <climits>

/* The largest multiple of 1000 an int holds.  The captions blink with
 * periods of 10, 20, 40 and 1000 ticks, all of which divide it. */
#define DESCENT_TICKS_WRAP   (INT_MAX / 1000 * 1000)

/* One more tick of the descent.  At DESCENT_TICKS_WRAP the count goes
 * back by that much, so every blinking phase carries on unbroken. */
void count_descent_tick(void);

/* One more tick flown.  The score stops at INT_MAX, some 248 days. */
void count_score(void);

/* Timer thread: one more tick pending, lock-free.  The count stops at
 * INT_MAX: ticks beyond that, which no loop could catch up on, are
 * dropped rather than wrapping the count negative. */
void count_pending_tick(void);

#endif
