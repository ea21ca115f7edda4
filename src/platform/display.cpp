/* Opening, switching and showing on the display. */
#include <cstdio>

#include "platform/display.h"
#include "game/game.h"
#include "platform/window_events.h"

static bool in_fullscreen = false;
static bool warned = false;     /* a held F or W reports a failure once */

static bool open_mode(bool fullscreen)
{
   int card = fullscreen ? GFX_AUTODETECT_FULLSCREEN : GFX_AUTODETECT_WINDOWED;
   if (set_gfx_mode(card, 640, 480, 0, 0) != 0)
      return false;
   in_fullscreen = fullscreen;
   window_events_attach();
   return true;
}

bool display_open(void)
{
   set_color_depth(8);
   if (open_mode(false))
      return true;
   fprintf(stderr, "vorago: cannot open a 640x480 window: %s\n", allegro_error);
   return false;
}

void display_switch(bool fullscreen)
{
   bool was_fullscreen = in_fullscreen;
   if (open_mode(fullscreen)) {
      warned = false;
      return;
   }
   char why[ALLEGRO_ERROR_SIZE];
   snprintf(why, sizeof why, "%s", allegro_error);
   if (open_mode(was_fullscreen) || (was_fullscreen && open_mode(false))) {
      if (!warned)
         fprintf(stderr, "vorago: cannot switch to %s: %s; staying %s\n",
                 fullscreen ? "full screen" : "a window", why,
                 in_fullscreen ? "full screen" : "in a window");
      warned = true;
      return;
   }
   fprintf(stderr, "vorago: lost the display and cannot reopen it: %s\n", why);
}

bool display_is_open(void)
{
   return screen != NULL;
}

void display_show(BITMAP *frame)
{
   if (display_is_open())
      blit(frame, screen, 0, 0, 0, 0, W(), H());
}
