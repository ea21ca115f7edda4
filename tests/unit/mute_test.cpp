/* The mute key, driven through loop_turn() with key[] set by the test and
 * the voices read back from the library: M silences every voice where it
 * stands and a second press puts each back at the level it was last given,
 * on every screen and in the pause, without touching play or frames. */
#include <gtest/gtest.h>

#include "game/game.h"
#include "game/input.h"
#include "game/main_loop.h"
#include "game/mute.h"
#include "game/pause.h"
#include "platform/process/requests.h"
#include "platform/sound/sound.h"
#include "sim/explosion.h"
#include "support.h"
#include "voices.h"

namespace {

void press_m(void)
{
   key[KEY_M] = -1;
   loop_turn();
   key[KEY_M] = 0;
   loop_turn();
}

/* P down for one tick's turn, then up: seen up by a paused tick, and
 * after a resume by no tick, which would set the jet's level. */
void press_p(void)
{
   key[KEY_P] = -1;
   tick_count = 1;
   loop_turn();
   key[KEY_P] = 0;
   tick_count = game.paused ? 1 : 0;
   loop_turn();
}

class Mute : public SoundTest {
protected:
   void SetUp() override
   {
      SoundTest::SetUp();
      sound_hold_loops(false);      /* a pause test may have left them held */
      fresh_game();
      pause_key_pressed();
      requests_clear();
      mute_key_turn();
   }
   void TearDown() override
   {
      release_keys();
      mute_key_turn();
      sound_mute(false);
      pause_key_pressed();
      game.paused = false;
      sound_hold_loops(false);
      SoundTest::TearDown();
   }
};

/* The play and the picture a turn leaves. */
struct LEFT_BEHIND {
   float x, y, vx, vy, scroll;
   int mode, score, ticks;
   bool paused;
   std::vector<int> screen;
   bool operator==(const LEFT_BEHIND &o) const
   {
      return x == o.x && y == o.y && vx == o.vx && vy == o.vy && scroll == o.scroll &&
             mode == o.mode && score == o.score && ticks == o.ticks && paused == o.paused &&
             screen == o.screen;
   }
};

LEFT_BEHIND left_behind(void)
{
   LEFT_BEHIND l = {game.ship.x, game.ship.y, game.ship.vx, game.ship.vy, game.shaft.scroll,
                    game.mode, game.score, game.descent_ticks, game.paused, {}};
   for (int y = 0; y < 480; y += 3)
      for (int x = 0; x < 640; x += 3)
         l.screen.push_back(getpixel(screen, x, y));
   return l;
}

}  // namespace

TEST_F(Mute, MSilencesEveryVoiceAndASecondPressRestoresEachLevel)
{
   game.mode = MODE_FLYING;
   sound_adjust(game.snd_hum, 90, 128, 1130, 1);
   sound_adjust(game.snd_jet, 64, 128, 2000, 1);
   sound_play(game.snd_explode, 255, 128, 1000, 0);

   press_m();
   EXPECT_TRUE(sound_muted());
   EXPECT_EQ(voice_state(game.snd_hum), (VOICE_STATE{0, 128, 1130, true}));
   EXPECT_EQ(voice_state(game.snd_jet), (VOICE_STATE{0, 128, 2000, true}));
   EXPECT_EQ(voice_state(game.snd_explode), (VOICE_STATE{0, 128, 1000, false}));

   /* Held, M flips once. */
   key[KEY_M] = -1;
   for (int turn = 0; turn < 3; turn++) {
      loop_turn();
      EXPECT_FALSE(sound_muted());
   }
   key[KEY_M] = 0;
   loop_turn();
   EXPECT_EQ(voice_state(game.snd_hum), (VOICE_STATE{90, 128, 1130, true}));
   EXPECT_EQ(voice_state(game.snd_jet), (VOICE_STATE{64, 128, 2000, true}));
   EXPECT_EQ(voice_state(game.snd_explode), (VOICE_STATE{255, 128, 1000, false}));
}

/* A tap of M that begins and ends between two turns, as the library's
 * keyboard callback reports it with key[] never showing M down, flips the
 * mute at the next turn; a press reported while key[] already shows M
 * down flips it once, not twice. */
