/* What the game uses of the library's X driver beyond its public calls:
 * its connection and windows, its input handler, its background thread,
 * its window image's shared memory and the icon it makes the window with.
 * These are the library's private parts, written against one release of
 * it; on any other every call here answers as if there were no display
 * (NULL, None, false, nothing done), and the first one says so in one
 * line. */
#ifndef VORAGO_X_DRIVER_H
#define VORAGO_X_DRIVER_H

/* Xlib's own names, without its macros. */
typedef struct _XDisplay Display;
typedef unsigned long XID;

/* Whether the library running is the release these were written for. */
bool x_driver_matches(void);

/* Before install_allegro: the class (WM_CLASS instance and class) and the
 * icon (an XPM) the library makes its window with. */
void x_driver_prepare_window(const char *instance, const char *group, const char *const *xpm);

/* The library's connection to the display; NULL without one. */
Display *x_driver_connection(void);

/* The top-level window the library's window sits in; 0 without one. */
XID x_driver_top_window(void);

/* Runs the library's own input handler on this thread, under the
 * library's lock: the events waiting on its connection. */
void x_driver_take_events(void);

/* Adds `round` to the work the library's background thread does in each
 * of its rounds; false when it has no such thread or refused. */
bool x_driver_add_to_rounds(void (*round)(int));

/* Whether the library sends its window's image through shared memory,
 * and that image's segment (id and address). */
bool x_driver_image_shared(void);
int x_driver_image_segment(void);
void *x_driver_image_memory(void);

/* From now on the library sends its window's image over the connection,
 * as it does to a remote display. */
void x_driver_image_unshared(void);

#endif
