/* The desktop's work area, as a window manager reports it. */
#ifndef VORAGO_WORK_AREA_H
#define VORAGO_WORK_AREA_H

/* The size of the current desktop's work area (the screen less panels
 * and docks) from the root window's _NET_WORKAREA.  False when there is
 * none: no window manager that follows the EWMH, or no X display. */
bool desktop_work_area(int *w, int *h);

#endif
