/* The library always opens its 640x480 window here; the X server then
 * shows the picture at the window's size (server_view.cpp), and F and W
 * ask the window manager for full screen and back, so neither changes the
 * library's display.  When the server's view cannot start, the library
 * shows the 640x480 picture as without a scale. */
#include <X11/Xlib.h>

#include "platform/display/monitors.h"
#include "platform/display/scale.h"
#include "platform/display/scaled_view.h"
#include "platform/display/server_view.h"
#include "platform/game_facts.h"
#include "platform/process/options.h"

static int settled_from = 0;        /* the options.scale the size was settled from */
static int window_w = PICTURE_W, window_h = PICTURE_H;
static bool library_only = false;   /* the server's view could not start */

/* The space a window may take on the primary monitor (the window does
 * not exist yet): the work area's part on it less room for a frame, or
 * with no window manager the whole monitor. */
static void window_space(int *w, int *h, bool *framed)
{
   *w = 0;
   *h = 0;
   *framed = false;
   Display *d = XOpenDisplay(NULL);
   if (!d)
      return;
   AREA monitor, area;
   monitor_of(d, NULL, &monitor);
   *framed = work_area_on(d, monitor, &area);
   if (!*framed)
      area = monitor;
   *w = area.w;
   *h = area.h;
   XCloseDisplay(d);
}

/* Once per --scale: auto and fit ask the desktop only the first time. */
static void settle_size(void)
{
   if (settled_from == options.scale)
      return;
   settled_from = options.scale;
   int scale = options.scale, w = 0, h = 0;
   bool framed = false;
   if (scale == SCALE_AUTO || scale == SCALE_FIT)
      window_space(&w, &h, &framed);
   if (scale == SCALE_FIT) {
      scale_fit_size(framed ? w - FRAME_ROOM_W : w, framed ? h - FRAME_ROOM_H : h,
                     &window_w, &window_h);
      return;
   }
   if (scale == SCALE_AUTO)
      scale = scale_auto_choice(framed, w, h, w, h);
   window_w = PICTURE_W * scale;
   window_h = PICTURE_H * scale;
}

void view_window_size(int *w, int *h)
{
   settle_size();
   *w = window_w;
   *h = window_h;
}

bool view_fullscreen_fits(int *w, int *h)
{
   AREA m;
   if (server_view_running())
      server_view_monitor(&m);
   else {
      Display *d = XOpenDisplay(NULL);
      if (!d)
         return true;
      monitor_of(d, NULL, &m);
      XCloseDisplay(d);
   }
   *w = m.w;
   *h = m.h;
   return *w >= PICTURE_W && *h >= PICTURE_H;
}

bool view_open(bool fullscreen)
{
   if (library_only) {
      int card = fullscreen ? GFX_AUTODETECT_FULLSCREEN : GFX_AUTODETECT_WINDOWED;
      return set_gfx_mode(card, PICTURE_W, PICTURE_H, 0, 0) == 0;
   }
   bool resettled = settled_from != options.scale;
   int w, h;
   view_window_size(&w, &h);
   if (!screen || !server_view_running()) {
      server_view_stop();
      if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, PICTURE_W, PICTURE_H, 0, 0) != 0)
         return false;
      if (!server_view_start(options.scale == SCALE_FIT)) {
         library_only = true;
         return fullscreen ? view_open(true) : true;
      }
      server_view_resize(w, h);
   }
   else if (resettled)
      server_view_resize(w, h);
   server_view_fullscreen(fullscreen);
   return true;
}

void view_show(BITMAP *frame)
{
   if (library_only)
      blit(frame, screen, 0, 0, 0, 0, PICTURE_W, PICTURE_H);
   else
      server_view_show(frame);
}

void view_release(void)
{
   server_view_stop();
}
