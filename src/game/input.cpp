/* Keyboard reads for the ticks and the frames: the live keyboard with the
 * gamepad folded in, or the session standing in for them. */
#include <allegro.h>

#include "game/input.h"
#include "game/session.h"
#include "platform/gamepad.h"
#include "platform/recording.h"

/* The library stores -1 for a key that is down: test for non-zero.  The
 * session sees every read: play keeps its recording in memory too. */
bool input_key(int k)
{
   return session_key(k, key[k] != 0 || gamepad_key(k));
}

bool input_shift(void)
{
   return session_key(REC_KEY_SHIFT, (key_shifts & KB_SHIFT_FLAG) != 0 || gamepad_shift());
}
