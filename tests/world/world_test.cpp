/* The flight and the frame under a host of the test's own: every key read
 * and sound cue they ask for, in order, and what they make of the
 * answers.  No display, keyboard or sound: the library is up headless,
 * for the frame's memory bitmap alone. */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <allegro.h>

#include "game/game.h"
#include "render/frame.h"
#include "sim/explosion.h"
#include "sim/ship.h"
#include "sim/world_host.h"

namespace {

/* What the test's host holds down, and every question put to it. */
std::set<int> down;
std::string shift_answers;   /* one letter a read, Y or N; N once used up */
std::vector<std::string> asked;

SAMPLE hum_sample, jet_sample, explode_sample;

const char *key_name(int k)
{
   switch (k) {
   case KEY_LEFT: return "LEFT";
   case KEY_RIGHT: return "RIGHT";
   case KEY_UP: return "UP";
   case KEY_DOWN: return "DOWN";
   default: return "other";
   }
}

const char *cue_name(SAMPLE *s)
{
   return s == &hum_sample ? "hum" : s == &jet_sample ? "jet" : s == &explode_sample ? "explode" : "?";
}

bool host_key(int k)
{
   asked.push_back(key_name(k));
   return down.count(k) != 0;
}

bool host_shift(void)
{
   asked.push_back("SHIFT");
   bool yes = !shift_answers.empty() && shift_answers[0] == 'Y';
   if (!shift_answers.empty())
      shift_answers.erase(0, 1);
   return yes;
}

void cue(const char *verb, SAMPLE *s, int vol, int pan, int freq, int loop)
{
   char text[80];
   snprintf(text, sizeof text, "%s %s %d %d %d %d", verb, cue_name(s), vol, pan, freq, loop);
   asked.push_back(text);
}

void host_play(SAMPLE *s, int vol, int pan, int freq, int loop)
{
   cue("play", s, vol, pan, freq, loop);
}

void host_adjust(SAMPLE *s, int vol, int pan, int freq, int loop)
{
   cue("adjust", s, vol, pan, freq, loop);
}

const WORLD_HOST test_host = {host_key, host_shift, host_play, host_adjust};

typedef std::vector<std::string> CALLS;

class World : public ::testing::Test {
protected:
   const WORLD_HOST *saved = nullptr;

   void SetUp() override
   {
      saved = world_host;
      world_host = &test_host;
      down.clear();
      shift_answers.clear();
      asked.clear();
      game.snd_hum = &hum_sample;
      game.snd_jet = &jet_sample;
      game.snd_explode = &explode_sample;
      game.ship = SHIP{320.0f, 240.0f, 0.0f, 0.0f};
   }
   void TearDown() override
   {
      world_host = saved;
      game.snd_hum = game.snd_jet = game.snd_explode = nullptr;
   }
};

}  // namespace

/* One tick from rest.  SHIFT is asked for after each key held, and only
 * then, and its answer counts for that key alone: a recording holds each
 * of these reads in this order. */
TEST_F(World, SteeringAsksForEachKeyAndShiftInOrder)
{
   struct CASE {
      std::set<int> keys;
      const char *shift;
      CALLS asked;
      float vx, vy;
   };
   const CALLS none = {"LEFT", "RIGHT", "UP", "DOWN", "adjust jet 0 128 2000 1"};
   const CASE cases[] = {
      {{}, "", none, 0.0f, 0.0f},
      {{}, "YYYY", none, 0.0f, 0.0f},
      {{KEY_LEFT}, "N", {"LEFT", "SHIFT", "RIGHT", "UP", "DOWN", "adjust jet 64 128 2000 1"},
       (float)-0.17, 0.0f},
      {{KEY_LEFT}, "Y", {"LEFT", "SHIFT", "RIGHT", "UP", "DOWN", "adjust jet 64 128 2000 1"},
       -0.0425f, 0.0f},
      {{KEY_DOWN}, "Y", {"LEFT", "RIGHT", "UP", "DOWN", "SHIFT", "adjust jet 64 128 2000 1"},
       0.0f, 0.0125f},
      {{KEY_LEFT, KEY_RIGHT}, "NN",
       {"LEFT", "SHIFT", "RIGHT", "SHIFT", "UP", "DOWN", "adjust jet 64 128 2000 1"},
       -1.7881393e-09f, 0.0f},
      {{KEY_LEFT, KEY_RIGHT}, "YY",
       {"LEFT", "SHIFT", "RIGHT", "SHIFT", "UP", "DOWN", "adjust jet 64 128 2000 1"},
       0.0f, 0.0f},
      {{KEY_LEFT, KEY_RIGHT}, "YN",
       {"LEFT", "SHIFT", "RIGHT", "SHIFT", "UP", "DOWN", "adjust jet 64 128 2000 1"},
       0.1275f, 0.0f},
      {{KEY_UP, KEY_DOWN}, "NY",
       {"LEFT", "RIGHT", "UP", "SHIFT", "DOWN", "SHIFT", "adjust jet 64 128 2000 1"},
       0.0f, -0.0375f},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
      game.ship = SHIP{320.0f, 240.0f, 0.0f, 0.0f};
      down = c.keys;
      shift_answers = c.shift;
      asked.clear();
      ship_steer();
      EXPECT_EQ(asked, c.asked);
      EXPECT_EQ(game.ship.vx, c.vx);
      EXPECT_EQ(game.ship.vy, c.vy);
   }
}

