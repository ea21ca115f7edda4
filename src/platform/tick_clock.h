/* Waiting for the tick clock.  The timer callback wakes the main thread, so
 * that between turns the loop sleeps until a tick is pending instead of
 * spinning through the library's yield, which returns after a microsecond. */
#ifndef VORAGO_TICK_CLOCK_H
#define VORAGO_TICK_CLOCK_H

/* Timer thread, right after it added a tick: wakes a waiting main thread.
 * Lock-free; one system call. */
void tick_wake(void);

/* Main thread, between turns: returns at once when a tick is pending,
 * otherwise sleeps until the timer adds one.  Never waits a fixed time. */
void tick_wait(void);

/* Main thread, replaying: sleeps until at least n ticks are pending. */
void tick_wait_for(int n);

#endif
