/* The game's own handlers for the signals that end a program or continue
 * a stopped one.  They replace the library's, which tear the library down
 * inside the handler (or abort when its X lock is held): here a signal
 * only raises a request, and the main loop ends the game cleanly. */
#ifndef VORAGO_SIGNALS_H
#define VORAGO_SIGNALS_H

/* First thing in main: SIGXFSZ is ignored, so that a write past the
 * file-size limit fails with EFBIG, as one to a full disk fails with
 * ENOSPC, and meets the same handling (a line, and the game plays on);
 * the sound library's PulseAudio client sizes a 64 MiB memory file at
 * start, and falls back by itself when it cannot. */
void signals_ignore_file_limit(void);

/* Before install_allegro: holds the ending signals back while the library
 * starts, which its own handlers would tear down (or abort) half-way; the
 * threads it starts keep them blocked, so they come to the main thread.
 * Notes which of them the program was started with ignored.  SIGPIPE is
 * ignored from here on: a write to a closed pipe or socket fails (EPIPE)
 * and ends nothing. */
void signals_hold(void);

/* After install_allegro: SIGINT, SIGTERM, SIGHUP and SIGQUIT ask the
 * program to end with 128 + N, except those ignored at the start, which
 * stay ignored; SIGCONT reports a continue after a stop.  Signals held
 * back are delivered now. */
void signals_install(void);

/* During shutdown: a further ending signal changes nothing. */
void signals_ignore_quit(void);

#endif
