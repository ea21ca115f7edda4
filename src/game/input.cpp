/* Keyboard reads for the ticks and the frames: the live keyboard. */
#include <allegro.h>

#include "game/input.h"

/* The library stores -1 for a key that is down: test for non-zero. */
bool input_key(int k)
{
   return key[k] != 0;
}

bool input_shift(void)
{
   return (key_shifts & KB_SHIFT_FLAG) != 0;
}
