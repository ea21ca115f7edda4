/* No tick is ever lost: with the library's real 100 Hz timer calling the
 * game's tick_handler, every callback becomes exactly one tick run, or is
 * still pending when the clock stops, while the display is reopened and the
 * processor is loaded (tests/e2e/no_tick_lost.sh runs this program beside
 * a CPU hog on every core).  Only counts are asserted, never a time.
 *
 * The game stays on the title screen, where ENTER is never pressed, so the
 * descent's tick count is every tick run.  The keyboard is installed, as in
 * the game (the library's focus handling needs it when the display is
 * reopened), but nobody types: a "player" thread writes key[] instead,
 * timed by the callbacks, as the library's own input thread would. */
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/main_loop.h"
#include "game/startup.h"
#include "platform/display/display.h"
#include "platform/process/tick_clock.h"

namespace {

std::atomic<long> callbacks(0);
std::atomic<bool> loop_done(false);

/* The game's own callback, counted. */
void counting_tick(void)
{
   callbacks++;
   tick_handler();
}

void release_keys(void)
{
   for (int k = 0; k < KEY_MAX; k++)
      key[k] = 0;
}

/* Title screen, nothing pending, the clock running from callback 0. */
void start_clock(void)
{
   release_keys();
   game_reset();
   start_descent();
   loop_done = false;
   callbacks = 0;
   tick_count = 0;
   ASSERT_EQ(install_int_ex(counting_tick, BPS_TO_TIMER(TICK_RATE)), 0);
}

/* After this no callback comes, so the counts hold still. */
void stop_clock(void)
{
   remove_int(counting_tick);
}

/* Sleeps until the timer has called back `n` times in all, or the loop
 * under test is done. */
void await_callback(long n)
{
   while (callbacks < n && !loop_done)
      usleep(1000);
}

/* Key `k` down from callback `from` until callback `to`. */
struct HOLD {
   int k;
   long from, to;
};

/* Plays the holds in order.  The library lets go of every key when the
 * window loses the focus, as a reopening may make it do, so a hold is
 * renewed until it ends. */
std::thread play(std::vector<HOLD> script)
{
   return std::thread([script] {
      for (const HOLD &h : script) {
         await_callback(h.from);
         while (callbacks < h.to && !loop_done) {
            key[h.k] = -1;
            usleep(1000);
         }
         key[h.k] = 0;
      }
   });
}

class Library : public ::testing::Environment {
public:
   void SetUp() override
   {
      ASSERT_EQ(install_allegro(SYSTEM_AUTODETECT, &errno, atexit), 0)
         << "needs an X display (run it under xvfb-run)";
      ASSERT_EQ(install_keyboard(), 0);
      ASSERT_EQ(install_timer(), 0);
      ASSERT_TRUE(display_open()) << allegro_error;
      take_colours();
      game.buffer = create_bitmap(640, 480);
      ASSERT_NE(game.buffer, nullptr);
   }
   void TearDown() override
   {
      destroy_bitmap(game.buffer);
      game.buffer = nullptr;
   }
};

}  // namespace

/* The real main_loop, from the title screen to ESC.  W and F are held for
 * stretches of callbacks: every tick run meanwhile reopens the display, a
 * reopening outlasts a tick, and the ticks missed come in bursts.  Once
 * with the loop woken by the timer thread, once sleeping apart (as with a
 * scale). */
TEST(NoTickLost, MainLoopRunsEveryCallbackWhileTheDisplayIsReopened)
{
   for (bool apart : {false, true}) {
      SCOPED_TRACE(apart ? "sleeping apart" : "woken by the timer");
      tick_clock_sleep_apart(apart);
      start_clock();
      std::thread player = play({
         {KEY_W, 40, 60},      /* windowed, over and over */
         {KEY_F, 90, 95},      /* full screen */
         {KEY_W, 120, 130},    /* and back */
         {KEY_ESC, 250, 1L << 40},
      });
      main_loop();
      long at_end = callbacks;
      loop_done = true;
      player.join();
      stop_clock();
      release_keys();
      tick_clock_sleep_apart(false);

      EXPECT_TRUE(display_is_open());
      EXPECT_EQ(game.mode, MODE_TITLE);
      /* The loop ends on ESC, held from callback 250; the ticks run by then
       * may be fewer, when a loaded machine has the loop running behind. */
      EXPECT_GE(at_end, 250);
      EXPECT_GE(tick_count, 0);
      EXPECT_EQ(callbacks, game.descent_ticks + tick_count)
         << game.descent_ticks << " ticks run, " << tick_count << " pending";
      /* The last reopening left a window. */
      ASSERT_NE(screen, nullptr);
      EXPECT_EQ(W(), 640);
      EXPECT_EQ(H(), 480);
   }
}

/* The inner cycle turn by turn, as main_loop runs it: every tick pending
 * when a turn starts runs in that turn, back to back, before its one
 * frame.  The loop is held up every 25 turns until five more callbacks
 * have come, and W is held for a stretch, so bursts come both ways. */
TEST(NoTickLost, EveryPendingTickRunsBackToBackBeforeTheFrame)
{
   start_clock();
   std::thread player = play({{KEY_W, 100, 120}});
   long holdups = 0, bursts = 0;
   for (int turn = 0; game.descent_ticks < 300; turn++) {
      if (turn % 25 == 0) {
         await_callback(callbacks + 5);
         holdups++;
      }
      int pending = tick_count;
      int before = game.descent_ticks;
      ASSERT_FALSE(loop_turn());
      ASSERT_GE(game.descent_ticks - before, pending)
         << "turn " << turn << " left pending ticks for later";
      bursts += pending >= 2;
      tick_wait();
   }
   loop_done = true;
   player.join();
   stop_clock();
   release_keys();

   EXPECT_GE(bursts, holdups);
   EXPECT_EQ(callbacks, game.descent_ticks + tick_count)
      << game.descent_ticks << " ticks run, " << tick_count << " pending";
}

int main(int argc, char **argv)
{
   ::testing::InitGoogleTest(&argc, argv);
   ::testing::AddGlobalTestEnvironment(new Library);
   return RUN_ALL_TESTS();
}