/* The crash's cues, in order: the burst, then both loops silenced. */
TEST_F(World, TheExplosionCuesThroughTheHost)
{
   srand(1);
   explode_ship();
   EXPECT_EQ(asked, (CALLS{"play explode 255 128 1000 0", "adjust jet 0 128 2000 1",
                           "adjust hum 0 128 2000 1"}));
}

/* The hum is set only when a wall is near: far from both, the wall test
 * asks nothing of the host. */
TEST_F(World, TheWallTestHumsOnlyNearAWall)
{
   struct CASE { float x; CALLS asked; bool crashed; };
   const CASE cases[] = {
      {320.0f, {}, false},
      {110.0f, {"adjust hum 230 128 1000 1"}, false},
      {99.0f, {"adjust hum 257 128 1000 1"}, true},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.x);
      SHAFT &s = game.shaft;
      for (int i = 0; i < SHAFT_ROWS; i++) {
         s.left[i] = 100;
         s.right[i] = 540;
      }
      s.head = 0;
      s.scroll = 0.0f;
      s.scroll_speed = 0.0f;
      game.ship.x = c.x;
      asked.clear();
      EXPECT_EQ(wall_test(), c.crashed);
      EXPECT_EQ(asked, c.asked);
   }
}

/* The flames: in the lit half of the 10-tick blink the frame asks for the
 * four keys in order and lights a pixel opposite each one held; in the
 * dark half it asks nothing. */
TEST_F(World, TheShipsFlamesAskTheHost)
{
   const int MAGENTA = 36, GREEN = 48;
   game.col_magenta = MAGENTA;
   game.col_green = GREEN;
   game.buffer = create_bitmap(640, 480);
   ASSERT_NE(game.buffer, nullptr);
   struct FLAME { int key, x, y; };
   const FLAME flames[] = {
      {KEY_LEFT, 325, 240}, {KEY_RIGHT, 315, 240}, {KEY_UP, 320, 252}, {KEY_DOWN, 320, 231},
   };
   struct CASE { int ticks; std::set<int> keys; CALLS asked; };
   const CALLS four = {"LEFT", "RIGHT", "UP", "DOWN"};
   const CASE cases[] = {
      {0, {KEY_LEFT}, four},
      {4, {KEY_RIGHT, KEY_UP}, four},
      {14, {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN}, four},
      {5, {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN}, {}},
      {9, {KEY_DOWN}, {}},
      {2, {}, four},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.ticks);
      clear_to_color(game.buffer, 0);
      game.ship = SHIP{320.7f, 240.9f, 0.0f, 0.0f};
      game.descent_ticks = c.ticks;
      down = c.keys;
      asked.clear();
      draw_ship();
      EXPECT_EQ(asked, c.asked);
      int green = 0;
      for (int y = 0; y < 480; y++)
         for (int x = 0; x < 640; x++)
            green += getpixel(game.buffer, x, y) == GREEN;
      bool lit = c.ticks % 10 < 5;
      EXPECT_EQ(green, lit ? (int)c.keys.size() : 0);
      for (const FLAME &f : flames)
         EXPECT_EQ(getpixel(game.buffer, f.x, f.y),
                   lit && c.keys.count(f.key) ? GREEN : 0) << key_name(f.key);
   }
   destroy_bitmap(game.buffer);
   game.buffer = nullptr;
}

int main(int argc, char **argv)
{
   ::testing::InitGoogleTest(&argc, argv);
   /* No system driver: memory bitmaps and drawing only, no X display. */
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
      fprintf(stderr, "cannot start the library headless: %s\n", allegro_error);
      return 1;
   }
   set_color_depth(8);
   return RUN_ALL_TESTS();
}
