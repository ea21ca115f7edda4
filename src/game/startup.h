/* Start-up, the tick clock and shutdown. */
#ifndef VORAGO_STARTUP_H
#define VORAGO_STARTUP_H

/* The program's main routine; its result is the exit status. */
int game_main(void);

/* --verify: the recorded session played through the loop without display,
 * sound or clock, its scores printed on stdout.  The exit status. */
int verify_main(void);

/* The library up without display, keyboard, timer or sound, the colours
 * of the default palette and the back buffer: enough to play through the
 * loop.  False after one line on stderr. */
bool headless_start(void);

/* The timer callback: one more tick pending, and the main loop woken if
 * it sleeps waiting for one. */
void tick_handler(void);

/* The five colours, from the palette now in force. */
void take_colours(void);

#endif
