/* Start-up, the tick clock and shutdown. */
#ifndef VORAGO_STARTUP_H
#define VORAGO_STARTUP_H

/* The program's main routine; its result is the exit status. */
int game_main(void);

/* The timer callback: one more tick pending, and the main loop woken if
 * it sleeps waiting for one. */
void tick_handler(void);

/* The five colours, from the palette now in force. */
void take_colours(void);

#endif
