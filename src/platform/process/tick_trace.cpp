/* Tick tracing (see tick_trace.h).  The n-th callback is the n-th tick run:
 * ticks are taken from the counter in the order the timer added them, so a
 * tick's callback time is found by its number.  Only ticks that asked for
 * a frame are timed: a tick ended by ENTER or ESC asks for none, and the
 * ticks run while ENTER is held have none until it is let go.
 *
 * The key the game leaves alone (SPACE) is looked at when each tick
 * begins: the first tick that finds it down is the first that any read
 * of the keyboard could see the press in, since the library's input
 * thread sets key[] and reports the event in one step. */
#ifdef VORAGO_TRACE

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <allegro.h>

#include "platform/game_facts.h"
#include "platform/process/tick_clock.h"
#include "platform/process/tick_trace.h"

#define STAMPS   (1 << 16)      /* callbacks the loop may fall behind by */
#define GAPS     (1 << 20)
#define READS    (1 << 16)
#define WATCHED_KEY KEY_SPACE

static long long stamps[STAMPS];         /* callback times, ns */
static bool wants[STAMPS];               /* the tick asked for a frame */
static std::atomic<long long> callbacks(0);
static long long ticks_run, ticks_framed, frames;
static long long first_counted = -1;    /* ticks before the first frame: start-up */
static long long gap_from;              /* first tick not yet followed by a frame */
static float gaps[GAPS];                /* microseconds */
static int gap_count;
static long long reads[READS];          /* ticks that first found the key down, ns */
static int read_count;
static long long events[READS];         /* its presses as the library reported them, ns */
static std::atomic<int> event_count(0);
static bool watched_down;

static long long now_ns(void)
{
   using namespace std::chrono;
   return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void trace_callback(void)
{
   long long n = callbacks.load(std::memory_order_relaxed);
   stamps[n % STAMPS] = now_ns();
   callbacks.store(n + 1, std::memory_order_release);
}

void trace_tick_run(void)
{
   wants[ticks_run % STAMPS] = false;
   ticks_run++;
   bool down = key[WATCHED_KEY] != 0;
   if (down && !watched_down && read_count < READS)
      reads[read_count++] = now_ns();
   watched_down = down;
}

void trace_tick_wants_frame(void)
{
   wants[(ticks_run - 1) % STAMPS] = true;
   ticks_framed++;
}

void trace_frame_shown(void)
{
   long long end = now_ns();
   frames++;
   if (first_counted < 0)
      first_counted = ticks_run;
   for (long long i = std::max(gap_from, first_counted); i < ticks_run; i++)
      if (wants[i % STAMPS] && gap_count < GAPS)
         gaps[gap_count++] = (float)((end - stamps[i % STAMPS]) / 1000.0);
   gap_from = ticks_run;
}

void trace_key_event(int scancode)
{
   int n = event_count.load(std::memory_order_relaxed);
   if (scancode == WATCHED_KEY && n < READS) {
      events[n] = now_ns();
      event_count.store(n + 1, std::memory_order_release);
   }
}

bool trace_yield_only(void)
{
   static int yield_only = -1;
   if (yield_only < 0) {
      const char *w = getenv("VORAGO_TRACE_WAIT");
      yield_only = w && strcmp(w, "yield") == 0;
   }
   return yield_only;
}

static float percentile(double p)
{
   if (gap_count == 0)
      return 0.0f;
   int k = (int)(p * (gap_count - 1) + 0.5);
   std::nth_element(gaps, gaps + k, gaps + gap_count);
   return gaps[k];
}

void trace_report(void)
{
   tick_clock_stop();
   long long received = callbacks.load(std::memory_order_acquire);
   float p99 = percentile(0.99);
   float p50 = percentile(0.50);
   float most = gap_count ? *std::max_element(gaps, gaps + gap_count) : 0.0f;
   fprintf(stderr, "vorago trace: wait=%s callbacks=%lld ticks=%lld pending=%d "
           "framed=%lld frames=%lld gaps=%d gap_p50_us=%.0f gap_p99_us=%.0f gap_max_us=%.0f\n",
           trace_yield_only() ? "yield" : "clock", received, ticks_run,
           tick_count.load(), ticks_framed, frames, gap_count, p50, p99, most);
   fprintf(stderr, "vorago trace key reads:");
   for (int i = 0; i < read_count; i++)
      fprintf(stderr, " %lld", reads[i]);
   fprintf(stderr, "\nvorago trace key events:");
   for (int i = 0, n = event_count.load(std::memory_order_acquire); i < n; i++)
      fprintf(stderr, " %lld", events[i]);
   fprintf(stderr, "\n");
}

#endif
