/* --verify: a recorded session played through the loop without display,
 * sound or clock, and the headless start it shares with the proof of the
 * kept descents. */
#ifndef VORAGO_VERIFY_H
#define VORAGO_VERIFY_H

/* The recorded session played, its scores printed on stdout.  The exit
 * status. */
int verify_main(void);

/* The library up without display, keyboard, timer or sound, the colours
 * of the default palette and the back buffer: enough to play through the
 * loop.  False after one line on stderr. */
bool verify_headless_start(void);

#endif
