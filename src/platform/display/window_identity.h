/* The window's identity: its title, its class and its icon, so that the
 * desktop shows and groups it as the game's own rather than as a generic
 * Allegro program. */
#ifndef VORAGO_WINDOW_IDENTITY_H
#define VORAGO_WINDOW_IDENTITY_H

#define WINDOW_TITLE       "Vorago"
#define WINDOW_RES_NAME    "vorago"   /* WM_CLASS instance */
#define WINDOW_RES_CLASS   "Vorago"   /* WM_CLASS class: the desktop entry's StartupWMClass */

/* Before install_allegro: the library creates its window there, with the
 * class and icon set now. */
void window_identity_prepare(void);

/* After install_allegro: the title (the library names the window after
 * the program until then), "Vorago", or "Vorago - " and `what` when it
 * is given and not empty (a replay says so); and what desktops read
 * beyond it: the process and the machine the window belongs to, and the
 * icon at every size. */
void window_identity_title(const char *what);

#endif
