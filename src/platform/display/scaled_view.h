/* The display when --scale is given: the library's 640x480 window, made
 * resizable, with the X server showing the picture at the window's size:
 * at the largest whole scale that fits, or with --scale fit the largest
 * 4:3 area, centred on black.  Full screen is the same window made full
 * screen by the window manager on its monitor.  Only display.cpp calls
 * these. */
#ifndef VORAGO_SCALED_VIEW_H
#define VORAGO_SCALED_VIEW_H

#include <allegro.h>

/* Opens the window (the first time, or after a failed switch closed it)
 * and makes it full screen or a window; false when set_gfx_mode failed
 * (the old display is then closed, as for any failed switch).  The first
 * call settles the window's size (auto and fit ask the desktop then); a
 * later change of options.scale (the benchmarks make one) settles it
 * again. */
bool view_open(bool fullscreen);

/* Whether the monitor the window is on (before the window, the primary
 * one; its size in *w, *h) can hold the whole 640x480 picture; true when
 * the display cannot say. */
bool view_fullscreen_fits(int *w, int *h);

/* The size of the window view_open(false) opens. */
void view_window_size(int *w, int *h);

/* Whether the X server shows the picture through the game's own
 * connection (false: the library's window shows it, 640x480). */
bool view_by_server(void);

/* Shows the 640x480 frame at the window's size. */
void view_show(BITMAP *frame);

/* Closes the server's view, if any; before the library exits. */
void view_release(void);

#endif
