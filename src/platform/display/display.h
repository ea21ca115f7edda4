/* The display: opening it, switching between window and full screen, and
 * copying a finished frame to it.  A failed mode switch has already closed
 * the old display, so nothing outside this file touches the screen. */
#ifndef VORAGO_DISPLAY_H
#define VORAGO_DISPLAY_H

#include <allegro.h>

/* The start-up window, 640x480 at 8 bits per pixel.  False, after one line
 * on stderr, when it cannot be opened. */
bool display_open(void);

/* F and W: reopen full screen or windowed.  F on a desktop smaller than
 * the picture shows it smaller; with a scale, on a monitor smaller than
 * it, F leaves the game in its window with one line.
 * When the requested mode fails,
 * the mode the game was in is reopened (or else a window), and one line
 * says what failed and what the game is in now; when nothing opens, one
 * line says so and display_is_open() turns false. */
void display_switch(bool fullscreen);

/* --verify plays without a display: from here on F and W do nothing and
 * the display counts as open. */
void display_go_headless(void);

/* A failed mode switch has already closed the old display. */
bool display_is_open(void);

/* Before the ticks read the keys: with a scale, the library takes the
 * key events already sent to it now rather than in its input thread's
 * next round; without one, nothing. */
void display_take_input(void);

/* Once the display and the sound have started.  With a scale whose
 * picture the server shows, the library's connection carries events
 * alone and each turn takes them: unless the library's own sound driver
 * writes in the library's input rounds (sound_in_rounds), those rounds,
 * now only a fallback, wake the process less often. */
void display_spare_rounds(bool sound_in_rounds);

/* Copies the frame to the screen, if one is open. */
void display_show(BITMAP *frame);

/* Shutdown: the display's own bitmaps and connections go; the library
 * must still be up. */
void display_release(void);

#endif
