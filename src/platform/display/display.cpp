/* Opening, switching and showing on the display: the view is chosen when
 * the display opens, and every frame and turn then goes to it alone. */
#include <cstdio>

#include "platform/display/desktop.h"
#include "platform/display/display.h"
#include "platform/display/library_view.h"
#include "platform/display/scaled_view.h"
#include "platform/display/window_events.h"
#include "platform/game_facts.h"
#include "platform/process/options.h"

/* --verify and the proofs: no display, none needed. */
static const VIEW *open_none(bool) { return NULL; }
static bool fits_any(int *, int *) { return true; }
static void no_size(int *, int *) {}
static void nothing(void) {}
static void no_rounds(bool) {}
static void show_none(BITMAP *) {}
static const VIEW null_view = {open_none, fits_any, no_size, nothing, no_rounds, show_none, nothing};

static const VIEW *view = &library_view;
static bool in_fullscreen = false;
static bool headless = false;
static bool scaled_refused = false;   /* the scaled view handed over to the library's */

/* The view for the options as they are now (the benchmarks change the
 * scale between switches) and the mode asked: without a scale, full
 * screen on a desktop smaller than the picture shows it smaller.  The
 * view given up is released. */
static void choose_view(bool fullscreen)
{
   const VIEW *wanted = &library_view;
   int w, h;
   if (headless)
      wanted = &null_view;
   else if (scaled_refused)
      wanted = &library_view;
   else if (options.scale != 0)
      wanted = &scaled_view;
   else if (fullscreen && !library_view.fullscreen_fits(&w, &h))
      wanted = &shrunk_view;
   if (wanted != view)
      view->release();
   view = wanted;
}

static bool open_mode(bool fullscreen)
{
   choose_view(fullscreen);
   window_events_before_mode();
   const VIEW *serving = view->open(fullscreen);
   if (!serving)
      return false;
   /* A view that cannot serve handed over to the library's, for good. */
   scaled_refused = scaled_refused || serving != view;
   view = serving;
   in_fullscreen = fullscreen;
   window_events_attach();
   return true;
}

/* With a scale, full screen fills the monitor the window is on: on one
 * smaller than the picture it would cut the picture off, so the game
 * stays in (or opens) its window, and the line says why, ending in
 * `then`.  Without, the shrunk view fits any desktop. */
static bool too_small_for_fullscreen(const char *then)
{
   int w, h;
   choose_view(true);
   if (view->fullscreen_fits(&w, &h))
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
   int w, h;
   choose_view(false);
   view->window_size(&w, &h);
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
   choose_view(false);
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
   view->take_input();
}

void display_spare_rounds(bool sound_in_rounds)
{
   view->spare_rounds(sound_in_rounds);
}

void display_show(BITMAP *frame)
{
   if (screen)
      view->show(frame);
}

void display_release(void)
{
   view->release();
   desktop_close();
}
