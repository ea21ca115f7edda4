/* The shaft: rows and retunes on fixed flying ticks, the fold of scroll at
 * a new row, the walls of a new row, the drift bounds and the schedule. */
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/main_loop.h"
#include "sim/shaft.h"
#include "support.h"

namespace {

/* A flying tick that built a row. */
struct ROW_EVENT {
   int tick;
   float scroll;        /* after the row */
   bool retuned;
   int score_before;    /* score when the row was built */
   int gap_width;
   float drift_speed;
};

/* Flies a descent with the given seed and keys held throughout, noting
 * every new row.  A crash does not stop flight_tick, so the flight goes
 * on past it. */
std::vector<ROW_EVENT> fly_rows(int ticks, unsigned seed, int held_key)
{
   fresh_game();
   game.mode = MODE_FLYING;
   if (held_key)
      key[held_key] = -1;
   srand(seed);
   std::vector<ROW_EVENT> rows;
   for (int t = 1; t <= ticks; t++) {
      int head = game.shaft.head, before = game.score;
      flight_tick();
      if (game.shaft.head != head)
         rows.push_back(ROW_EVENT{t, game.shaft.scroll, game.shaft.head == 0, before,
                                  game.shaft.gap_width, game.shaft.drift_speed});
   }
   release_keys();
   return rows;
}

/* Past the first retune of the last band. */
const std::vector<ROW_EVENT> &long_flight(void)
{
   static const std::vector<ROW_EVENT> rows = fly_rows(15100, 1, 0);
   return rows;
}

std::vector<ROW_EVENT> retunes(void)
{
   std::vector<ROW_EVENT> r;
   for (const ROW_EVENT &e : long_flight())
      if (e.retuned)
         r.push_back(e);
   return r;
}

/* A seed whose first rand() does (or does not) flip the drift. */
unsigned seed_flipping(bool flip)
{
   for (unsigned seed = 1;; seed++) {
      srand(seed);
      if ((rand() % 30 == 0) == flip)
         return seed;
   }
}

}  // namespace

TEST(ShaftSchedule, RowsFallOnTheSameTicksWhateverTheSeedOrKeys)
{
   const std::vector<ROW_EVENT> &a = long_flight();
   std::vector<ROW_EVENT> b = fly_rows(15100, 77, KEY_DOWN);
   ASSERT_EQ(a.size(), b.size());
   for (size_t i = 0; i < a.size(); i++) {
      ASSERT_EQ(a[i].tick, b[i].tick) << "row " << i;
      ASSERT_EQ(a[i].scroll, b[i].scroll) << "row " << i;
   }
}

/* The first row when scroll has passed 48 by about 0.09: 49 - scroll
 * leaves about 0.91, not 0.09. */
TEST(ShaftSchedule, FirstRowsAndTheFirstRetune)
{
   const std::vector<ROW_EVENT> &rows = long_flight();
   ASSERT_GE(rows.size(), 12u);
   EXPECT_EQ(rows[0].tick, 92);
   EXPECT_EQ(rows[0].scroll, 0.906906128f);
   EXPECT_EQ(rows[1].tick, 176);
   EXPECT_EQ(rows[1].scroll, 0.485824585f);
   for (int i = 0; i < 11; i++)
      EXPECT_FALSE(rows[i].retuned) << "row " << i;
   EXPECT_TRUE(rows[11].retuned);
   EXPECT_EQ(rows[11].tick, 816);
}

/* 49 retunes below 10000, the last 35 short of it: the width ends at 55
 * and the floor of 50 is never met.  The drift falls by 0.15 in double,
 * stored as single: a hair below 0 after 40 retunes, exactly 0 after. */
TEST(ShaftSchedule, FirstBandNarrowsTo55AndStopsTheDrift)
{
   std::vector<ROW_EVENT> r = retunes();
   int n = 0;
   while (n < (int)r.size() && r[n].score_before < 10000)
      n++;
   ASSERT_EQ(n, 49);
   EXPECT_EQ(r[48].score_before, 9965);
   for (int i = 0; i < n; i++)
      EXPECT_EQ(r[i].gap_width, 295 - 5 * i) << "retune " << i + 1;
   EXPECT_GT(r[38].drift_speed, 0.0f);
   EXPECT_EQ(r[39].drift_speed, -2.25901613e-06f);
   for (int i = 40; i < n; i++)
      EXPECT_EQ(r[i].drift_speed, 0.0f) << "retune " << i + 1;
}

