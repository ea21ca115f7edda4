/* The tick clock: the library's 100 Hz timer, the main thread's wait for
 * its next tick, and a watchdog that restarts it when it stops ticking.
 * The timer callback wakes the main thread, so that between turns the
 * loop sleeps until a tick is pending instead of spinning through the
 * library's yield, which returns after a microsecond. */
#ifndef VORAGO_TICK_CLOCK_H
#define VORAGO_TICK_CLOCK_H

/* Starts the library's timer calling `handler` TICK_RATE times a second
 * (install_int_ex); the library's result, 0 on success. */
int tick_clock_start(void (*handler)(void));

/* Stops the handler's calls (the trace reads its counts after them). */
void tick_clock_stop(void);

/* Stops the timer's thread and starts a fresh one, so that time it could
 * not count (a stop of the process, a wrapped interval) is neither caught
 * up nor waited out; the ticks still pending are dropped.  False when the
 * clock was not started here or the library refused. */
bool tick_clock_restart(void);

/* Timer thread, right after it added a tick: wakes a waiting main thread.
 * Lock-free; one system call. */
void tick_wake(void);

/* Any thread or signal handler: wakes a waiting main thread without a
 * tick, because a request was raised.  Async-signal-safe. */
void tick_interrupt(void);

/* Main thread, between turns: returns at once when a tick or a request is
 * pending, otherwise sleeps until one is.  While it sleeps it looks every
 * few tens of milliseconds whether the clock still ticks, and restarts a
 * clock that has been silent for far longer than a tick. */
void tick_wait(void);

/* With apart, from now on tick_wait first sleeps on a timer of its own
 * until just after the next tick is due (0.2 ms after, a tick after the
 * last one), and only then, if no tick came, waits to be woken by the
 * timer thread.  Woken by the timer thread, the main thread often runs on
 * its processor at once, ahead of it, when the other processor is busy
 * (the X server enlarging the frame): a context switch more per tick.  A
 * request raised on another thread meanwhile is taken when the sleep
 * ends; a signal ends the sleep. */
void tick_clock_sleep_apart(bool apart);

/* Main thread, replaying: the same, until at least n ticks are pending,
 * or until give_up (when given) returns true; it is asked every few tens
 * of milliseconds however long the wait. */
void tick_wait_for(int n, bool (*give_up)(void));

#endif
