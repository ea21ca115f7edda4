/* The window system's events that already reached the library's
 * connection, handed to the library before a tick reads the keys. */
#ifndef VORAGO_LIBRARY_INPUT_H
#define VORAGO_LIBRARY_INPUT_H

/* If events wait on the library's connection, the library takes them now
 * (its keyboard state, its callbacks), on this thread; nothing when none
 * wait, or with no display. */
void library_input_take(void);

/* Once every turn takes the events itself and nothing else goes by the
 * library's connection, the library's input thread need not wake for a
 * round every 10 ms: from its next round on it wakes about every 40 ms. */
void library_input_rounds_rare(void);

#endif
