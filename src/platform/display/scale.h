/* Scales of the game's 640x480 picture: which one fits a given space,
 * and where the picture then sits in it. */
#ifndef VORAGO_SCALE_H
#define VORAGO_SCALE_H

#include <cstdint>

#include <allegro.h>

/* The largest whole scale, 1 .. SCALE_MAX, at which 640N x 480N fits in
 * w x h; 1 when not even the picture itself fits. */
int scale_to_fit(int w, int h);

/* Where the picture sits at `scale` in a display of w x h: centred, its
 * top left corner at (*x, *y), which may be negative if it does not fit. */
void scale_centre(int scale, int w, int h, int *x, int *y);

/* The largest 4:3 size, at least 640x480, that fits in w x h (--scale
 * fit's window and picture). */
void scale_fit_size(int w, int h, int *fit_w, int *fit_h);

/* Where the picture goes in a window of w x h: at (x, y), w x h large,
 * first enlarged `whole` times (nearest neighbour).  With whole scales,
 * the largest that fits, centred; with `fit`, the largest 4:3 area,
 * centred, and `whole` the scale just above it (the enlarged picture is
 * then smoothed down to the area); in a window smaller than the picture,
 * the largest 4:3 area it holds, `whole` 1. */
typedef struct PLACEMENT {
   int x, y, w, h;
   int whole;
} PLACEMENT;
void scale_place(bool fit, int w, int h, PLACEMENT *p);

/* Repeats every pixel of the 8-bit memory bitmap src n times each way
 * into 32-bit pixels through lut: dst holds 640n x 480n pixels (for an
 * src of 640x480), `pitch` pixels apart from one row to the next. */
void scale_enlarge(BITMAP *src, const uint32_t *lut, uint32_t *dst, int pitch, int n);

#endif
