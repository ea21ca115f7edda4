/* The wait for the next tick: a futex on tick_count itself.  The kernel
 * compares the counter with the value seen before sleeping, so a tick added
 * in between is never slept through. */
#include "game/game.h"
#include "platform/tick_clock.h"
#include "platform/tick_trace.h"

#if defined(__linux__)

#include <climits>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

/* The futex works on the counter's own int. */
static_assert(std::atomic<int>::is_always_lock_free, "tick_count must be a plain int");
static_assert(sizeof(std::atomic<int>) == sizeof(int), "tick_count must be a plain int");

static int *counter_word(void)
{
   return reinterpret_cast<int *>(&tick_count);
}

void tick_wake(void)
{
   syscall(SYS_futex, counter_word(), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

void tick_wait(void)
{
   if (trace_yield_only())
      return;
   /* A signal or a spurious wake-up just looks again. */
   for (int seen = tick_count; seen <= 0; seen = tick_count)
      syscall(SYS_futex, counter_word(), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
}

void tick_wait_for(int n)
{
   for (int seen = tick_count; seen < n; seen = tick_count)
      syscall(SYS_futex, counter_word(), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
}

#else

/* Elsewhere the loop waits by yielding alone. */
void tick_wake(void) {}
void tick_wait(void) {}
void tick_wait_for(int) {}

#endif
