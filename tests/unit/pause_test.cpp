/* The pause, driven through loop_turn() with tick_count and key[] set by
 * the test: P in flight halts it and shows the frozen frame once with its
 * caption; while paused, ticks are dropped and run nothing, only ESC and a
 * new press of P act; resuming, the next frame follows exactly one tick.
 * Requests from outside (focus loss, a continue, quit signals, the close
 * button) are raised directly and taken by the loop. */
#include <cstring>
#include <set>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/main_loop.h"
#include "game/pause.h"
#include "platform/process/requests.h"
#include "platform/sound/sound.h"
#include "render/frame.h"
#include "support.h"
#include "voices.h"

namespace {

const char PAUSED[] = "PAUSED - press P to go on";

/* A screen pixel in the open middle of the shaft that every shown frame
 * overwrites. */
const int MARK_X = 320, MARK_Y = 300, MARK = 200;
void mark_screen(void) { putpixel(screen, MARK_X, MARK_Y, MARK); }
bool frame_shown(void) { return getpixel(screen, MARK_X, MARK_Y) != MARK; }

/* The colours inside the caption's box on the screen: colour 0 and white
 * when it is shown. */
std::set<int> caption_colours(void)
{
   int w = 8 * (int)strlen(PAUSED);
   std::set<int> seen;
   for (int y = PAUSE_CAPTION_Y; y < PAUSE_CAPTION_Y + 8; y++)
      for (int x = 320 - w / 2; x < 320 + w / 2; x++)
         seen.insert(getpixel(screen, x, y));
   return seen;
}

void reset_outside(void)
{
   release_keys();
   pause_key_pressed();      /* P is up from here on */
   requests_clear();
}

/* In flight, some ticks in; the screen marked. */
void flying(void)
{
   fresh_game();
   reset_outside();
   game.mode = MODE_FLYING;
   tick_count = 3;
   loop_turn();
   mark_screen();
}

/* One turn with `ticks` pending. */
bool turn(int ticks)
{
   tick_count = ticks;
   return loop_turn();
}

class Pause : public ::testing::Test {
protected:
   void SetUp() override { flying(); }
   void TearDown() override { reset_outside(); }
};

}  // namespace

TEST_F(Pause, PHaltsTheFlightAndShowsTheFrozenFrameOnce)
{
   key[KEY_P] = -1;
   EXPECT_FALSE(turn(5));
   EXPECT_TRUE(game.paused);
   EXPECT_EQ(game.descent_ticks, 4);      /* the tick that saw P ran */
   EXPECT_EQ(game.score, 4);
   EXPECT_TRUE(frame_shown());
   EXPECT_EQ(caption_colours(), (std::set<int>{0, game.col_white}));

   /* P held, then released: ticks are dropped, nothing runs or is drawn. */
   SHIP ship = game.ship;
   for (int held : {1, 1, 0, 0}) {
      key[KEY_P] = held ? -1 : 0;
      mark_screen();
      EXPECT_FALSE(turn(7));
      EXPECT_TRUE(game.paused);
      EXPECT_EQ(tick_count, 0);
      EXPECT_EQ(game.descent_ticks, 4);
      EXPECT_EQ(game.score, 4);
      EXPECT_EQ(game.ship.y, ship.y);
      EXPECT_FALSE(frame_shown());
   }
}

/* A new press resumes; the ticks pending then are dropped, and the next
 * frame follows exactly one tick, without the caption.  The library's X
 * driver flips key[KEY_PAUSE] at each press of Pause and never releases
 * it, so there the second press is the key going up. */
TEST_F(Pause, ANewPressResumesWithoutABurst)
{
   struct { int k; int pause, between, resume; } cases[] = {
      { KEY_P, -1, 0, -1 },
      { KEY_PAUSE, -1, -1, 0 },
   };
   for (const auto &c : cases) {
      SCOPED_TRACE(c.k);
      flying();
      key[c.k] = c.pause;
      turn(1);
      ASSERT_TRUE(game.paused);
      key[c.k] = c.between;
      turn(1);
      ASSERT_TRUE(game.paused);
      key[c.k] = c.resume;
      mark_screen();
      EXPECT_FALSE(turn(9));
      EXPECT_FALSE(game.paused);
      EXPECT_EQ(tick_count, 0);
      EXPECT_FALSE(frame_shown());
      EXPECT_FALSE(turn(1));
      EXPECT_EQ(game.descent_ticks, 5);
      EXPECT_EQ(game.score, 5);
      EXPECT_TRUE(frame_shown());
      EXPECT_EQ(caption_colours().count(game.col_white), 0u);
   }
}

/* Losing the focus lets go of every key, Pause too: that is no press, and
 * the flight stays paused. */
TEST_F(Pause, KeysLetGoWithTheFocusDoNotResume)
{
   key[KEY_PAUSE] = -1;
   turn(1);
   ASSERT_TRUE(game.paused);
   key[KEY_PAUSE] = 0;
   request_raise(REQUEST_FOCUS_LOST);
   EXPECT_FALSE(turn(1));
   EXPECT_TRUE(game.paused);
}

