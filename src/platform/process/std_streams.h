/* Standard input, output and error, made safe before the library starts.
 * A launcher or daemon may start the game with one of them closed: the
 * next file opened (the X connection) would take its number, and the
 * game's and ALSA's lines on stderr would go into the X protocol stream.
 * A stderr whose reader has gone would kill the game with SIGPIPE at its
 * first line. */
#ifndef VORAGO_STD_STREAMS_H
#define VORAGO_STD_STREAMS_H

/* Opens /dev/null onto each of fds 0, 1 and 2 that is closed, and ignores
 * SIGPIPE, so that a write to a pipe with no reader fails with EPIPE
 * instead of ending the process.  False when /dev/null cannot be opened
 * (the closed streams stay closed). */
bool std_streams_guard(void);

/* After what the program prints on stdout (--help, --version, --verify's
 * scores): flushes it and, when the output was lost (a write failed, as
 * on /dev/full, or stdout was closed, even if std_streams_guard filled
 * it since), says so in one line on stderr and returns false. */
bool stdout_finish(void);

#endif
