/* Start-up's sounds: the hum and jet loops run silently from the start,
 * and a game whose sound files were all refused plays a whole descent,
 * crash included, without a sample call. */
#include <unistd.h>

#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <gtest/gtest.h>

#include "game/game.h"
#include "game/main_loop.h"
#include "platform/sound/sound.h"
#include "sim/explosion.h"
#include "support.h"
#include "voices.h"

/* Voices read back in Hz: the hum at 1000 plays at its recorded 22050 Hz,
 * the jet at 2000 an octave up. */
TEST_F(SoundTest, StartUpLoopsHumAndJetSilently)
{
   free_sounds();
   char old[4096];
   ASSERT_NE(getcwd(old, sizeof old), nullptr);
   ASSERT_EQ(chdir(source_path("data")), 0);
   start_sounds();
   ASSERT_EQ(chdir(old), 0);

   ASSERT_NE(game.snd_hum, nullptr);
   ASSERT_NE(game.snd_jet, nullptr);
   ASSERT_NE(game.snd_explode, nullptr);
   ASSERT_EQ(game.snd_hum->freq, 22050);
   ASSERT_EQ(game.snd_jet->freq, 22050);
   EXPECT_EQ(voice_state(game.snd_hum), (VOICE_STATE{0, 128, 22050, true}));
   EXPECT_EQ(voice_state(game.snd_jet), (VOICE_STATE{0, 128, 44100, true}));
   EXPECT_TRUE(voices_of(game.snd_explode).empty());
}

TEST_F(SoundTest, RefusedSoundsAreSkippedNeverPassedOn)
{
   free_sounds();                       /* all three refused: NULL */
   game.mode = MODE_FLYING;
   key[KEY_LEFT] = -1;                  /* thrust into the left wall */
   for (int turn = 0; turn < 400 && game.mode == MODE_FLYING; turn++) {
      tick_count = 1;
      ASSERT_FALSE(loop_turn());
   }
   ASSERT_EQ(game.mode, MODE_WRECKED);
   tick_count = 5;
   EXPECT_FALSE(loop_turn());
   explode_ship();
   for (int v = 0; v < VIRTUAL_VOICES; v++)
      EXPECT_EQ(voice_check(v), nullptr);
}
