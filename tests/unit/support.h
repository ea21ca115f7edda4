/* Shared set-up for the unit tests. */
#ifndef VORAGO_TEST_SUPPORT_H
#define VORAGO_TEST_SUPPORT_H

#include "game/game.h"

/* Program-start and descent-start values, no keys down, no ticks pending,
 * a cleared buffer and the sound handles the test run loaded. */
void fresh_game(void);

/* Waits until the library has handled every X event the display's last
 * change brought (focus loss, keys let go). */
void settle_display(void);

/* Releases every key and SHIFT, and forgets every kept press. */
void release_keys(void);

/* Path of a file in the source tree. */
const char *source_path(const char *relative);

#endif
