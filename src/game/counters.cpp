/* Bounded counting for the descent's ticks, the score and the pending
 * ticks. */
#include "game/counters.h"
#include "game/game.h"

static_assert(DESCENT_TICKS_WRAP % 1000 == 0 && DESCENT_TICKS_WRAP % 40 == 0,
              "every blinking period must divide the wrap");

void count_descent_tick(void)
{
   int t = game.descent_ticks;
   game.descent_ticks = (t < DESCENT_TICKS_WRAP ? t : t - DESCENT_TICKS_WRAP) + 1;
}

void count_score(void)
{
   if (game.score < INT_MAX)
      game.score++;
}

void count_pending_tick(void)
{
   int n = tick_count.load();
   while (n < INT_MAX && !tick_count.compare_exchange_weak(n, n + 1))
      ;
}
