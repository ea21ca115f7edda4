/* The game run again as a helper process, its standard output read
 * without ever waiting on it: work that replays a recording through the
 * game's one loop and record cannot run beside a game in play, so the
 * game asks a second copy of itself. */
#ifndef VORAGO_SELF_RUN_H
#define VORAGO_SELF_RUN_H

#include <string>

/* The program started: this process's own, unless a test names another. */
extern const char *self_run_program;

/* Starts the program with one option, its stdout a pipe, its stdin
 * /dev/null, its stderr this one's and no other descriptor, the signals
 * at their defaults; it dies with this process.  False (with errno) when
 * it could not start (a program that cannot be run ends at once with
 * status 127); one runs at a time. */
bool self_run_start(const char *option);

/* Takes what it wrote since the last call, never waiting.  1: it has
 * ended, *out holds all it wrote and *status its exit status (-1 when a
 * signal ended it, or it wrote far more than it should); 0: still
 * running; -1: none was started. */
int self_run_poll(std::string *out, int *status);

/* Ends one still running (the screen that asked closed, or shutdown),
 * waiting a second at most. */
void self_run_stop(void);

#endif
