/* Program-start and descent-start values, and the colours. */
#include <gtest/gtest.h>

#include "game/game.h"
#include "game/main_loop.h"
#include "support.h"

// The StartValues tests put telltale values into the one global game after fresh_game(), call the
// start function under test and read the fields back. Together they fix the split between the two
// functions: start_descent() renews ship, shaft and score but keeps what outlives a descent, and
// game_reset() clears that as well. The colour test resets nothing and reads what the run's set-up
// left there.
TEST(StartValues, DescentStartsFromTheOpeningFunnel)
{
   fresh_game();
   game.score = 77;
   game.descent_ticks = 5;
   game.restart_pending = true;
   game.ship = SHIP{1.0f, 2.0f, 3.0f, 4.0f};
   game.shaft.head = 7;
   game.shaft.scroll = 12.5f;
   start_descent();

   EXPECT_EQ(game.descent_ticks, 0);
   EXPECT_FALSE(game.restart_pending);
   EXPECT_EQ(game.score, 0);
   for (int i = 0; i < SHAFT_ROWS; i++) {
      // Row 0 is open from 0 to 640 and each further row is 20 narrower: row 5 runs from 50 to
      // 590.
      EXPECT_EQ(game.shaft.left[i], 10 * i);
      EXPECT_EQ(game.shaft.right[i], 640 - 10 * i);
   }
   EXPECT_EQ(game.ship.x, 320.0f);
   EXPECT_EQ(game.ship.y, 240.0f);
   EXPECT_EQ(game.ship.vx, 0.0f);
   EXPECT_EQ(game.ship.vy, 0.0f);
   EXPECT_EQ(game.shaft.scroll_speed, 0.5f);
   EXPECT_EQ(game.shaft.gap_width, 300);
   EXPECT_EQ(game.shaft.gap_centre, 320.0f);
   EXPECT_EQ(game.shaft.scroll, 0.0f);
   EXPECT_EQ(game.shaft.head, 0);
   EXPECT_EQ(game.shaft.drift_speed, 6.0f);
}

TEST(StartValues, NewDescentKeepsModeBestFlagsDriftAndParticles)
{
   fresh_game();
   // None of these values is what game_reset() leaves, so a start_descent() that cleared too much
   // would show.
   game.mode = MODE_WRECKED;
   game.high_score = 1234;
   game.frame_dirty = true;
   game.shaft.drift_right = 1;
   game.particles[3] = PARTICLE{5.0f, 6.0f, 0.5f, -0.5f, 48};
   start_descent();

   EXPECT_EQ(game.mode, MODE_WRECKED);
   EXPECT_EQ(game.high_score, 1234);
   EXPECT_TRUE(game.frame_dirty);
   EXPECT_EQ(game.shaft.drift_right, 1);
   EXPECT_EQ(game.particles[3].x, 5.0f);
   EXPECT_EQ(game.particles[3].colour, 48);
}

TEST(StartValues, ProgramStartsOnTheTitleWithNothingCarriedOver)
{
   fresh_game();
   // Fields that start_descent() leaves alone, so only game_reset() can clear them here.
   game.shaft.drift_right = 1;
   game.high_score = 9;
   game.quit_requested = true;
   game.particles[0].vx = 1.0f;
   game_reset();

   EXPECT_EQ(game.mode, MODE_TITLE);
   EXPECT_EQ(game.high_score, 0);
   EXPECT_FALSE(game.quit_requested);
   EXPECT_FALSE(game.frame_dirty);
   EXPECT_EQ(game.shaft.drift_right, 0);
   for (const PARTICLE &p : game.particles) {
      EXPECT_EQ(p.x, 0.0f);
      EXPECT_EQ(p.y, 0.0f);
      EXPECT_EQ(p.vx, 0.0f);
      EXPECT_EQ(p.vy, 0.0f);
      EXPECT_EQ(p.colour, 0);
   }
}

/* Taken once the display is open, against the library's default palette. */
TEST(Colours, ResolveToTheDefaultPaletteEntries)
{
   // Palette indexes, not RGB values: they hold only for an 8-bit display.
   EXPECT_EQ(game.col_black, 16);
   EXPECT_EQ(game.col_white, 15);
   EXPECT_EQ(game.col_magenta, 36);
   EXPECT_EQ(game.col_green, 48);
   EXPECT_EQ(game.col_blue, 9);
}
