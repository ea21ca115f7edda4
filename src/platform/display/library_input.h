/* The window system's events that already reached the library's
 * connection, handed to the library before a tick reads the keys. */
#ifndef VORAGO_LIBRARY_INPUT_H
#define VORAGO_LIBRARY_INPUT_H

/* If events wait on the library's connection, the library takes them now
 * (its keyboard state, its callbacks), on this thread; nothing when none
 * wait, or with no display. */
void library_input_take(void);

#endif
