/* The library always opens its 640x480 window here; the X server then
 * shows the picture at the window's size (server_view.cpp), and F and W
 * ask the window manager for full screen and back (desktop.cpp), so
 * neither changes the library's display.  When the server's view cannot
 * start, the library's view takes over.  The shrunk view is the same in
 * full screen alone, placed as with --scale fit. */
#include <cstdio>

#include "platform/display/desktop.h"
#include "platform/display/library_input.h"
#include "platform/display/library_view.h"
#include "platform/display/placement.h"
#include "platform/display/scale.h"
#include "platform/display/scaled_view.h"
#include "platform/display/server_view.h"
#include "platform/display/x_driver.h"
#include "platform/game_facts.h"
#include "platform/process/options.h"

static bool shrinking = false;      /* the shrunk view is open, not the scaled one */
static int placed_for = 0;          /* the scale the window was placed for */
static int window_w = PICTURE_W, window_h = PICTURE_H;
static bool in_fullscreen = false;
static AREA placed = {0, 0, 0, 0};  /* the frame's outer corner and the inside's size, as last placed */
static ROOM placed_room;            /* the room, and the frame, it was placed in */
/* The monitors changed while in full screen: back in the window, once
 * it has its former size and place, is it still wholly on a monitor? */
static bool monitors_changed_in_full = false;
static bool check_when_configured = false;

/* The scale the window is placed for. */
static int scale_asked(void)
{
   return shrinking ? SCALE_FIT : options.scale;
}

static void window_size(int *w, int *h)
{
   *w = window_w;
   *h = window_h;
   if (placed_for == 0 && options.scale > 0) {
      *w = PICTURE_W * options.scale;
      *h = PICTURE_H * options.scale;
   }
}

/* The window's final size and place, once the library's window exists and
 * the window manager (if any) has put it on a monitor: sized for that
 * monitor's work area, frame and all, and centred in it.  A whole scale
 * too large for it is brought down, and one line says so, once. */
static void place_window(bool by_window)
{
   static bool told = false;
   DESK desk;
   desktop_desk(&desk, by_window);
   ROOM room;
   placement_room(desk, &room);
   int n = placement_size(scale_asked(), room, &window_w, &window_h);
   if (options.scale > 0 && n < options.scale && !told) {
      fprintf(stderr, "vorago: --scale %d does not fit the work area of the %dx%d monitor; "
              "playing at --scale %d\n", options.scale, desk.monitor.w, desk.monitor.h, n);
      told = true;
   }
   int x, y;
   placement_centre(room, window_w, window_h, &x, &y);
   desktop_place(x, y, window_w, window_h);
   placed_for = scale_asked();
   placed = AREA{x, y, window_w, window_h};
   placed_room = room;
}

static bool fullscreen_fits(int *w, int *h)
{
   AREA m;
   if (server_view_running())
      desktop_window_monitor(&m);
   else if (!desktop_primary_monitor(&m))
      return true;
   *w = m.w;
   *h = m.h;
   return *w >= PICTURE_W && *h >= PICTURE_H;
}

static void release(void)
{
   server_view_stop();
   desktop_follow(0);
}

static const VIEW *open_view(bool fullscreen)
{
   if (!screen || !server_view_running()) {
      release();
      if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, PICTURE_W, PICTURE_H, 0, 0) != 0)
         return NULL;
      if (!server_view_start(scale_asked() == SCALE_FIT))
         return fullscreen ? library_view.open(true) : &library_view;
      desktop_follow(x_driver_top_window());
      place_window(false);
   }
   else if (placed_for != scale_asked())
      place_window(false);
   if (in_fullscreen && !fullscreen) {
      /* What came before the switch says nothing of the window after. */
      if (desktop_news() & NEWS_MONITORS)
         monitors_changed_in_full = true;
      check_when_configured = monitors_changed_in_full;
      monitors_changed_in_full = false;
   }
   desktop_fullscreen(fullscreen);
   in_fullscreen = fullscreen;
   return shrinking ? &shrunk_view : &scaled_view;
}

static const VIEW *open_scaled(bool fullscreen)
{
   shrinking = false;
   return open_view(fullscreen);
}

/* Always full screen, whatever the monitor's size. */
static const VIEW *open_shrunk(bool)
{
   shrinking = true;
   return open_view(true);
}

/* A frame that changed round a window still where it was placed (the
 * player has not moved or resized it) is fitted into its place again.
 * The manager may change the frame before or after it moves the window
 * there, so both are looked at. */
static void follow_frame(void)
{
   DESK desk;
   desktop_desk(&desk, true);
   /* Only a window manager's frame changes; one gone since leaves the
    * window where it is, where the player may have moved it. */
   if (!desk.managed)
      return;
   ROOM room;
   placement_room(desk, &room);
   if (room.left == placed_room.left && room.right == placed_room.right &&
       room.top == placed_room.top && room.bottom == placed_room.bottom)
      return;
   /* The manager puts the frame's outer corner where it was asked. */
   AREA now = desktop_window();
   if (now.x - room.left == placed.x && now.y - room.top == placed.y && now.w == placed.w &&
       now.h == placed.h)
      place_window(true);
}

/* The monitors changed: a window no longer wholly on the monitor it is
 * (most) on, frame and all, is sized for that monitor and centred there
 * again; full screen covers its monitor again. */
static void follow_monitors(void)
{
   if (in_fullscreen) {
      desktop_refit();
      return;
   }
   AREA now = desktop_window();
   DESK desk;
   desktop_desk(&desk, true);
   ROOM room;
   placement_room(desk, &room);
   const AREA &a = room.area;
   if (now.x - room.left < a.x || now.y - room.top < a.y ||
       now.x + now.w + room.right > a.x + a.w || now.y + now.h + room.bottom > a.y + a.h)
      place_window(true);
}

/* Follows what changed on the desktop since the frame before. */
static void follow_desktop(void)
{
   int news = desktop_news();
   if (check_when_configured && (news & NEWS_CONFIGURED) && !in_fullscreen) {
      check_when_configured = false;
      news |= NEWS_MONITORS;
   }
   if ((news & NEWS_MONITORS) && in_fullscreen)
      monitors_changed_in_full = true;
   if (news & NEWS_MONITORS)
      follow_monitors();
   else if (news && !in_fullscreen)
      follow_frame();
}

static void spare_rounds(bool sound_in_rounds)
{
   if (!sound_in_rounds && server_view_running())
      library_input_rounds_rare();
}

static void show_scaled(BITMAP *frame)
{
   follow_desktop();
   server_view_show(frame);
}

static bool always_fits(int *, int *) { return true; }

const VIEW scaled_view = {
   open_scaled, fullscreen_fits, window_size, library_input_take, spare_rounds, show_scaled,
   release,
};

const VIEW shrunk_view = {
   open_shrunk, always_fits, window_size, library_input_take, spare_rounds, show_scaled, release,
};
