/* Tick tracing, compiled in only with -DVORAGO_TRACE=ON: counts the timer's
 * callbacks, the ticks run and the frames shown, and times the gap from
 * each tick's callback to the end of the frame that follows it, and notes
 * when the library reported each press of SPACE (a key the game does not
 * act on) and when a tick first found it down, on the clock steady_clock
 * reads (CLOCK_MONOTONIC), so that a key sender can tell how long a press
 * took to reach the library and then a tick.  The figures go to
 * stderr at exit.  In other builds every hook is empty. */
#ifndef VORAGO_TICK_TRACE_H
#define VORAGO_TICK_TRACE_H

#ifdef VORAGO_TRACE

void trace_callback(void);      /* timer thread, before the tick is added */
void trace_tick_run(void);
void trace_tick_wants_frame(void);  /* the tick just run marked the frame dirty */
void trace_frame_shown(void);
void trace_key_event(int scancode);   /* input thread: a key event, as reported */
/* VORAGO_TRACE_WAIT=yield: wait between turns by the yield alone, as the
 * loop did before it slept on the clock, to compare the two. */
bool trace_yield_only(void);
/* Stops the clock and prints the figures. */
void trace_report(void);

#else

static inline void trace_callback(void) {}
static inline void trace_tick_run(void) {}
static inline void trace_tick_wants_frame(void) {}
static inline void trace_frame_shown(void) {}
static inline void trace_key_event(int) {}
static inline bool trace_yield_only(void) { return false; }
static inline void trace_report(void) {}

#endif

#endif