/* While paused ESC ends the program; ENTER, F and W do nothing. */
TEST_F(Pause, OnlyEscAndPActWhilePaused)
{
   key[KEY_P] = -1;
   turn(1);
   key[KEY_P] = 0;
   for (int k : {KEY_ENTER, KEY_F, KEY_W})
      key[k] = -1;
   int w = SCREEN_W;
   EXPECT_FALSE(turn(3));
   EXPECT_TRUE(game.paused);
   EXPECT_FALSE(game.restart_pending);
   EXPECT_EQ(SCREEN_W, w);
   EXPECT_TRUE(is_windowed_mode());
   key[KEY_ESC] = -1;
   EXPECT_TRUE(turn(1));
   EXPECT_TRUE(game.quit_requested);
   EXPECT_TRUE(end_descent());
   EXPECT_EQ(game.high_score, 4);
}

/* On the title and wreck screens, and while a restart waits, P and the
 * focus do nothing. */
TEST_F(Pause, NothingPausesOutsideFlight)
{
   struct { int mode; bool restart; } cases[] = {
      { MODE_TITLE, false }, { MODE_WRECKED, false }, { MODE_FLYING, true },
   };
   for (const auto &c : cases) {
      SCOPED_TRACE(c.mode);
      fresh_game();
      reset_outside();
      game.mode = c.mode;
      game.restart_pending = c.restart;
      request_raise(REQUEST_FOCUS_LOST);
      key[KEY_P] = -1;
      turn(2);
      EXPECT_FALSE(game.paused);
      EXPECT_EQ(game.descent_ticks, 2);
      reset_outside();
   }
}

/* Focus loss and a continue after a stop pause a flight; a continue drops
 * the ticks that were pending.  The pause shows its frame at once. */
TEST_F(Pause, FocusLossAndAContinuePauseAFlight)
{
   for (int r : {REQUEST_FOCUS_LOST, REQUEST_CONTINUED}) {
      SCOPED_TRACE(r);
      flying();
      tick_count = 40;
      request_raise(r);
      EXPECT_FALSE(loop_turn());
      EXPECT_TRUE(game.paused);
      EXPECT_EQ(tick_count, 0);
      EXPECT_EQ(game.descent_ticks, 3);
      EXPECT_TRUE(frame_shown());
      EXPECT_EQ(caption_colours(), (std::set<int>{0, game.col_white}));

      /* Regaining the focus does not resume: only P does. */
      mark_screen();
      EXPECT_FALSE(turn(4));
      EXPECT_TRUE(game.paused);
      EXPECT_FALSE(frame_shown());
   }
}

TEST_F(Pause, AContinueOnTheTitleDropsTheTimeStopped)
{
   fresh_game();
   reset_outside();
   tick_count = 6000;
   request_raise(REQUEST_CONTINUED);
   EXPECT_FALSE(loop_turn());
   EXPECT_EQ(game.descent_ticks, 0);
   EXPECT_FALSE(game.paused);
   EXPECT_FALSE(turn(1));
   EXPECT_EQ(game.descent_ticks, 1);
}

/* A quit signal and the close button end the program as ESC does, in any
 * mode and paused too, with no further tick or frame; the signal's exit
 * status is 128 + N. */
TEST_F(Pause, QuitSignalsAndTheCloseButtonEndTheProgram)
{
   struct { int mode; bool paused; int signal; int status; } cases[] = {
      { MODE_TITLE, false, 15, 143 }, { MODE_FLYING, false, 2, 130 },
      { MODE_FLYING, true, 1, 129 }, { MODE_WRECKED, false, 3, 131 },
      { MODE_FLYING, true, 0, 0 }, { MODE_TITLE, false, 0, 0 },
   };
   for (const auto &c : cases) {
      SCOPED_TRACE(testing::Message() << "mode " << c.mode << " signal " << c.signal);
      flying();
      game.mode = c.mode;
      game.paused = c.paused;
      game.score = 7;
      if (c.signal) {
         request_quit(c.signal);
         request_quit(9);           /* a second signal changes nothing */
      }
      else
         request_raise(REQUEST_CLOSE);
      EXPECT_TRUE(turn(2));
      EXPECT_EQ(tick_count, 2);
      EXPECT_FALSE(frame_shown());
      EXPECT_TRUE(end_descent());
      EXPECT_EQ(game.high_score, 7);
      EXPECT_EQ(requests_exit_status(), c.status);
   }
}

/* The hum and the jet fall silent while paused and come back as they
 * were when the flight goes on. */
TEST_F(SoundTest, PauseSilencesTheLoopsAndResumingRestoresThem)
{
   release_keys();
   pause_key_pressed();
   requests_clear();
   game.mode = MODE_FLYING;
   sound_adjust(game.snd_hum, 90, 128, 1130, 1);
   sound_adjust(game.snd_jet, 64, 128, 2000, 1);
   request_raise(REQUEST_FOCUS_LOST);
   loop_turn();
   ASSERT_TRUE(game.paused);
   EXPECT_EQ(voice_state(game.snd_hum), (VOICE_STATE{0, 128, 1130, true}));
   EXPECT_EQ(voice_state(game.snd_jet), (VOICE_STATE{0, 128, 2000, true}));

   key[KEY_P] = -1;
   tick_count = 1;
   loop_turn();
   ASSERT_FALSE(game.paused);
   EXPECT_EQ(voice_state(game.snd_hum), (VOICE_STATE{90, 128, 1130, true}));
   EXPECT_EQ(voice_state(game.snd_jet), (VOICE_STATE{64, 128, 2000, true}));
   key[KEY_P] = 0;
   pause_key_pressed();
}
