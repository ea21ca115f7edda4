/* The scaled picture drawn by the X server: a window of the game's own,
 * on a connection of its own, over the library's 640x480 window inside
 * the library's top-level window.  Each frame the 640x480 picture goes to
 * the server once, and the server enlarges it (RENDER); without RENDER
 * the game enlarges it into a 32-bit shared-memory image in one pass.
 * The window manager and the monitors are asked in desktop.cpp.  Only
 * scaled_view.cpp calls these. */
#ifndef VORAGO_SERVER_VIEW_H
#define VORAGO_SERVER_VIEW_H

#include <allegro.h>

/* After the library's 640x480 window opened: the connection and the
 * window over the library's.  `fit` places the
 * picture at a fractional scale, else at whole scales.  False, after one
 * line on stderr, when it cannot (the library then shows the picture). */
bool server_view_start(bool fit);

/* Whether it started and has not stopped. */
bool server_view_running(void);

/* Before the library's display closes, and at shutdown. */
void server_view_stop(void);

/* Sends the 640x480 frame to the server and shows it enlarged; while the
 * window is 640x480, hands it to the library's view instead (the
 * server's window is unmapped then), keeping a copy for when it grows. */
void server_view_show(BITMAP *frame);

#endif
