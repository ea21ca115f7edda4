/* The wait for the next tick: a futex on a wake-up sequence word that
 * both the timer callback and every request bump.  The word is read before
 * the loop's conditions are checked, and the kernel compares it again
 * before sleeping, so neither a tick nor a request raised in between is
 * ever slept through.  The wait has a timeout so that a clock that stopped
 * ticking is noticed.  With a scale the wait sleeps first on a timer of
 * its own until just after the next tick is due (tick_clock_sleep_apart). */
#include <atomic>
#include <ctime>

#include <allegro.h>

#include "platform/game_facts.h"
#include "platform/process/requests.h"
#include "platform/process/tick_clock.h"
#include "platform/process/tick_trace.h"

static void (*clock_handler)(void) = nullptr;
static std::atomic<int> wake_sequence(0);
static std::atomic<long> callbacks(0);

int tick_clock_start(void (*handler)(void))
{
   clock_handler = handler;
   return install_int_ex(handler, BPS_TO_TIMER(TICK_RATE));
}

void tick_clock_stop(void)
{
   if (clock_handler)
      remove_int(clock_handler);
}

/* A new timer thread measures from its own start; the old one is joined
 * first, so no late burst of its can follow. */
bool tick_clock_restart(void)
{
   tick_count = 0;
   if (!clock_handler)
      return false;
   remove_timer();
   tick_count = 0;
   if (install_timer() != 0)
      return false;
   return install_int_ex(clock_handler, BPS_TO_TIMER(TICK_RATE)) == 0;
}

#if defined(__linux__)

#include <climits>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

static_assert(std::atomic<int>::is_always_lock_free, "the wake-up word must be a plain int");
static_assert(sizeof(std::atomic<int>) == sizeof(int), "the wake-up word must be a plain int");

/* How long one sleep lasts at most, and how long the clock may stay
 * silent before it counts as stopped: far beyond the stretched periods
 * of a loaded machine (tens of milliseconds), so no tick is ever lost to
 * a restart of a clock that was only late. */
static const long WAIT_SLICE_NS = 40L * 1000 * 1000;
static const long STALL_NS = 500L * 1000 * 1000;

static int *wake_word(void)
{
   return reinterpret_cast<int *>(&wake_sequence);
}

void tick_interrupt(void)
{
   wake_sequence++;
   syscall(SYS_futex, wake_word(), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

static long long now_ns(void)
{
   timespec t;
   clock_gettime(CLOCK_MONOTONIC, &t);
   return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static std::atomic<long long> last_tick_ns(0);

void tick_wake(void)
{
   callbacks++;
   last_tick_ns = now_ns();
   tick_interrupt();
}

static const long long TICK_NS = 1000000000LL / TICK_RATE;
/* The timer thread's callbacks come up to about 0.1 ms after their due
 * time on a calm machine; a tick later than this margin wakes the loop
 * from the timer thread as before. */
static const long long TICK_MARGIN_NS = 200000;
static std::atomic<bool> sleep_apart(false);

void tick_clock_sleep_apart(bool apart)
{
   sleep_apart = apart;
}

/* Sleeps on a timer of its own until just after the tick that follows
 * the last one is due; false when none is due within a tick (the clock
 * stands still, or the loop runs behind). */
static bool sleep_to_next_tick(void)
{
   long long due = last_tick_ns + TICK_NS + TICK_MARGIN_NS;
   long long now = now_ns();
   if (due <= now || due - now > TICK_NS + TICK_MARGIN_NS)
      return false;
   timespec t = {(time_t)(due / 1000000000LL), (long)(due % 1000000000LL)};
   /* A signal ends it early: the loop just looks again. */
   clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);
   return true;
}

/* Restarts the clock once it has been silent for STALL_NS. */
static void watch_clock(void)
{
   static long seen = -1;
   static long long since = 0;
   long c = callbacks;
   long long now = now_ns();
   if (c != seen) {
      seen = c;
      since = now;
   }
   else if (now - since > STALL_NS && tick_clock_restart())
      since = now;
}

/* Sleeps until at least n ticks, or a request, are pending, or give_up
 * says so; it is asked at least every WAIT_SLICE_NS. */
static void wait_for(int n, bool (*give_up)(void))
{
   timespec slice = {0, WAIT_SLICE_NS};
   bool apart = sleep_apart && n == 1 && !give_up;
   for (;;) {
      int seen = wake_sequence;
      if (tick_count >= n || requests_pending() || (give_up && give_up()))
         return;
      watch_clock();
      if (apart) {
         apart = false;
         if (sleep_to_next_tick())
            continue;
      }
      /* A signal, a spurious wake-up or the timeout just looks again. */
      syscall(SYS_futex, wake_word(), FUTEX_WAIT_PRIVATE, seen, &slice, nullptr, 0);
   }
}

void tick_wait(void)
{
   if (trace_yield_only())
      return;
   wait_for(1, nullptr);
}

void tick_wait_for(int n, bool (*give_up)(void))
{
   wait_for(n, give_up);
}

#else

/* Elsewhere the loop waits by yielding alone. */
void tick_clock_sleep_apart(bool) {}
void tick_interrupt(void) {}
void tick_wake(void) { callbacks++; }
void tick_wait(void) {}
void tick_wait_for(int, bool (*)(void)) {}

#endif