/* A band takes effect at the first wrap after the score enters it. */
TEST(ShaftSchedule, EachLaterBandStartsAtItsFirstWrap)
{
   struct CASE { int threshold, past; int gap_width; float drift_speed; };
   const CASE cases[] = {
      {10000, 85, 55, 0.05f},
      {12000, 70, 320, 2.0f},
      {13000, 30, 100, 0.5f},
      {14000, 46, 75, 0.25f},
      {14500, 50, 300, 4.0f},
      {15000, 54, 10, 0.1f},
   };
   std::vector<ROW_EVENT> r = retunes();
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.threshold);
      size_t i = 0;
      while (i < r.size() && r[i].score_before < c.threshold)
         i++;
      ASSERT_LT(i, r.size());
      EXPECT_EQ(r[i].score_before, c.threshold + c.past);
      EXPECT_EQ(r[i].tick, c.threshold + c.past + 1);
      EXPECT_EQ(r[i].gap_width, c.gap_width);
      EXPECT_EQ(r[i].drift_speed, c.drift_speed);
   }
}

TEST(ShaftRetune, ScheduleBands)
{
   struct CASE { int score, width_in; float drift_in; int width; float drift; };
   const CASE cases[] = {
      {0, 300, 6.0f, 295, 5.85f},
      {9999, 55, 0.0f, 50, 0.0f},
      {9999, 50, 0.1f, 50, (float)(0.1f - 0.15)},
      {9999, 300, -2.25901613e-06f, 295, 0.0f},
      {10000, 55, 0.0f, 55, 0.05f},
      {11999, 55, 0.05f, 55, 0.05f},
      {12000, 55, 0.05f, 320, 2.0f},
      {12999, 320, 2.0f, 320, 2.0f},
      {13000, 320, 2.0f, 100, 0.5f},
      {13999, 100, 0.5f, 100, 0.5f},
      {14000, 100, 0.5f, 75, 0.25f},
      {14499, 75, 0.25f, 75, 0.25f},
      {14500, 75, 0.25f, 300, 4.0f},
      {14999, 300, 4.0f, 300, 4.0f},
      {15000, 300, 4.0f, 10, 0.1f},
      {2000000, 10, 0.1f, 10, 0.1f},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
      fresh_game();
      game.score = c.score;
      game.shaft.gap_width = c.width_in;
      game.shaft.drift_speed = c.drift_in;
      shaft_retune();
      EXPECT_EQ(game.shaft.gap_width, c.width);
      EXPECT_EQ(game.shaft.drift_speed, c.drift);
   }
}

/* The schedule reads the score before this tick's increment: a wrap in
 * the tick that takes the score from 9999 to 10000 is still first band. */
TEST(ShaftRetune, WrapReadsTheScoreBeforeTheTick)
{
   struct CASE { int score; int width; float drift; };
   const CASE cases[] = {{9999, 95, 0.85f}, {10000, 100, 0.05f}};
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.score);
      fresh_game();
      game.mode = MODE_FLYING;
      game.score = c.score;
      game.shaft.head = 11;
      game.shaft.scroll = 47.9f;
      game.shaft.gap_width = 100;
      game.shaft.drift_speed = 1.0f;
      flight_tick();
      EXPECT_EQ(game.shaft.head, 0);
      EXPECT_EQ(game.score, c.score + 1);
      EXPECT_EQ(game.shaft.gap_width, c.width);
      EXPECT_EQ(game.shaft.drift_speed, c.drift);
   }
}

/* 49 - scroll: a row passed by d pixels leaves 1 - d. */
TEST(ShaftAddRow, FoldsScrollBackBelowOne)
{
   struct CASE { float scroll, after; };
   const CASE cases[] = {
      {48.3f, 0.700000763f},
      {50.0f, -1.0f},
      {200.0f, -151.0f},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.scroll);
      fresh_game();
      game.shaft.scroll = c.scroll;
      shaft_add_row();
      EXPECT_EQ(game.shaft.scroll, c.after);
      EXPECT_EQ(game.shaft.head, 1);
   }
}