TEST_F(Mute, ATapBetweenTurnsFlipsOnceAndAPressSeenTwiceFlipsOnce)
{
   const int RELEASE = 0x80;
   input_key_event(KEY_M);
   input_key_event(KEY_M | RELEASE);
   loop_turn();
   EXPECT_TRUE(sound_muted());
   loop_turn();
   EXPECT_TRUE(sound_muted());

   input_key_event(KEY_M);
   key[KEY_M] = -1;
   loop_turn();
   EXPECT_FALSE(sound_muted());
   loop_turn();
   EXPECT_FALSE(sound_muted());
   key[KEY_M] = 0;
   input_key_event(KEY_M | RELEASE);
   loop_turn();
   EXPECT_FALSE(sound_muted());
}

/* What the game plays or changes while muted is silent, and heard at its
 * newest level once unmuted. */
TEST_F(Mute, CuesWhileMutedStaySilentAndComeBackAtTheirNewestLevel)
{
   press_m();
   sound_adjust(game.snd_jet, 64, 128, 2000, 1);
   sound_adjust(game.snd_hum, 40, 128, 1010, 1);
   sound_play(game.snd_explode, 255, 128, 1000, 0);
   EXPECT_EQ(voice_state(game.snd_jet), (VOICE_STATE{0, 128, 2000, true}));
   EXPECT_EQ(voice_state(game.snd_hum), (VOICE_STATE{0, 128, 1010, true}));
   EXPECT_EQ(voice_state(game.snd_explode), (VOICE_STATE{0, 128, 1000, false}));
   sound_adjust(game.snd_jet, 0, 128, 2000, 1);
   press_m();
   EXPECT_EQ(voice_state(game.snd_jet), (VOICE_STATE{0, 128, 2000, true}));
   EXPECT_EQ(voice_state(game.snd_hum), (VOICE_STATE{40, 128, 1010, true}));
   EXPECT_EQ(voice_state(game.snd_explode), (VOICE_STATE{255, 128, 1000, false}));
}

/* The pause and the mute each hold the loops: the loops come back only
 * when neither does, in whichever order they end. */
TEST_F(Mute, PauseAndMuteEachKeepTheLoopsSilentUntilBothEnd)
{
   for (bool unmute_first : {true, false}) {
      SCOPED_TRACE(unmute_first ? "unmuted, then resumed" : "resumed, then unmuted");
      fresh_game();
      game.mode = MODE_FLYING;
      tick_count = 2;
      loop_turn();
      press_m();
      press_p();
      ASSERT_TRUE(game.paused);
      /* The levels the flight last gave, as if just before the pause. */
      sound_adjust(game.snd_hum, 90, 128, 1130, 1);
      sound_adjust(game.snd_jet, 64, 128, 2000, 1);
      EXPECT_EQ(voice_state(game.snd_hum).volume, 0);

      for (int step = 0; step < 2; step++) {
         if ((step == 0) == unmute_first) {
            press_m();
         }
         else {
            press_p();
            ASSERT_FALSE(game.paused);
         }
         if (step == 0) {
            EXPECT_EQ(voice_state(game.snd_hum).volume, 0);
            EXPECT_EQ(voice_state(game.snd_jet).volume, 0);
         }
      }
      EXPECT_EQ(voice_state(game.snd_hum), (VOICE_STATE{90, 128, 1130, true}));
      EXPECT_EQ(voice_state(game.snd_jet), (VOICE_STATE{64, 128, 2000, true}));
   }
}

/* On each screen, a turn with M pressed leaves the play and the picture
 * of the same turn without it, and mutes. */
TEST_F(Mute, MChangesNeitherPlayNorFramesOnAnyScreen)
{
   enum SCREEN { TITLE, FLYING, WRECKED, PAUSED };
   for (SCREEN where : {TITLE, FLYING, WRECKED, PAUSED}) {
      SCOPED_TRACE(where);
      LEFT_BEHIND seen[2];
      for (int with_m = 0; with_m < 2; with_m++) {
         fresh_game();
         srand(5);
         clear_to_color(screen, 0);
         if (where != TITLE)
            game.mode = MODE_FLYING;
         tick_count = 7;
         loop_turn();
         if (where == WRECKED) {
            explode_ship();
            game.mode = MODE_WRECKED;
         }
         if (where == PAUSED)
            pause_begin();
         key[KEY_M] = with_m ? -1 : 0;
         key[KEY_LEFT] = -1;
         tick_count = 4;
         loop_turn();
         seen[with_m] = left_behind();
         EXPECT_EQ(sound_muted(), with_m == 1);
         release_keys();
         mute_key_turn();
         sound_mute(false);
         game.paused = false;
         sound_hold_loops(false);
      }
      EXPECT_TRUE(seen[0] == seen[1]);
   }
}
