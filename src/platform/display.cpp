/* Opening, switching and showing on the display. */
#include <cstdio>

#include "platform/display.h"
#include "game/game.h"
#include "platform/options.h"
#include "platform/scaled_view.h"

static bool in_fullscreen = false;
static bool warned = false;     /* a held F or W reports a failure once */

/* Whether --scale was given: only then is the display sized and the
 * picture shown by the scaled view; otherwise every call is the plain
 * 640x480 one. */
static bool scaled(void)
{
   return options.scale != 0;
}

static bool open_mode(bool fullscreen)
{
   int card = fullscreen ? GFX_AUTODETECT_FULLSCREEN : GFX_AUTODETECT_WINDOWED;
   if (scaled() ? !view_open(fullscreen) : set_gfx_mode(card, 640, 480, 0, 0) != 0)
      return false;
   in_fullscreen = fullscreen;
   return true;
}

/* --fullscreen that cannot open falls back to the window. */
static bool open_fullscreen_first(void)
{
   if (open_mode(true))
      return true;
   fprintf(stderr, "vorago: cannot open full screen: %s; opening a window\n", allegro_error);
   return false;
}

bool display_open(void)
{
   set_color_depth(8);
   if (options.fullscreen && open_fullscreen_first())
      return true;
   if (open_mode(false))
      return true;
   int w = 640, h = 480;
   if (scaled())
      view_window_size(&w, &h);
   fprintf(stderr, "vorago: cannot open a %dx%d window: %s\n", w, h, allegro_error);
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
   if (!display_is_open())
      return;
   if (scaled())
      view_show(frame);
   else
      blit(frame, screen, 0, 0, 0, 0, W(), H());
}
