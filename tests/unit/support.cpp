/* What the unit tests share: a fresh game, keys let go, the display
 * settled, paths in the source tree.  Both test programs use it: the one
 * with the library's window (window_main.cpp) and the one without a
 * display (tests/logic/). */
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include <allegro.h>
#include <xalleg.h>
#include <allegro/platform/aintunix.h>

#include "game/game.h"
#include "game/input.h"
#include "game/main_loop.h"
#include "support.h"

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
