/* What the window system tells the game on the library's input thread:
 * the close button, the loss of the keyboard focus, and the loss of the
 * connection to the display.  The first two only raise requests for the
 * main loop; the last ends the program at once, on whichever thread met
 * it, since nothing of the library can be used any more. */
#ifndef VORAGO_WINDOW_EVENTS_H
#define VORAGO_WINDOW_EVENTS_H

/* After every display that opened: registers the callbacks and the
 * connection-loss handler, and marks the window's shared-memory segment
 * for removal, so that the system frees it however the program ends. */
void window_events_attach(void);

#endif
