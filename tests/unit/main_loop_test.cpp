/* The inner cycle: catch-up, ENTER, ESC and the restart, driven through
 * loop_turn() with tick_count and key[] set by the test.  A frame is seen
 * by what reaches the screen: the test marks a screen pixel that any shown
 * frame overwrites. */
#include <gtest/gtest.h>

#include "game/game.h"
#include "game/input.h"
#include "game/main_loop.h"
#include "platform/display/display.h"
#include "platform/process/requests.h"
#include "support.h"

namespace {

/* (320, 300) lies in the open middle of the title funnel: a shown frame
 * leaves it black. */
const int MARK_X = 320, MARK_Y = 300, MARK = 200;

void mark_screen(void) { putpixel(screen, MARK_X, MARK_Y, MARK); }
bool frame_shown(void) { return getpixel(screen, MARK_X, MARK_Y) != MARK; }

class MainLoop : public ::testing::Test {
protected:
   void SetUp() override
   {
      fresh_game();
      mark_screen();
   }
   void TearDown() override { release_keys(); }
};

}  // namespace

TEST_F(MainLoop, IdleTurnRunsNothingAndDrawsNothing)
{
   EXPECT_FALSE(loop_turn());
   EXPECT_EQ(game.descent_ticks, 0);
   EXPECT_FALSE(frame_shown());
}

TEST_F(MainLoop, CatchUpRunsEveryPendingTickThenOneFrame)
{
   tick_count = 37;
   EXPECT_FALSE(loop_turn());
   EXPECT_EQ(tick_count, 0);
   EXPECT_EQ(game.descent_ticks, 37);
   EXPECT_FALSE(game.frame_dirty);
   EXPECT_TRUE(frame_shown());

   /* The buffer was cleared after the copy. */
   EXPECT_EQ(getpixel(game.buffer, 10, 48), game.col_black);
}

TEST_F(MainLoop, FlyingBurstCountsEveryTickInTheScore)
{
   game.mode = MODE_FLYING;
   tick_count = 50;
   EXPECT_FALSE(loop_turn());
   EXPECT_EQ(game.score, 50);
   EXPECT_EQ(game.descent_ticks, 50);
   EXPECT_TRUE(frame_shown());
}

/* ENTER ends the batch without dirtying the frame; while it stays down
 * ticks run but nothing is drawn; the first tick without it ends the
 * descent at a frame that shows nothing. */
TEST_F(MainLoop, EnterRestartsAtTheNextFrameAndShowsNothing)
{
   key[KEY_ENTER] = -1;
   tick_count = 3;
   EXPECT_FALSE(loop_turn());
   EXPECT_EQ(game.mode, MODE_FLYING);
   EXPECT_TRUE(game.restart_pending);
   EXPECT_EQ(game.descent_ticks, 1);
   EXPECT_EQ(tick_count, 2);          /* left for later */
   EXPECT_FALSE(frame_shown());

   EXPECT_FALSE(loop_turn());         /* ENTER still down */
   EXPECT_EQ(game.descent_ticks, 2);
   EXPECT_EQ(game.score, 0);          /* no flight while a restart waits */
   EXPECT_FALSE(frame_shown());

   key[KEY_ENTER] = 0;
   EXPECT_TRUE(loop_turn());          /* the descent ends */
   EXPECT_EQ(game.descent_ticks, 3);
   EXPECT_EQ(tick_count, 0);
   EXPECT_EQ(game.score, 0);
   EXPECT_FALSE(frame_shown());

   /* The abandoned frame's walls stay in the buffer under the next one. */
   EXPECT_EQ(getpixel(game.buffer, 10, 48), game.col_white);
   EXPECT_FALSE(end_descent());
   start_descent();
   EXPECT_EQ(game.mode, MODE_FLYING);
   EXPECT_FALSE(game.restart_pending);
}

/* A tick earlier in the batch had marked the frame dirty: the restart
 * ends the descent at once, in the same turn. */
TEST_F(MainLoop, EnterAfterADirtyTickEndsTheDescentInTheSameTurn)
{
   tick_count = 3;
   ASSERT_TRUE(run_tick());
   ASSERT_TRUE(game.frame_dirty);
   key[KEY_ENTER] = -1;
   EXPECT_TRUE(loop_turn());
   EXPECT_EQ(game.descent_ticks, 2);
   EXPECT_EQ(tick_count, 1);
   EXPECT_FALSE(frame_shown());
}

