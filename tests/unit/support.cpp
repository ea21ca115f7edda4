/* Brings the library up once for all unit tests: the X system driver and a
 * real 640x480 8-bit window (the test command runs under Xvfb), the five
 * colours, the back buffer and the three sounds of data/.  No timer is
 * installed: tick_count belongs to the tests. */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include <allegro.h>
#include <xalleg.h>
#include <allegro/platform/aintunix.h>

#include "game/game.h"
#include "game/input.h"
#include "game/main_loop.h"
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

const char *source_path(const char *relative)
{
   static std::string path;
   path = std::string(VORAGO_SOURCE_DIR) + "/" + relative;
   return path.c_str();
}

void release_keys(void)
{
   for (int k = 0; k < KEY_MAX; k++)
      key[k] = 0;
   key_shifts = 0;
   input_drop_taps();
}

/* The library's input thread takes X events under its lock: with the lock
 * held, the server answered every request so far and no event is queued,
 * so a mode change's focus changes and key releases have all been
 * handled.  All the unit tests share one process, so a switch's late
 * focus loss must not reach the next test as a request. */
void settle_display(void)
{
   if (!_xwin.display)
      return;
   for (int i = 0; i < 2000; i++) {
      XLOCK();
      XSync(_xwin.display, False);
      int queued = XPending(_xwin.display);
      XUNLOCK();
      if (queued == 0)
         return;
      usleep(1000);
   }
   ADD_FAILURE() << "the X events of a display change were still queued after 2 s";
}

void fresh_game(void)
{
   settle_display();
   release_keys();
   tick_count = 0;
   game_reset();
   start_descent();
   clear_to_color(game.buffer, game.col_black);
}

int main(int argc, char **argv)
{
   ::testing::InitGoogleTest(&argc, argv);
   ::testing::AddGlobalTestEnvironment(new AllegroEnvironment);
   return RUN_ALL_TESTS();
}
