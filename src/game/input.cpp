/* Keyboard reads for the ticks and the frames: the live keyboard with the
 * gamepad folded in, or the session standing in for them. */
#include <allegro.h>

#include "game/input.h"
#include "game/session.h"
#include "platform/gamepad.h"
#include "platform/recording.h"

/* The library stores -1 for a key that is down: test for non-zero.  A
 * recorded or replayed session sees every read. */
bool input_key(int k)
{
   bool live = key[k] != 0 || gamepad_key(k);
   if (session_mode == SESSION_PLAY)
      return live;
   return session_key(k, live);
}

bool input_shift(void)
{
   bool live = (key_shifts & KB_SHIFT_FLAG) != 0 || gamepad_shift();
   if (session_mode == SESSION_PLAY)
      return live;
   return session_key(REC_KEY_SHIFT, live);
}
