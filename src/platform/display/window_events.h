/* What the window system tells the game on the library's input thread:
 * the close button, the loss of the keyboard focus, and the loss of the
 * connection to the display.  The first two only raise requests for the
 * main loop; the last ends the program at once, on whichever thread met
 * it, since nothing of the library can be used any more. */
#ifndef VORAGO_WINDOW_EVENTS_H
#define VORAGO_WINDOW_EVENTS_H

/* Xlib's own name for a connection, without its macros. */
typedef struct _XDisplay Display;

/* Before install_allegro: the game's handlers for a lost connection and a
 * failed request stand from the library's first request on (Xlib's are
 * process-wide, and its defaults call exit() from inside a half-made
 * mode).  Idempotent. */
void window_events_guard(void);

/* Before each set_gfx_mode: learns, once, how the library's connection
 * names MIT-SHM, so that the library's own attach, refused by a server
 * that cannot reach this process's shared memory (another IPC namespace),
 * turns the library to plain images instead of ending the game. */
void window_events_before_mode(void);

/* After every display that opened: registers the callbacks and the
 * connection-loss handler, and marks the window's shared-memory segment
 * for removal, so that the system frees it however the program ends. */
void window_events_attach(void);

/* Requests on the connection d that may fail without meaning a lost
 * window (a window manager's window that may be gone, an attach the
 * server may refuse): from window_events_expect_errors(d) on, their
 * errors are only counted; window_events_errors_seen(d) syncs d, ends
 * that, and says whether any came.  The caller keeps d to one thread
 * in between. */
void window_events_expect_errors(Display *d);
bool window_events_errors_seen(Display *d);

#endif