/* Only past 48, strictly, and at most one row a tick however far past. */
TEST(ShaftAddRow, FlightBuildsARowOnlyPast48)
{
   struct CASE { float scroll, speed; int head; float after; };
   const CASE cases[] = {
      {47.5f, 0.5f, 0, 48.0f},
      {47.5f, 0.75f, 1, 0.75f},
      {0.0f, 300.0f, 1, -251.0f},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
      fresh_game();
      game.mode = MODE_FLYING;
      game.shaft.scroll = c.scroll;
      game.shaft.scroll_speed = c.speed;
      flight_tick();
      EXPECT_EQ(game.shaft.head, c.head);
      EXPECT_EQ(game.shaft.scroll, c.after);
   }
}

/* New walls lie gap_centre - quarter - (0 .. half-1) and gap_centre +
 * quarter + (0 .. half-1), the left wall's draw first, each truncated. */
TEST(ShaftAddRow, NewWallsAroundTheCentre)
{
   struct CASE { int gap_width; float centre; int left_base, right_base, half; };
   const CASE cases[] = {
      {10, 320.0f, 318, 322, 5},
      {10, 320.5f, 318, 322, 5},
      {300, 320.0f, 245, 395, 150},
      {55, 100.25f, 87, 113, 27},
      {320, 400.75f, 320, 480, 160},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
      std::vector<bool> left_seen(c.half), right_seen(c.half);
      for (unsigned seed = 1; seed <= 2000; seed++) {
         srand(seed);
         int dl = rand() % c.half;
         int dr = rand() % c.half;
         left_seen[dl] = right_seen[dr] = true;
         fresh_game();
         game.shaft.head = 4;
         game.shaft.gap_width = c.gap_width;
         game.shaft.gap_centre = c.centre;
         srand(seed);
         shaft_add_row();
         ASSERT_EQ(game.shaft.left[4], c.left_base - dl) << "seed " << seed;
         ASSERT_EQ(game.shaft.right[4], c.right_base + dr) << "seed " << seed;
         ASSERT_EQ(game.shaft.head, 5);
      }
      if (c.half == 5) {
         for (int d = 0; d < 5; d++)
            EXPECT_TRUE(left_seen[d] && right_seen[d]) << d;
      }
   }
}

/* The bounds are tested before the move and with the current gap width:
 * the centre may overshoot by one step and then waits for the drift to
 * turn; after a widening, a centre outside the new bounds moves only
 * inward.  The flip is the tick's first random draw, and its only one. */
TEST(ShaftDrift, BoundsAndFlips)
{
   struct CASE { bool flip; int right_in, width; float centre, speed; int right; float after; };
   const CASE cases[] = {
      {false, 1, 300, 320.0f, 6.0f, 1, 326.0f},
      {false, 1, 300, 414.5f, 6.0f, 1, 420.5f},      /* overshoots 415 */
      {false, 1, 300, 415.0f, 6.0f, 1, 415.0f},
      {false, 0, 300, 226.0f, 6.0f, 0, 220.0f},      /* overshoots 225 */
      {false, 0, 300, 225.0f, 6.0f, 0, 225.0f},
      {false, 0, 320, 30.0f, 2.0f, 0, 30.0f},        /* outside after widening */
      {false, 1, 320, 30.0f, 2.0f, 1, 32.0f},
      {false, 1, 320, 610.0f, 2.0f, 1, 610.0f},
      {false, 0, 320, 610.0f, 2.0f, 0, 608.0f},
      {false, 1, 10, 632.25f, 0.25f, 1, 632.5f},     /* onto the bound 632.5 */
      {false, 1, 10, 632.5f, 0.25f, 1, 632.5f},
      {true, 0, 300, 320.0f, 6.0f, 1, 326.0f},
      {true, 1, 300, 320.0f, 6.0f, 0, 314.0f},
      {true, 0, 300, 415.0f, 6.0f, 1, 415.0f},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
      fresh_game();
      game.shaft.drift_right = c.right_in;
      game.shaft.gap_width = c.width;
      game.shaft.gap_centre = c.centre;
      game.shaft.drift_speed = c.speed;
      unsigned seed = seed_flipping(c.flip);
      srand(seed);
      rand();
      int second = rand();
      srand(seed);
      shaft_drift();
      EXPECT_EQ(game.shaft.drift_right, c.right);
      EXPECT_EQ(game.shaft.gap_centre, c.after);
      EXPECT_EQ(rand(), second);
   }
}
