/* The display when --scale is given: the library's 640x480 window, made
 * resizable, with the X server showing the picture at the window's size:
 * at the largest whole scale that fits, or with --scale fit the largest
 * 4:3 area, centred on black.  Full screen is the same window made full
 * screen by the window manager on its monitor. */
#ifndef VORAGO_SCALED_VIEW_H
#define VORAGO_SCALED_VIEW_H

#include "platform/display/view.h"

/* Opening: the library's window (the first time, or after a failed
 * switch closed it), then full screen or the window; the first opening
 * settles the window's size (auto and fit ask the desktop then), and so
 * does a later change of options.scale (the benchmarks make one).  When
 * the server's picture cannot start, it hands over to the library's
 * view.  Full screen fits when the monitor the window is on (before the
 * window, the primary one) holds the picture.  Before the ticks read the
 * keys, the library takes the key events already sent to it; once the
 * display and the sound have started, its input rounds are made rare
 * unless its own sound driver writes in them. */
extern const VIEW scaled_view;

/* Without a scale, full screen on a desktop smaller than the picture: the
 * same view, opened in full screen only, the whole picture shown at the
 * largest 4:3 size the monitor holds. */
extern const VIEW shrunk_view;

#endif
