/* Ship flight and the wall test: thrust, the vertical bounds, wall contact
 * to the last bit, and the jet and hum as the library's voices hold them. */
#include <cmath>
#include <initializer_list>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/main_loop.h"
#include "platform/sound/sound.h"
#include "sim/explosion.h"
#include "sim/shaft.h"
#include "sim/ship.h"
#include "support.h"
#include "voices.h"

namespace {

void hold(std::initializer_list<int> keys, bool shift)
{
   release_keys();
   for (int k : keys)
      key[k] = -1;          /* what the library stores for a pressed key */
   key_shifts = shift ? KB_SHIFT_FLAG : 0;
}

void steer_and_move(void)
{
   ship_steer();
   ship_move();
}

/* The ship's row is screen row 5 (slots 5 and 6 with head 0) at the given
 * phase; the walls are set at the top and bottom of that row. */
void place_in_row_five(int phase, int left_top, int left_bottom,
                       int right_top, int right_bottom, float x)
{
   game.shaft.head = 0;
   game.shaft.scroll = 0.0f;
   game.ship.y = (float)(5 * ROW_HEIGHT + phase);
   game.ship.x = x;
   game.shaft.left[5] = left_top;
   game.shaft.left[6] = left_bottom;
   game.shaft.right[5] = right_top;
   game.shaft.right[6] = right_bottom;
}

const VOICE_STATE JET_OFF = {0, 128, 2000, true};
const VOICE_STATE JET_ON = {64, 128, 2000, true};

}  // namespace

using ShipSound = SoundTest;

/* One tick from rest.  Opposite keys cancel exactly only with SHIFT: the
 * normal steps are doubles, and 0.17 stored in single precision and then
 * added back in double leaves a residue. */
TEST_F(ShipSound, ThrustFromRestAndTheJet)
{
   struct CASE { std::initializer_list<int> keys; bool shift; float vx, vy; bool jet; };
   const CASE cases[] = {
      {{KEY_LEFT}, false, (float)-0.17, 0.0f, true},
      {{KEY_RIGHT}, false, (float)0.17, 0.0f, true},
      {{KEY_UP}, false, 0.0f, (float)-0.05, true},
      {{KEY_DOWN}, false, 0.0f, (float)0.05, true},
      {{KEY_LEFT}, true, -0.0425f, 0.0f, true},
      {{KEY_RIGHT}, true, 0.0425f, 0.0f, true},
      {{KEY_UP}, true, 0.0f, -0.0125f, true},
      {{KEY_DOWN}, true, 0.0f, 0.0125f, true},
      {{KEY_LEFT, KEY_RIGHT}, false, -1.7881393e-09f, 0.0f, true},
      {{KEY_LEFT, KEY_RIGHT}, true, 0.0f, 0.0f, true},
      {{KEY_UP, KEY_DOWN}, false, 0.0f, -7.45058071e-10f, true},
      {{KEY_UP, KEY_DOWN}, true, 0.0f, 0.0f, true},
      {{KEY_LEFT, KEY_UP}, false, (float)-0.17, (float)-0.05, true},
      {{KEY_4_PAD, KEY_6_PAD, KEY_8_PAD, KEY_2_PAD}, false, 0.0f, 0.0f, false},
      {{KEY_LSHIFT, KEY_RSHIFT}, true, 0.0f, 0.0f, false},
      {{}, false, 0.0f, 0.0f, false},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
      start_descent();
      sound_adjust(game.snd_jet, 99, 128, 2000, 1);   /* a level neither case sets */
      hold(c.keys, c.shift);
      steer_and_move();
      EXPECT_EQ(game.ship.vx, c.vx);
      EXPECT_EQ(game.ship.vy, c.vy);
      EXPECT_EQ(game.ship.x, 320.0f + c.vx);
      EXPECT_EQ(voice_state(game.snd_jet), c.jet ? JET_ON : JET_OFF);
   }
}

TEST(ShipMove, TheVerticalBoundsStopTheShipAndNothingElseDoes)
{
   struct CASE { float x, y, vx, vy; float x_out, y_out, vy_out; };
   const CASE cases[] = {
      {320.0f, 240.0f, 0.5f, 0.25f, 320.5f, 240.25f, 0.25f},
      {5.0f, 240.0f, -10.0f, 0.0f, -5.0f, 240.0f, 0.0f},      /* no side limit */
      {700.0f, 240.0f, 1.0f, 0.0f, 701.0f, 240.0f, 0.0f},
      {320.0f, 48.2f, 0.0f, -0.3f, 320.0f, 48.0f, 0.0f},
      {320.0f, 48.25f, 0.0f, -0.25f, 320.0f, 48.0f, -0.25f},  /* resting on the bound */
      {320.0f, 48.0f, 0.0f, 0.0f, 320.0f, 48.0f, 0.0f},
      {320.0f, 431.95f, 0.0f, 0.05f, 320.0f, 432.0f, 0.05f},  /* rounds onto it */
      {320.0f, 431.9f, 0.0f, 0.15f, 320.0f, 432.0f, 0.0f},
      {320.0f, 431.5f, 0.0f, 0.5f, 320.0f, 432.0f, 0.5f},     /* resting on the bound */
      {320.0f, 432.0f, 0.0f, 3.0f, 320.0f, 432.0f, 0.0f},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
      fresh_game();
      game.ship = SHIP{c.x, c.y, c.vx, c.vy};
      ship_move();
      EXPECT_EQ(game.ship.x, c.x_out);
      EXPECT_EQ(game.ship.y, c.y_out);
      EXPECT_EQ(game.ship.vy, c.vy_out);
   }
}

