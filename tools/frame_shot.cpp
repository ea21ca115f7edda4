/* Renders one frame of the title screen through the game's own drawing
 * code and saves what reached the display as a BMP, for comparison with a
 * screenshot of the running game.
 *
 * Usage: frame_shot OUT.bmp DESCENT_TICKS  (needs an X display) */
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <allegro.h>

#include "game/game.h"
#include "game/main_loop.h"
#include "game/startup.h"
#include "platform/display/display.h"
#include "render/frame.h"

int main(int argc, char **argv)
{
   if (argc != 3) {
      fprintf(stderr, "usage: frame_shot OUT.bmp DESCENT_TICKS\n");
      return 2;
   }
   if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0 || !display_open())
      return 1;
   take_colours();
   game.buffer = create_bitmap(640, 480);
   game_reset();
   start_descent();
   game.descent_ticks = atoi(argv[2]);
   clear_to_color(game.buffer, game.col_black);
   draw_frame();

   BITMAP *shot = create_bitmap(640, 480);
   blit(screen, shot, 0, 0, 0, 0, 640, 480);
   int failed = save_bitmap(argv[1], shot, default_palette);
   destroy_bitmap(shot);
   destroy_bitmap(game.buffer);
   if (failed)
      fprintf(stderr, "frame_shot: cannot write %s\n", argv[1]);
   return failed ? 1 : 0;
}
END_OF_MAIN()