TEST_F(MainLoop, KeypadEnterStartsNothing)
{
   key[KEY_ENTER_PAD] = -1;
   tick_count = 4;
   EXPECT_FALSE(loop_turn());
   EXPECT_EQ(game.mode, MODE_TITLE);
   EXPECT_FALSE(game.restart_pending);
   EXPECT_TRUE(frame_shown());
}

TEST_F(MainLoop, EnterIsIgnoredInFlight)
{
   game.mode = MODE_FLYING;
   key[KEY_ENTER] = -1;
   tick_count = 2;
   EXPECT_FALSE(loop_turn());
   EXPECT_FALSE(game.restart_pending);
   EXPECT_EQ(game.score, 2);
   EXPECT_TRUE(frame_shown());
}

/* ESC in any mode: the tick it is seen in ends the batch, at most one
 * frame follows, and the score is folded into the best on the way out. */
TEST_F(MainLoop, EscEndsTheProgramWithTheScoreFoldedIn)
{
   struct { int mode; int dirty_ticks_first; bool frame; } cases[] = {
      { MODE_TITLE, 0, false },
      { MODE_TITLE, 1, true },
      { MODE_FLYING, 0, false },
      { MODE_FLYING, 2, true },
      { MODE_WRECKED, 0, false },
      { MODE_WRECKED, 1, true },
   };
   for (const auto &c : cases) {
      SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.dirty_ticks_first
                                      << " ticks before ESC");
      fresh_game();
      mark_screen();
      game.mode = c.mode;
      game.high_score = 1;
      game.score = 5;
      tick_count = c.dirty_ticks_first + 3;
      for (int i = 0; i < c.dirty_ticks_first; i++)
         ASSERT_TRUE(run_tick());
      key[KEY_ESC] = -1;
      EXPECT_TRUE(loop_turn());
      EXPECT_TRUE(game.quit_requested);
      EXPECT_EQ(tick_count, 2);
      EXPECT_EQ(frame_shown(), c.frame);
      int score = game.score;
      EXPECT_TRUE(end_descent());
      EXPECT_EQ(game.high_score, score);
      release_keys();
   }
}

/* The flying tick runs to its end before ESC is read: a crash in that
 * tick still explodes. */
TEST_F(MainLoop, EscInFlightStillLetsACrashExplode)
{
   game.mode = MODE_FLYING;
   game.ship.x = 1.0f;            /* far left of the funnel's left wall */
   key[KEY_ESC] = -1;
   tick_count = 1;
   EXPECT_TRUE(loop_turn());
   EXPECT_EQ(game.mode, MODE_WRECKED);
   EXPECT_EQ(game.score, 1);
   EXPECT_EQ(game.particles[0].colour, game.col_green);
   EXPECT_TRUE(end_descent());
   EXPECT_EQ(game.high_score, 1);
}

/* ENTER held on while its restart waits for its release swallows no
 * ESC: ESC seen in such a tick, held or tapped, on the title or the
 * wreck screen, ends the program at the next turn with no frame shown.
 * In the tick of the ENTER that asks for the restart, ESC stays unread. */
TEST_F(MainLoop, EscQuitsWhileEnterIsHeld)
{
   struct { int mode; bool tapped; } cases[] = {
      { MODE_TITLE, false }, { MODE_TITLE, true }, { MODE_WRECKED, false }, { MODE_WRECKED, true },
   };
   for (const auto &c : cases) {
      SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.tapped ? ", ESC tapped" : ", ESC held"));
      fresh_game();
      requests_clear();
      mark_screen();
      game.mode = c.mode;
      key[KEY_ENTER] = -1;
      key[KEY_ESC] = -1;
      tick_count = 1;
      EXPECT_FALSE(loop_turn());
      EXPECT_TRUE(game.restart_pending);
      EXPECT_FALSE(game.quit_requested);

      if (c.tapped) {
         key[KEY_ESC] = 0;
         input_key_event(KEY_ESC);
         input_key_event(KEY_ESC | 0x80);
      }
      tick_count = 1;
      EXPECT_FALSE(loop_turn());
      EXPECT_TRUE(loop_turn());
      EXPECT_TRUE(game.quit_requested);
      EXPECT_TRUE(game.restart_pending);
      EXPECT_FALSE(frame_shown());
      EXPECT_TRUE(end_descent());
      release_keys();
      requests_clear();
   }
}

