/* Where a scaled window opens and how large: on one monitor, inside the
 * work area's part of it, centred, its frame and all.  Pure arithmetic
 * over what the desktop tells (desktop.cpp asks it). */
#ifndef VORAGO_PLACEMENT_H
#define VORAGO_PLACEMENT_H

#include "platform/display/desktop.h"

/* Room left for a window manager's frame (title bar and borders) when it
 * does not say how large its frame is. */
#define FRAME_GUESS_SIDE     8
#define FRAME_GUESS_TOP     56
#define FRAME_GUESS_BOTTOM   8
/* Room left above and below for panels, on a desktop whose window
 * manager publishes no work area (weston's XWayland, wlroots). */
#define PANEL_ROOM          32

/* Where the window and its frame may lie, and the frame's sides. */
typedef struct ROOM {
   AREA area;
   int left, right, top, bottom;
} ROOM;

void placement_room(const DESK &desk, ROOM *room);

/* The window's inside for a scale (1 .. SCALE_MAX, SCALE_AUTO or
 * SCALE_FIT) in the room: fit the largest 4:3 size, auto the largest
 * whole scale, N the largest whole scale up to N.  Returns the whole
 * scale taken (0 for fit). */
int placement_size(int scale, const ROOM &room, int *w, int *h);

/* Where the frame's outer top left goes for the frame round a w x h inside
 * to be centred in the room (its top left when it does not fit). */
void placement_centre(const ROOM &room, int w, int h, int *x, int *y);

#endif
