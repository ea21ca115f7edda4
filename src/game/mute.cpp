/* The mute key, on top of the sound's own mute (platform/sound.h). */
#include <allegro.h>

#include "game/mute.h"
#include "platform/sound.h"

static bool m_down = false;

void mute_key_turn(void)
{
   bool down = key[KEY_M] != 0;
   if (down && !m_down)
      sound_mute(!sound_muted());
   m_down = down;
}