/* Holding toward a bound keeps the ship on it at rest; the key away then
 * starts it from rest. */
TEST(ShipMove, HoldingIntoABoundKeepsTheShipAtRest)
{
   struct CASE { float bound; int into, away; float step_away; };
   const CASE cases[] = {
      {432.0f, KEY_DOWN, KEY_UP, (float)-0.05},
      {48.0f, KEY_UP, KEY_DOWN, (float)0.05},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.bound);
      fresh_game();
      game.ship.y = c.bound;
      hold({c.into}, false);
      for (int t = 0; t < 500; t++) {
         steer_and_move();
         ASSERT_EQ(game.ship.y, c.bound) << "tick " << t;
         ASSERT_EQ(game.ship.vy, 0.0f) << "tick " << t;
      }
      hold({c.away}, false);
      steer_and_move();
      EXPECT_EQ(game.ship.vy, c.step_away);
      EXPECT_EQ(game.ship.y, (float)((double)c.bound + (double)c.step_away));
   }
   release_keys();
}

TEST(WallProbe, AtDescentStartTheShipIs270PixelsFromBothWalls)
{
   fresh_game();
   WALL_PROBE p = wall_probe();
   EXPECT_EQ(p.slot, 5);
   EXPECT_EQ(p.next_slot, 6);
   EXPECT_EQ(p.row_phase, 0);
   EXPECT_EQ(p.left_clearance, 270.0f * 48);
   EXPECT_EQ(p.right_clearance, -270.0f * 48);
   EXPECT_TRUE(p.right_tested);
   EXPECT_FALSE(p.crashed);

   game.mode = MODE_FLYING;
   EXPECT_FALSE(flight_tick());
}

/* A clearance of exactly 0 is contact without a crash; one bit beyond is a
 * crash.  Sloping walls are met at the ship's phase within the row. */
TEST(WallProbe, ContactAtTheLineSurvivesOneBitBeyondCrashes)
{
   const float in = 0.0f, out = 1000.0f;
   struct CASE { int phase, lt, lb, rt, rb; float x; bool crashed, right_tested; };
   const CASE cases[] = {
      {0, 100, 100, 500, 500, 100.0f, false, true},
      {0, 100, 100, 500, 500, std::nextafter(100.0f, in), true, false},
      {24, 100, 148, 500, 500, 124.0f, false, true},
      {24, 100, 148, 500, 500, std::nextafter(124.0f, in), true, false},
      {47, 148, 100, 500, 500, 101.0f, false, true},
      {47, 148, 100, 500, 500, std::nextafter(101.0f, in), true, false},
      {0, 100, 100, 500, 500, 500.0f, false, true},
      {0, 100, 100, 500, 500, std::nextafter(500.0f, out), true, true},
      {24, 100, 100, 500, 452, 476.0f, false, true},
      {24, 100, 100, 500, 452, std::nextafter(476.0f, out), true, true},
      {12, 100, 100, 452, 500, 464.0f, false, true},
      {12, 100, 100, 452, 500, std::nextafter(464.0f, out), true, true},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
      fresh_game();
      place_in_row_five(c.phase, c.lt, c.lb, c.rt, c.rb, c.x);
      WALL_PROBE p = wall_probe();
      EXPECT_EQ(p.row_phase, c.phase);
      EXPECT_EQ(p.crashed, c.crashed);
      EXPECT_EQ(p.right_tested, c.right_tested);
      EXPECT_EQ(wall_test(), c.crashed);
      if (!c.crashed) {
         EXPECT_TRUE(p.left_clearance == 0.0f || p.right_clearance == 0.0f);
      }
   }
}

/* The row comes from the unrounded depth and the phase from the depth
 * rounded to float; the constant -1/48 in single precision keeps them in
 * step just below a boundary.  A ship more than a row above row 0 (only in
 * flights of over half an hour) is kept in the top slot, whose walls are
 * carried on upward to its depth. */
