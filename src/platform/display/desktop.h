/* The desktop's work area, as a window manager reports it. */
#ifndef VORAGO_WORK_AREA_H
#define VORAGO_WORK_AREA_H

/* The size of the current desktop's work area (the screen less panels
 * and docks) from the root window's _NET_WORKAREA (the first desktop's
 * when _NET_CURRENT_DESKTOP names none of those listed).  False when there
 * is none (no window manager that follows the EWMH, or no X display), or
 * when it is malformed or does not fit inside the screen. */
bool desktop_work_area(int *w, int *h);

/* A rectangle of the X screen. */
typedef struct AREA {
   int x, y, w, h;
} AREA;

typedef struct _XDisplay Display;

/* The same work area, with its place on the screen, read over d. */
bool desktop_work_rect(Display *d, AREA *area);

#endif
