/* The mute key, on top of the sound's own mute (platform/sound/sound.h). */
#include <allegro.h>

#include "game/input.h"
#include "game/mute.h"
#include "platform/sound/sound.h"

static bool m_down = false;

void mute_key_turn(void)
{
   /* A tap between two turns counts as held through this one. */
   bool down = key[KEY_M] != 0 || input_mute_pressed();
   if (down && !m_down)
      sound_mute(!sound_muted());
   m_down = down;
}
