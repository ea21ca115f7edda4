/* Requests that reach the main loop from outside it: from signal handlers,
 * from the library's input thread (the close button, focus changes) and
 * from the start of a process continued after a stop.  Raising one is
 * lock-free and async-signal-safe, and wakes the main thread if it sleeps
 * on the tick clock; the loop takes them all at once, in one place. */
#ifndef VORAGO_REQUESTS_H
#define VORAGO_REQUESTS_H

#define REQUEST_QUIT        1   /* a signal asked the program to end */
#define REQUEST_CLOSE       2   /* the window's close button */
#define REQUEST_FOCUS_LOST  4   /* the window lost the keyboard focus */
#define REQUEST_CONTINUED   8   /* the process went on after a stop */
#define REQUEST_ESCAPE      16  /* ESC, in a tick that a held ENTER ends */
#define REQUESTS_ALL        31  /* every request there is */

/* Any thread or signal handler.  For REQUEST_QUIT use request_quit. */
void request_raise(int request);

/* A signal handler: the program is to end with 128 + signal.  The first
 * signal is the one that counts. */
void request_quit(int signal);

/* Main thread: the requests raised since the last take, as a bit set. */
int requests_take(void);

/* Whether a request is raised and not yet taken. */
bool requests_pending(void);

/* The exit status a quit signal asks for (128 + N), or 0 if none came. */
int requests_exit_status(void);

/* Forgets every request, taken or not (tests). */
void requests_clear(void);

#endif
