/* Whole-number scales of the game's 640x480 picture: which one fits a
 * given space, and where the picture then sits in it. */
#ifndef VORAGO_SCALE_H
#define VORAGO_SCALE_H

#include <allegro.h>

/* Room left for a window manager's frame (title bar and borders) when
 * --scale auto measures a work area a window manager reports. */
#define FRAME_ROOM_W   16
#define FRAME_ROOM_H   64

/* The largest whole scale, 1 .. SCALE_MAX, at which 640N x 480N fits in
 * w x h; 1 when not even the picture itself fits. */
int scale_to_fit(int w, int h);

/* --scale auto: the largest scale whose window fits the space a window
 * may take.  With a window manager's work area (has_work_area), that
 * area less room for the frame; without one (no window manager, no
 * frames), the whole desktop of desktop_w x desktop_h. */
int scale_auto_choice(bool has_work_area, int area_w, int area_h,
                      int desktop_w, int desktop_h);

/* Where the picture sits at `scale` in a display of w x h: centred, its
 * top left corner at (*x, *y), which may be negative if it does not fit. */
void scale_centre(int scale, int w, int h, int *x, int *y);

/* Repeats every pixel of the 8-bit memory bitmap src n times each way
 * into dst, which is n times as wide and high; n from 1 to SCALE_MAX. */
void enlarge_picture(BITMAP *src, BITMAP *dst, int n);

#endif
