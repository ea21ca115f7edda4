/* The game's own handlers for the signals that end a program or continue
 * a stopped one.  They replace the library's, which tear the library down
 * inside the handler (or abort when its X lock is held): here a signal
 * only raises a request, and the main loop ends the game cleanly. */
#ifndef VORAGO_SIGNALS_H
#define VORAGO_SIGNALS_H

/* Before install_allegro: holds the ending signals back while the library
 * starts, which its own handlers would tear down (or abort) half-way; the
 * threads it starts keep them blocked, so they come to the main thread.
 * Notes which of them the program was started with ignored.  SIGPIPE and
 * SIGXFSZ are ignored from here on: a write to a closed pipe or past the
 * file-size limit fails (EPIPE, EFBIG) and ends nothing. */
void signals_hold(void);

/* After install_allegro: SIGINT, SIGTERM, SIGHUP and SIGQUIT ask the
 * program to end with 128 + N, except those ignored at the start, which
 * stay ignored; SIGCONT reports a continue after a stop.  Signals held
 * back are delivered now. */
void signals_install(void);

/* During shutdown: a further ending signal changes nothing. */
void signals_ignore_quit(void);

#endif
