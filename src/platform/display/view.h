/* A view: one way the 640x480 frame reaches the window.  display.cpp
 * chooses one when it opens the display and from then on calls only
 * that one: the library's own window (library_view), the picture the X
 * server enlarges (scaled_view), or none at all (--verify and the
 * proofs). */
#ifndef VORAGO_VIEW_H
#define VORAGO_VIEW_H

#include <allegro.h>

typedef struct VIEW VIEW;
struct VIEW {
   /* Full screen or a window, the first time or after a failed switch
    * closed the display.  Returns the view that serves from now on: this
    * one, or the one it handed over to; NULL when set_gfx_mode failed
    * (the old display is then closed, as for any failed switch). */
   const VIEW *(*open)(bool fullscreen);
   /* Whether full screen can hold the whole picture, the size it would
    * have in *w, *h; true when the display cannot say. */
   bool (*fullscreen_fits)(int *w, int *h);
   /* The size of the window open(false) opens. */
   void (*window_size)(int *w, int *h);
   /* Before the ticks read the keys (display_take_input). */
   void (*take_input)(void);
   /* Once the display and the sound have started (display_spare_rounds). */
   void (*spare_rounds)(bool sound_in_rounds);
   /* The frame to the window, while a display is open. */
   void (*show)(BITMAP *frame);
   /* Closes what the view opened beside the library's display; before
    * the library exits.  The view may be opened again after. */
   void (*release)(void);
};

#endif
