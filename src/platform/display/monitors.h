/* The monitors of the X screen (RandR 1.5 monitors), and the part of the
 * work area on one of them: --scale auto and fit, and full screen, use
 * one monitor at a time, never the whole screen across a seam. */
#ifndef VORAGO_MONITORS_H
#define VORAGO_MONITORS_H

#include "platform/display/work_area.h"

/* The monitor holding the point (x, y), or the one that shares most of
 * the area `window` with it when none holds the point; with window NULL,
 * the primary monitor (the first listed when none is primary).  Without
 * RandR monitors, the whole screen. */
void monitor_of(Display *d, const AREA *window, AREA *monitor);

/* The part of the window manager's work area on `monitor`; false when
 * there is no work area or it leaves nothing of that monitor. */
bool work_area_on(Display *d, const AREA &monitor, AREA *area);

/* The overlap of two areas; w or h 0 when they do not meet. */
AREA area_overlap(const AREA &a, const AREA &b);

#endif
