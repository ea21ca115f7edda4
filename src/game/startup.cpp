/* Start-up and shutdown, in the order the game depends on: sounds are
 * loaded and their loops running before the clock starts, the clock is
 * counting before the display opens (so ticks spent opening it are caught
 * up), and the colours are taken once the display's palette is in force. */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/display.h"
#include "game/game.h"
#include "game/main_loop.h"
#include "platform/sound.h"
#include "game/startup.h"
#include "platform/tick_clock.h"
#include "platform/tick_trace.h"
#include "platform/window_identity.h"

void tick_handler(void)
{
   trace_callback();
   tick_count++;
   tick_wake();
}
END_OF_FUNCTION(tick_handler)

void take_colours(void)
{
   game.col_black = makecol(0, 0, 0);
   game.col_white = makecol(255, 255, 255);
   game.col_magenta = makecol(255, 0, 255);
   game.col_green = makecol(0, 255, 0);
   game.col_blue = makecol(64, 64, 255);
}

int game_main(void)
{
   window_identity_prepare();
   if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0) {
      fprintf(stderr, "vorago: cannot start the Allegro library: %s\n",
              allegro_error[0] ? allegro_error : "no display could be reached (is DISPLAY set?)");
      return 1;
   }
   window_identity_title();
   install_keyboard();
   install_timer();
   /* Without a sound device the library falls back to silence. */
   install_sound(DIGI_AUTODETECT, MIDI_NONE, NULL);
   start_sounds();

   LOCK_VARIABLE(tick_count);
   LOCK_FUNCTION(tick_handler);
   tick_count = 0;
   /* Without the clock no tick would ever come, and the loop would wait
    * for good. */
   if (install_int_ex(tick_handler, BPS_TO_TIMER(TICK_RATE)) != 0) {
      fprintf(stderr, "vorago: cannot start the 100 Hz timer: %s\n", allegro_error);
      free_sounds();
      return 1;
   }

   if (!display_open()) {
      free_sounds();
      return 1;
   }
   take_colours();
   srand(time(NULL));
   game.buffer = create_bitmap(640, 480);
   if (!game.buffer) {
      fprintf(stderr, "vorago: out of memory for the frame buffer\n");
      free_sounds();
      return 1;
   }
   clear_to_color(game.buffer, game.col_black);
   game_reset();

   main_loop();
   trace_report();

   /* Library objects go before the library's own exit routine runs. */
   destroy_bitmap(game.buffer);
   game.buffer = nullptr;
   free_sounds();
   /* The loop also ends when F or W left no display open. */
   return display_is_open() ? 0 : 1;
}
