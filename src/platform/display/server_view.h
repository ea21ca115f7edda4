/* The scaled picture drawn by the X server: a window of the game's own,
 * on a connection of its own, over the library's 640x480 window inside
 * the library's top-level window.  Each frame the 640x480 picture goes to
 * the server once, and the server enlarges it (RENDER); without RENDER
 * the game enlarges it into a 32-bit shared-memory image in one pass.
 * Only scaled_view.cpp calls these. */
#ifndef VORAGO_SERVER_VIEW_H
#define VORAGO_SERVER_VIEW_H

#include <allegro.h>

#include "platform/display/placement.h"
#include "platform/display/work_area.h"

/* After the library's 640x480 window opened: the connection, the window
 * over the library's, and the top-level made resizable.  `fit` places the
 * picture at a fractional scale, else at whole scales.  False, after one
 * line on stderr, when it cannot (the library then shows the picture). */
bool server_view_start(bool fit);

/* Whether it started and has not stopped. */
bool server_view_running(void);

/* Before the library's display closes, and at shutdown. */
void server_view_stop(void);

/* What the desktop tells of the monitor the window opens on: the one the
 * window manager put it on, or with none the pointer's (or else the
 * primary), its part of the work area, and the manager's frame.  With
 * by_window, the monitor the window is on, manager or not. */
void server_view_desk(DESK *desk, bool by_window);

/* In full screen: covers the monitor the window is on again, if it does
 * not cover it exactly (the monitors changed). */
void server_view_refit(void);

/* Asks for the top-level window to be w x h, its frame's outer top left
 * at (x, y) (the window's own with no window manager). */
void server_view_place(int x, int y, int w, int h);

/* Full screen on the monitor the window is on, through the window
 * manager (_NET_WM_STATE_FULLSCREEN), or with none by placing the window
 * over that monitor; off returns to the window's former size and place. */
void server_view_fullscreen(bool on);

/* What changed on the desktop since the last call, as NEWS_ bits: the
 * window manager's frame round the window (openbox adds a resize handle
 * once the window is first resized), the window's place or size, the
 * monitors. */
#define NEWS_FRAME       1
#define NEWS_CONFIGURED  2
#define NEWS_MONITORS    4   /* a monitor plugged, unplugged or changed */
int server_view_news(void);

/* The window's place and size on the screen, its inside. */
AREA server_view_window(void);

/* The monitor the window is on. */
void server_view_monitor(AREA *monitor);

/* Sends the 640x480 frame to the server and shows it enlarged; while the
 * window is 640x480, blits it to the library's own window instead (the
 * server's view is unmapped then), keeping a copy for when it grows. */
void server_view_show(BITMAP *frame);

#endif
