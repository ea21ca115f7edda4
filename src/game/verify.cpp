/* --verify: a recording played through the real loop as fast as it goes,
 * with the library up but headless (no display, keyboard, timer or sound),
 * and the frames composed, reading their keys, but never shown.  The session prints what
 * each descent scored. */
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "game/game.h"
#include "game/main_loop.h"
#include "game/session.h"
#include "game/startup.h"
#include "game/verify.h"
#include "platform/display/display.h"

bool verify_headless_start(void)
{
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
      fprintf(stderr, "vorago: cannot start the Allegro library: %s\n", allegro_error);
      return false;
   }
   display_go_headless();
   /* The colours a display's default palette gives, as in play. */
   set_color_depth(8);
   set_palette(default_palette);
   take_colours();
   /* Nothing headless is ever shown: frames are composed (for the keys
    * they read) into a single pixel, where clipping leaves little to do. */
   game.buffer = create_bitmap(1, 1);
   if (!game.buffer) {
      fprintf(stderr, "vorago: out of memory for the frame buffer\n");
      return false;
   }
   return true;
}

int verify_main(void)
{
   if (!verify_headless_start()) {
      session_close();
      return 1;
   }
   srand(game_seed());
   game_reset();
   main_loop();
   destroy_bitmap(game.buffer);
   game.buffer = nullptr;
   if (session_close())
      return 0;
   return session_parted() ? SESSION_PARTED_STATUS : 1;
}
