/* Opening, switching and showing on the display. */
#include <cstdio>

#include <X11/Xlib.h>

#include "platform/display/display.h"
#include "platform/display/library_input.h"
#include "platform/display/scaled_view.h"
#include "platform/display/window_events.h"
#include "platform/game_facts.h"
#include "platform/process/options.h"

static bool in_fullscreen = false;
static bool headless = false;   /* --verify: no display, none needed */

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
   if (!scaled())
      view_release();   /* a scale given up (the benchmarks do) */
   window_events_before_mode();
   if (scaled() ? !view_open(fullscreen) : set_gfx_mode(card, 640, 480, 0, 0) != 0)
      return false;
   in_fullscreen = fullscreen;
   window_events_attach();
   return true;
}

/* Without a scale, full screen is the library's window over the whole X
 * screen, the picture centred in it.  The screen's size is asked afresh,
 * on a short connection: it may have changed since the game started.
 * True when it cannot be asked. */
static bool screen_holds_picture(int *w, int *h)
{
   Display *d = XOpenDisplay(NULL);
   if (!d)
      return true;
   *w = DisplayWidth(d, DefaultScreen(d));
   *h = DisplayHeight(d, DefaultScreen(d));
   XCloseDisplay(d);
   return *w >= PICTURE_W && *h >= PICTURE_H;
}

/* Full screen fills the X screen, or with a scale the monitor the window
 * is on: on one smaller than the picture it would cut the picture off,
 * so the game stays in (or opens) its window, and the line says why,
 * ending in `then`. */
static bool too_small_for_fullscreen(const char *then)
{
   int w, h;
   if (scaled() ? view_fullscreen_fits(&w, &h) : screen_holds_picture(&w, &h))
      return false;
   fprintf(stderr, "vorago: cannot open full screen: the desktop (%dx%d) is smaller than "
           "the %dx%d picture; %s\n", w, h, PICTURE_W, PICTURE_H, then);
   return true;
}

/* --fullscreen that cannot open falls back to the window. */
static bool open_fullscreen_first(void)
{
   if (too_small_for_fullscreen("opening a window"))
      return false;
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

static const char *mode_name(bool fullscreen)
{
   return fullscreen ? "full screen" : "a window";
}

/* What F or W tried, for the line that says it failed. */
static const char *attempt(bool fullscreen, bool was_fullscreen)
{
   if (fullscreen)
      return was_fullscreen ? "reopen full screen" : "switch to full screen";
   return was_fullscreen ? "switch to a window" : "reopen the window";
}

void display_go_headless(void)
{
   headless = true;
}

void display_switch(bool fullscreen)
{
   if (headless)
      return;
   if (fullscreen && !in_fullscreen && too_small_for_fullscreen("still in a window"))
      return;
   bool was_fullscreen = in_fullscreen;
   if (open_mode(fullscreen))
      return;
   char why[ALLEGRO_ERROR_SIZE];
   snprintf(why, sizeof why, "%s", allegro_error);
   /* The failed switch closed the display: the mode the game was in is
    * reopened, or else a window. */
   if (open_mode(was_fullscreen) || (was_fullscreen && open_mode(false))) {
      fprintf(stderr, "vorago: cannot %s (%s); %s in %s\n",
              attempt(fullscreen, was_fullscreen), why,
              in_fullscreen == was_fullscreen ? "still" : "now", mode_name(in_fullscreen));
      return;
   }
   fprintf(stderr, "vorago: cannot %s (%s), nor reopen a display (%s); the game ends\n",
           attempt(fullscreen, was_fullscreen), why, allegro_error);
}

bool display_is_open(void)
{
   return headless || screen != NULL;
}

void display_take_input(void)
{
   if (scaled() && !headless)
      library_input_take();
}

void display_spare_rounds(bool sound_in_rounds)
{
   if (scaled() && !headless && !sound_in_rounds && view_by_server())
      library_input_rounds_rare();
}

void display_show(BITMAP *frame)
{
   if (!screen)
      return;
   if (scaled())
      view_show(frame);
   else
      blit(frame, screen, 0, 0, 0, 0, W(), H());
}

void display_release(void)
{
   view_release();
}
