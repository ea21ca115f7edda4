/* Brings the library up once for the unit tests that need its window: the
 * X system driver and a real 640x480 8-bit window (the test command runs
 * under Xvfb), the five colours, the back buffer and the three sounds of
 * data/.  No timer is installed: tick_count belongs to the tests. */
#include <cerrno>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include <allegro.h>

#include "game/game.h"
#include "game/startup.h"
#include "platform/display/display.h"
#include "platform/sound/sound.h"
#include "support.h"

namespace {

class AllegroEnvironment : public ::testing::Environment {
public:
   void SetUp() override
   {
      ASSERT_EQ(install_allegro(SYSTEM_AUTODETECT, &errno, atexit), 0)
         << "the unit tests need an X display (run them under tests/on_xvfb.sh)";
      /* The keyboard driver is installed as in the game (focus changes
       * during a mode switch go through it), but no key event reaches the
       * window, so key[] stays as the tests set it. */
      install_keyboard();
      ASSERT_TRUE(display_open()) << allegro_error;
      take_colours();
      std::string dir = source_path("data");
      char old[4096];
      ASSERT_NE(getcwd(old, sizeof old), nullptr);
      ASSERT_EQ(chdir(dir.c_str()), 0);
      game.snd_hum = sound_load("hum.wav");
      game.snd_jet = sound_load("jet.wav");
      game.snd_explode = sound_load("explode.wav");
      ASSERT_EQ(chdir(old), 0);
      game.buffer = create_bitmap(640, 480);
      ASSERT_NE(game.buffer, nullptr);
   }
   void TearDown() override
   {
      destroy_bitmap(game.buffer);
      game.buffer = nullptr;
      free_sounds();
   }
};

}  // namespace

int main(int argc, char **argv)
{
   ::testing::InitGoogleTest(&argc, argv);
   ::testing::AddGlobalTestEnvironment(new AllegroEnvironment);
   return RUN_ALL_TESTS();
}
