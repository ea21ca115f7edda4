/* The desktop round the game's window: the window manager and its frame,
 * the monitors, the work area, and the window's place and full screen.
 * Asked over one connection of the desktop's own, opened at the first
 * question and kept until desktop_close, used by the main thread alone
 * (the library's connection belongs to its input thread, the picture's
 * to server_view.cpp). */
#ifndef VORAGO_DESKTOP_H
#define VORAGO_DESKTOP_H

/* Xlib's own names, without its macros. */
typedef struct _XDisplay Display;
typedef unsigned long XID;

/* A rectangle of the X screen. */
typedef struct AREA {
   int x, y, w, h;
} AREA;

/* What the desktop tells of the monitor a window opens on. */
typedef struct DESK {
   AREA monitor;              /* the monitor the window opens on */
   bool has_work_area;
   AREA work;                 /* the work area's part on that monitor */
   bool managed;              /* a window manager frames the window */
   bool has_frame;
   int frame[4];              /* left, right, top, bottom, as the manager gives them */
} DESK;

/* The desktop's connection; NULL when the display cannot be reached. */
Display *desktop_connection(void);

/* Closes it; the next question opens it again. */
void desktop_close(void);

/* The X screen's size, asked afresh (it may have changed since the game
 * started); false when the display cannot say. */
bool desktop_screen_size(int *w, int *h);

/* The size of the current desktop's work area (the screen less panels
 * and docks) from the root window's _NET_WORKAREA (the first desktop's
 * when _NET_CURRENT_DESKTOP names none of those listed).  False when there
 * is none (no window manager that follows the EWMH, or no X display), or
 * when it is malformed or does not fit inside the screen. */
bool desktop_work_area(int *w, int *h);

/* The primary monitor (the first listed when none is primary; without
 * RandR monitors, the whole screen); false when the display cannot say. */
bool desktop_primary_monitor(AREA *monitor);

/* From now on the desktop follows the top-level window `top`: its frame,
 * its place, the monitors (desktop_news); any size from the picture's up
 * will do for it.  desktop_follow(0) stops following. */
void desktop_follow(XID top);

/* What changed since the last call, as NEWS_ bits: the window manager's
 * frame round the window (openbox adds a resize handle once the window
 * is first resized), the window's place or size, the monitors. */
#define NEWS_FRAME       1
#define NEWS_CONFIGURED  2
#define NEWS_MONITORS    4   /* a monitor plugged, unplugged or changed */
int desktop_news(void);

/* What the desktop tells of the monitor the window opens on: the one the
 * window manager put it on, or with none the pointer's (or else the
 * primary), its part of the work area, and the manager's frame.  With
 * by_window, the monitor the window is on, manager or not. */
void desktop_desk(DESK *desk, bool by_window);

/* The window's place and size on the screen, its inside. */
AREA desktop_window(void);

/* The monitor the window is on. */
void desktop_window_monitor(AREA *monitor);

/* Asks for the window to be w x h, its frame's outer top left at (x, y)
 * (the window's own with no window manager). */
void desktop_place(int x, int y, int w, int h);

/* Full screen on the monitor the window is on, through the window
 * manager (_NET_WM_STATE_FULLSCREEN), or with none by placing the window
 * over that monitor; off returns to the window's former size and place. */
void desktop_fullscreen(bool on);

/* In full screen: covers the monitor the window is on again, if it does
 * not cover it exactly (the monitors changed). */
void desktop_refit(void);

#endif
