/* The display when --scale is given: a window of 640N x 480N, or full
 * screen at the desktop's own size (so the monitor keeps its mode) with
 * the picture at the largest whole scale that fits, centred on black.
 * Either way every pixel of the 640x480 picture shows as an N x N block.
 * Only display.cpp calls these. */
#ifndef VORAGO_SCALED_VIEW_H
#define VORAGO_SCALED_VIEW_H

#include <allegro.h>

/* Opens the scaled window or the full-screen display; false when
 * set_gfx_mode failed (the old display is then closed, as for any failed
 * switch).  The first call settles the window's scale (--scale auto asks
 * the desktop then); a later change of options.scale (the benchmarks
 * make one) settles it again. */
bool view_open(bool fullscreen);

/* Whether the desktop (its size in *w, *h) can hold the whole 640x480
 * picture in full screen, which is opened at the desktop's size; true
 * when the library cannot say (set_gfx_mode decides then). */
bool view_fullscreen_fits(int *w, int *h);

/* The size of the window view_open(false) opens. */
void view_window_size(int *w, int *h);

/* Copies the 640x480 frame to the screen, enlarged. */
void view_show(BITMAP *frame);

/* Destroys the enlarged picture, if any; before the library exits. */
void view_release(void);

#endif