TEST(WallProbe, RowSlotAndPhaseFromTheDepth)
{
   struct CASE { float scroll, y; int head, slot, next, phase; };
   const CASE cases[] = {
      {0.0f, 240.0f, 0, 5, 6, 0},
      {47.9f, 240.0f, 0, 5, 6, 47},
      {47.9999962f, 240.0f, 0, 6, 7, 0},     /* depth 287.9999962 */
      {0.0f, 432.0f, 11, 8, 9, 0},
      {48.0f, 432.0f, 3, 1, 2, 0},           /* the deepest: 480 */
      {0.0f, 48.0f, 10, 11, 0, 0},
      {-0.5f, 48.0f, 0, 0, 1, 47},
      {-60.0f, 48.0f, 5, 5, 6, -12},         /* negative depth, row 0 */
      {-100.0f, 48.0f, 0, 0, 1, -52},        /* a row above row 0 */
      {-300.0f, 48.0f, 7, 7, 8, -252},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
      fresh_game();
      game.shaft.scroll = c.scroll;
      game.shaft.head = c.head;
      game.ship.y = c.y;
      WALL_PROBE p = wall_probe();
      EXPECT_EQ(p.slot, c.slot);
      EXPECT_EQ(p.next_slot, c.next);
      EXPECT_EQ(p.row_phase, c.phase);
   }
}

/* The hum follows the nearer wall; a level of 0 leaves the voice exactly
 * as it was.  The level is truncated only when handed over, so a level
 * just above 0 turns the hum down to 0 and sets its pitch. */
TEST_F(ShipSound, HumLevelFromTheNearerWall)
{
   const int UNTOUCHED = -1;
   struct CASE { float left, right; bool right_tested; int volume; };
   const CASE cases[] = {
      {12960.0f, -12960.0f, true, UNTOUCHED},    /* descent start */
      {5000.0f, -5000.0f, true, UNTOUCHED},
      {4999.0f, -12960.0f, true, 0},
      {12960.0f, -4999.0f, true, UNTOUCHED},
      {0.0f, -12960.0f, true, 255},
      {12960.0f, 0.0f, true, 255},
      {100.0f, -12960.0f, true, 249},
      {12960.0f, -100.0f, true, 249},
      {100.0f, -200.0f, true, 249},
      {200.0f, -100.0f, true, 249},
      {12960.0f, 48.0f, true, 257},              /* into the right wall */
      {-48.0f, 0.0f, false, 257},                /* into the left wall */
   };
   game.shaft.scroll_speed = 0.5005f;
   for (const CASE &c : cases) {
      SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
      sound_adjust(game.snd_hum, 7, 128, 1500, 1);
      WALL_PROBE p = {5, 6, 0, c.left, c.right, c.right_tested, false};
      set_hum(&p);
      VOICE_STATE want = {7, 128, 1500, true};
      if (c.volume != UNTOUCHED)
         want = VOICE_STATE{c.volume, 128, 1020, true};
      EXPECT_EQ(voice_state(game.snd_hum), want);
   }
}

/* Pitch 1000 + 40 x speed, truncated, with the speed as raised in this
 * tick: 1020 from the first tick, 1220 after 100 seconds.  The speed is
 * summed in single precision and runs a little slow: after 2000 ticks it
 * is 1.49998713, not 1.5005. */
TEST_F(ShipSound, HumPitchRisesWithTheScrollSpeed)
{
   struct CASE { int ticks, pitch; };
   const CASE cases[] = {
      {1, 1020}, {2000, 1059}, {2001, 1060}, {9999, 1219}, {10000, 1220},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.ticks);
      start_descent();
      for (int t = 0; t < c.ticks; t++)
         shaft_scroll();
      WALL_PROBE p = {5, 6, 0, 0.0f, -12960.0f, true, false};
      set_hum(&p);
      EXPECT_EQ(voice_state(game.snd_hum), (VOICE_STATE{255, 128, c.pitch, true}));
   }
}

/* In the real flight: a ship flown into the right wall hums above full
 * scale in its crash tick, and the explosion then silences both loops. */
TEST_F(ShipSound, CrashTickHumIsSilencedByTheExplosion)
{
   game.mode = MODE_FLYING;
   game.ship.x = 591.0f;       /* one pixel right of the funnel's wall in row 5 */
   ASSERT_TRUE(flight_tick());
   EXPECT_EQ(voice_state(game.snd_hum), (VOICE_STATE{257, 128, 1020, true}));
   explode_ship();
   EXPECT_EQ(voice_state(game.snd_hum), (VOICE_STATE{0, 128, 2000, true}));
   EXPECT_EQ(voice_state(game.snd_jet), JET_OFF);
}

/* The funnel at descent start is far from the ship: no hum, no crash. */
TEST_F(ShipSound, NoHumAtDescentStart)
{
   game.mode = MODE_FLYING;
   EXPECT_FALSE(flight_tick());
   EXPECT_EQ(voice_state(game.snd_hum), (VOICE_STATE{0, 128, 1000, true}));
   EXPECT_EQ(voice_state(game.snd_jet), JET_OFF);
}