TEST_F(MainLoop, WreckedTicksMoveTheParticles)
{
   game.mode = MODE_WRECKED;
   game.particles[0] = PARTICLE{100.0f, 100.0f, 1.0f, 0.0f, game.col_green};
   tick_count = 2;
   EXPECT_FALSE(loop_turn());
   /* 100 + 1, then + 1 x 0.9995 (damped after the first move) */
   EXPECT_EQ(game.particles[0].x, (float)(101.0 + (double)(float)0.9995));
}

/* The best is only beaten, never tied or lowered. */
TEST_F(MainLoop, DescentEndKeepsTheBest)
{
   struct { int score, best, after; } cases[] = {
      { 10, 5, 10 }, { 5, 5, 5 }, { 3, 5, 5 },
   };
   for (const auto &c : cases) {
      game.score = c.score;
      game.high_score = c.best;
      game.quit_requested = false;
      EXPECT_FALSE(end_descent());
      EXPECT_EQ(game.high_score, c.after);
   }
}

/* F and W reopen the display outside flight.  A mode switch moves the
 * keyboard focus, and the library releases every key when it does, on its
 * own thread: each step waits for that to settle before setting keys. */
TEST_F(MainLoop, FullScreenAndWindowKeysReopenTheDisplay)
{
   struct { int mode; int k; bool windowed_after; } steps[] = {
      { MODE_TITLE, KEY_F, false },
      { MODE_WRECKED, KEY_W, true },
      { MODE_FLYING, KEY_F, true },     /* ignored in flight */
   };
   for (const auto &s : steps) {
      settle_display();
      release_keys();
      game.mode = s.mode;
      key[s.k] = -1;
      tick_count = 1;
      EXPECT_FALSE(loop_turn());
      EXPECT_EQ(is_windowed_mode() != 0, s.windowed_after);
      EXPECT_EQ(SCREEN_W, 640);
      EXPECT_EQ(SCREEN_H, 480);
   }
   EXPECT_TRUE(display_is_open());
   settle_display();                  /* let the last switch's focus settle */
}

/* F and W act on the press: down in this tick, up at the previous one,
 * whatever that tick's mode was.  The test switches the display itself
 * between ticks, so a key that acted again would show. */
namespace {

void settle(void)
{
   settle_display();                  /* the switch's focus change */
}

void tick_with(int k1, int k2 = 0)
{
   release_keys();
   if (k1)
      key[k1] = -1;
   if (k2)
      key[k2] = -1;
   tick_count = 1;
   loop_turn();
   settle();
}

bool windowed(void)
{
   return is_windowed_mode() != 0;
}

}  // namespace

TEST_F(MainLoop, FullScreenKeyActsOncePerPressNotWhileHeld)
{
   settle();
   tick_with(KEY_F);
   EXPECT_FALSE(windowed());
   display_switch(false);
   settle();
   tick_with(KEY_F);                  /* still held: nothing */
   EXPECT_TRUE(windowed());
   tick_with(0);
   tick_with(KEY_F);                  /* pressed again */
   EXPECT_FALSE(windowed());
   tick_with(KEY_W);
   EXPECT_TRUE(windowed());
}

/* Both pressed in one tick: F, then W. */
TEST_F(MainLoop, FullScreenAndWindowPressedTogetherActFullScreenFirst)
{
   settle();
   display_switch(true);
   settle();
   tick_with(KEY_F, KEY_W);
   EXPECT_TRUE(windowed());
}

/* A key held through the flying ticks, the crash and a new descent does
 * not act on the wreck screen it was not pressed on. */
TEST_F(MainLoop, KeyHeldSinceFlightDoesNotActOnTheWreckScreen)
{
   settle();
   game.mode = MODE_WRECKED;
   tick_with(KEY_F, KEY_ENTER);        /* restart; F taken as held */
   release_keys();
   key[KEY_F] = -1;
   tick_count = 1;
   ASSERT_TRUE(loop_turn());          /* the descent ends */
   EXPECT_FALSE(end_descent());
   start_descent();
   game.ship.x = 1.0f;                /* the next flying tick crashes */
   tick_with(KEY_F);
   ASSERT_EQ(game.mode, MODE_WRECKED);
   tick_with(KEY_F);                  /* wreck screen, F still held */
   EXPECT_TRUE(windowed());
   tick_with(0);
   tick_with(KEY_F);
   EXPECT_FALSE(windowed());
   tick_with(KEY_W);
   EXPECT_TRUE(windowed());
}
