/* A hold on the process's end: while the main thread writes a file that
 * must be whole (a kept descent), a thread that would end the process at
 * once (a lost display) waits for it to finish first. */
#ifndef VORAGO_EXIT_HOLD_H
#define VORAGO_EXIT_HOLD_H

/* Main thread: true before the write, false after it. */
void exit_hold(bool held);

/* Any thread, before it ends the process with _exit: returns once no
 * hold is on, or after a few seconds all the same. */
void exit_hold_wait(void);

#endif
