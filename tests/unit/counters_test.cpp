/* The counters that grow with run time, driven across their limits: the
 * descent's ticks wrap by a multiple of every blinking period, the score
 * stops at the largest int, and so does the count of pending ticks. */
#include <climits>

#include <gtest/gtest.h>

#include "game/counters.h"
#include "game/game.h"
#include "game/main_loop.h"
#include "game/startup.h"
#include "support.h"

/* A title screen left up for some 248 days: each tick's phases are the
 * ones of a count that never wrapped. */
TEST(Counters, DescentTicksWrapWithEveryBlinkPhaseUnbroken)
{
   for (int start : {DESCENT_TICKS_WRAP - 3, INT_MAX - 2}) {
      SCOPED_TRACE(start);
      fresh_game();
      game.descent_ticks = start;
      long long unwrapped = start;
      for (int i = 0; i < 6; i++) {
         tick_count = 1;
         loop_turn();
         unwrapped++;
         ASSERT_GT(game.descent_ticks, 0);
         for (int period : {10, 20, 40, 1000})
            EXPECT_EQ(game.descent_ticks % period, unwrapped % period) << "period " << period;
      }
   }
   release_keys();
}

TEST(Counters, ScoreAndBestStopAtTheLargestInt)
{
   fresh_game();
   game.mode = MODE_FLYING;
   game.score = INT_MAX - 2;
   game.high_score = INT_MAX - 3;
   tick_count = 5;
   loop_turn();
   EXPECT_EQ(game.mode, MODE_FLYING);
   EXPECT_EQ(game.score, INT_MAX);
   EXPECT_FALSE(end_descent());
   EXPECT_EQ(game.high_score, INT_MAX);
}

/* The timer's callback stops counting at the limit instead of wrapping
 * to a negative count the loop would never run. */
TEST(Counters, PendingTicksStopAtTheLargestInt)
{
   tick_count = INT_MAX - 2;
   for (int i = 0; i < 5; i++)
      tick_handler();
   EXPECT_EQ(tick_count, INT_MAX);
   tick_count = 0;
}
