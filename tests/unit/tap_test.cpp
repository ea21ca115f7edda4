/* Short presses: a press and release of ESC, ENTER, F, W or P that both
 * fall between two ticks, as the library's keyboard callback reports them
 * with key[] never showing the key down, act at the next tick exactly as a
 * key held through it would; the tick after reads the key up again.  A key
 * held across ticks still acts once, and keys read as held are not kept. */
#include <gtest/gtest.h>

#include "game/game.h"
#include "game/input.h"
#include "game/main_loop.h"
#include "game/pause.h"
#include "game/session.h"
#include "platform/display/display.h"
#include "platform/process/requests.h"
#include "support.h"

namespace {

const int RELEASE = 0x80;

void tap(int k)
{
   input_key_event(k);
   input_key_event(k | RELEASE);
}

/* A display switch moves the focus, and the library lets go of every key
 * on its own thread when it does: wait for that before the next step. */
void settle(void)
{
   settle_display();
}

bool windowed(void)
{
   return is_windowed_mode() != 0;
}

class Taps : public ::testing::Test {
protected:
   void SetUp() override
   {
      fresh_game();
      pause_key_pressed();     /* P and Pause are up from here on */
   }
   void TearDown() override
   {
      release_keys();
      pause_key_pressed();
      requests_clear();
      game.quit_requested = false;
   }
};

}  // namespace

/* Each key tapped once before a burst of three ticks: the first tick of
 * the burst takes it. */
TEST_F(Taps, EachKeyTappedBetweenTicksActsAtTheNextTick)
{
   struct {
      const char *name;
      int k;
      int mode;
      bool full_screen_before;
   } cases[] = {
      {"ESC on the title", KEY_ESC, MODE_TITLE, false},
      {"ESC in flight", KEY_ESC, MODE_FLYING, false},
      {"ENTER on the title", KEY_ENTER, MODE_TITLE, false},
      {"ENTER on the wreck screen", KEY_ENTER, MODE_WRECKED, false},
      {"F on the title", KEY_F, MODE_TITLE, false},
      {"W on the wreck screen", KEY_W, MODE_WRECKED, true},
      {"P in flight", KEY_P, MODE_FLYING, false},
   };
   for (const auto &c : cases) {
      SCOPED_TRACE(c.name);
      fresh_game();
      pause_key_pressed();
      if (windowed() == c.full_screen_before) {
         display_switch(c.full_screen_before);
         settle();
      }
      requests_clear();                      /* the switch's focus loss */
      game.mode = c.mode;
      tap(c.k);
      tick_count = 3;
      bool ended = loop_turn();
      settle();
      EXPECT_EQ(key[c.k], 0);                /* never in the keyboard's state */
      switch (c.k) {
      case KEY_ESC:
         EXPECT_TRUE(ended);
         EXPECT_TRUE(game.quit_requested);
         EXPECT_EQ(tick_count, 2);
         break;
      case KEY_ENTER:
         EXPECT_EQ(game.mode, MODE_FLYING);
         EXPECT_TRUE(game.restart_pending);
         EXPECT_EQ(tick_count, 2);
         break;
      case KEY_F:
         EXPECT_FALSE(windowed());
         break;
      case KEY_W:
         EXPECT_TRUE(windowed());
         break;
      case KEY_P:
         EXPECT_TRUE(game.paused);
         EXPECT_EQ(game.score, 1);            /* paused at the first tick */
         break;
      }
      game.quit_requested = false;
   }
   if (!windowed())
      display_switch(false);
   settle();
}

/* Pause: the library flips key[KEY_PAUSE] on each press and reports it as
 * a press, then a release.  Two presses between two ticks pause and go on. */
TEST_F(Taps, TwoPausePressesBetweenTicksPauseAndGoOn)
{
   game.mode = MODE_FLYING;
   input_key_event(KEY_PAUSE);
   input_key_event(KEY_PAUSE | RELEASE);       /* the second press */
   tick_count = 1;
   EXPECT_FALSE(loop_turn());
   EXPECT_TRUE(game.paused);
   tick_count = 1;
   EXPECT_FALSE(loop_turn());
   EXPECT_FALSE(game.paused);
}

/* A kept press is read down through the tick that takes it, and only
 * then: not before the tick, not in the next.  Releases, and keys read as
 * held, are not kept. */
TEST_F(Taps, AKeptPressReadsDownForOneTick)
{
   tap(KEY_P);
   input_key_event(KEY_W | RELEASE);
   input_key_event(KEY_LEFT);
   EXPECT_FALSE(input_key(KEY_P));
   tick_count = 2;
   ASSERT_TRUE(session_tick_pending());
   tick_count--;
   EXPECT_TRUE(input_key(KEY_P));
   EXPECT_TRUE(input_key(KEY_P));
   EXPECT_FALSE(input_key(KEY_W));
   EXPECT_FALSE(input_key(KEY_LEFT));
   ASSERT_TRUE(session_tick_pending());
   tick_count--;
   EXPECT_FALSE(input_key(KEY_P));
}

/* F pressed and held over several ticks, its press event among them:
 * full screen once.  The test goes back to the window itself, so a second
 * action would show. */
TEST_F(Taps, AKeyHeldAcrossTicksActsOnce)
{
   settle();
   key[KEY_F] = -1;
   input_key_event(KEY_F);
   tick_count = 1;
   loop_turn();
   settle();
   EXPECT_FALSE(windowed());
   display_switch(false);
   settle();
   for (int i = 0; i < 3; i++) {
      key[KEY_F] = -1;
      tick_count = 1;
      loop_turn();
   }
   key[KEY_F] = 0;
   input_key_event(KEY_F | RELEASE);
   tick_count = 1;
   loop_turn();
   settle();
   EXPECT_TRUE(windowed());
}
