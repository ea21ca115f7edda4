/* Keyboard reads for the ticks and the frames: the live keyboard, or the
 * session standing in for it. */
#include <allegro.h>

#include "game/input.h"
#include "game/session.h"
#include "platform/recording.h"

/* The library stores -1 for a key that is down: test for non-zero.  A
 * recorded or replayed session sees every read. */
bool input_key(int k)
{
   if (session_mode == SESSION_PLAY)
      return key[k] != 0;
   return session_key(k, key[k] != 0);
}

bool input_shift(void)
{
   if (session_mode == SESSION_PLAY)
      return (key_shifts & KB_SHIFT_FLAG) != 0;
   return session_key(REC_KEY_SHIFT, (key_shifts & KB_SHIFT_FLAG) != 0);
}
