/* Whole descents: a flight of over three hours through flight_tick() that
 * keeps the ring index inside the ring, and a recorded descent (a seed and
 * the keys of every tick) replayed through the real main loop from ENTER
 * to the crash, the wreck screen and the next descent. */
#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/main_loop.h"
#include "sim/ship.h"
#include "support.h"

namespace {

void hold(std::initializer_list<int> keys)
{
   release_keys();
   for (int k : keys)
      key[k] = -1;
}

/* Sweeps the ship down to the bottom bound and up to the top every 1200
 * ticks, and left, right and back to rest every 200. */
void sweep_keys(long t)
{
   int vertical = t % 1200 < 600 ? KEY_DOWN : KEY_UP;
   long h = t % 200;
   int horizontal = h < 50 || h >= 150 ? KEY_LEFT : KEY_RIGHT;
   hold({vertical, horizontal});
}

}  // namespace

/* Three hours of one flight, crashes ignored.  The scroll outruns the one
 * new row a tick: from tick 220672 (36.8 minutes) a ship on the top bound
 * is a whole row above row 0, where the row number would come out as -1
 * and name no slot.  The ring index must stay in the ring all the same. */
TEST(LongFlight, RingIndexStaysInTheRingForThreeHours)
{
   const long TICKS = 3L * 60 * 60 * TICK_RATE + 1000;
   fresh_game();
   game.mode = MODE_FLYING;
   srand(7);
   long first_row_above = 0, ticks_above = 0;
   float y_min = 1e9f, y_max = -1e9f;
   for (long t = 1; t <= TICKS; t++) {
      sweep_keys(t);
      flight_tick();
      WALL_PROBE p = wall_probe();
      if (p.slot < 0 || p.slot >= SHAFT_ROWS || p.next_slot < 0 || p.next_slot >= SHAFT_ROWS)
         FAIL() << "tick " << t << ": slots " << p.slot << ", " << p.next_slot;
      if (first_row_above == 0 && (double)game.shaft.scroll + 48.0 <= -48.0)
         first_row_above = t;
      if ((double)game.shaft.scroll + game.ship.y <= -48.0)
         ticks_above++;
      y_min = std::min(y_min, game.ship.y);
      y_max = std::max(y_max, game.ship.y);
   }
   release_keys();
   EXPECT_EQ(first_row_above, 220672);
   EXPECT_GT(ticks_above, 0);
   EXPECT_EQ(y_min, 48.0f);
   EXPECT_EQ(y_max, 432.0f);
   EXPECT_EQ(game.score, TICKS);
}

namespace {

/* The recorded descent: the keys held over ranges of flying ticks. */
struct KEY_SPAN { int from, to; std::initializer_list<int> keys; bool shift; };

const unsigned RECORDED_SEED = 1987;
const KEY_SPAN RECORDED_KEYS[] = {
   {1, 60, {KEY_RIGHT}, true},
   {61, 120, {KEY_LEFT}, true},
   {300, 340, {KEY_DOWN}, false},
   {341, 380, {KEY_UP}, false},
   {500, 530, {KEY_LEFT}, false},
   {531, 560, {KEY_RIGHT}, false},
};

void recorded_keys(int tick)
{
   hold({});
   for (const KEY_SPAN &s : RECORDED_KEYS)
      if (tick >= s.from && tick <= s.to) {
         hold(s.keys);
         key_shifts = s.shift ? KB_SHIFT_FLAG : 0;
      }
}

/* One turn of the main loop with one tick pending. */
bool turn(void)
{
   tick_count = 1;
   return loop_turn();
}

/* ENTER for one tick, then released: the descent ends at the frame that
 * finds the restart pending, and the next one starts. */
void press_enter(void)
{
   hold({KEY_ENTER});
   ASSERT_FALSE(turn());
   hold({});
   ASSERT_TRUE(turn());
   ASSERT_FALSE(end_descent());
   start_descent();
}

/* Flies the recorded descent to its crash; returns the crash tick. */
int fly_recorded(void)
{
   for (int t = 1; t <= 20000; t++) {
      recorded_keys(t);
      turn();
      if (game.mode == MODE_WRECKED) {
         hold({});
         return t;
      }
   }
   hold({});
   return 0;
}

/* "NEW HIGH SCORE!" as drawn in the given colour: the opaque 8x8 boxes of
 * its 15 characters, centred at (320, 336). */
bool high_score_caption_shown(int colour)
{
   BITMAP *ref = create_bitmap(640, 480);
   clear_to_color(ref, 255);
   textprintf_centre_ex(ref, font, 320, 336, colour, 0, "%s", "NEW HIGH SCORE!");
   bool same = true;
   for (int y = 336; y < 344; y++)
      for (int x = 260; x < 380; x++)
         same = same && getpixel(screen, x, y) == getpixel(ref, x, y);
   destroy_bitmap(ref);
   return same;
}

int caption_colour(void)
{
   return game.descent_ticks % 20 < 10 ? game.col_magenta : game.col_green;
}

}  // namespace

TEST(RecordedDescent, FliesFromEnterToTheCrashAndTheNextDescent)
{
   ASSERT_NE(screen, nullptr);
   fresh_game();
   srand(RECORDED_SEED);
   press_enter();
   ASSERT_EQ(game.mode, MODE_FLYING);

   /* The recording's fixture: where and when it ends. */
   int crash = fly_recorded();
   EXPECT_EQ(crash, 884);
   EXPECT_EQ(game.score, 884);
   EXPECT_EQ(game.descent_ticks, crash);
   EXPECT_EQ(game.ship.x, 254.545761f);
   EXPECT_EQ(game.ship.y, 349.243835f);
   int drift_right = game.shaft.drift_right;
   EXPECT_EQ(drift_right, 1);          /* it started at 0 */

   /* The crash tick's frame: all 750 particles still on the wreck. */
   EXPECT_EQ(getpixel(screen, (int)game.ship.x, (int)game.ship.y), game.col_green);
   EXPECT_TRUE(high_score_caption_shown(caption_colour()));

   /* Half a second on: every particle clear of the captions and the
    * scores shows on the screen. */
   for (int t = 0; t < 50; t++)
      ASSERT_FALSE(turn());
   int shown = 0;
   for (const PARTICLE &p : game.particles) {
      int x = (int)p.x, y = (int)p.y;
      if (x < 0 || x >= 640 || y < 24 || y >= 336)
         continue;
      EXPECT_EQ(getpixel(screen, x, y), game.col_green) << x << "," << y;
      shown++;
   }
   EXPECT_GT(shown, 100);

   /* Only a score above the best is announced; a tie is not. */
   struct CASE { int best; bool shown; };
   const CASE cases[] = {{game.score - 1, true}, {game.score, false}, {game.score + 1, false}, {0, true}};
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.best);
      game.high_score = c.best;
      ASSERT_FALSE(turn());
      EXPECT_EQ(high_score_caption_shown(caption_colour()), c.shown);
   }

   /* ENTER: the score becomes the best, and the drift carries over. */
   int score = game.score;
   press_enter();
   EXPECT_EQ(game.high_score, score);
   EXPECT_EQ(game.mode, MODE_FLYING);
   EXPECT_EQ(game.score, 0);
   EXPECT_EQ(game.shaft.drift_right, drift_right);
   for (int t = 0; t < 10; t++)
      ASSERT_FALSE(turn());
   EXPECT_EQ(game.mode, MODE_FLYING);
   EXPECT_EQ(game.score, 10);
}
