/* The game's own handlers for the signals that end a program or continue
 * a stopped one.  They replace the library's, which tear the library down
 * inside the handler (or abort when its X lock is held): here a signal
 * only raises a request, and the main loop ends the game cleanly. */
#ifndef VORAGO_SIGNALS_H
#define VORAGO_SIGNALS_H

/* After install_allegro: SIGINT, SIGTERM, SIGHUP and SIGQUIT ask the
 * program to end with 128 + N; SIGCONT reports a continue after a stop. */
void signals_install(void);

/* During shutdown: a further ending signal changes nothing. */
void signals_ignore_quit(void);

#endif
