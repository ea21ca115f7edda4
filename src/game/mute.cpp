/* The sound keys, on top of the sound's own mute and volume
 * (platform/sound/sound.h); each change is kept (settings.h). */
#include <algorithm>

#include "game/input.h"
#include "game/mute.h"
#include "game/settings.h"
#include "platform/sound/sound.h"

static bool m_down = false;

void mute_key_turn(void)
{
   /* A tap between two turns counts as held through this one. */
   bool down = input_mute_held() || input_mute_pressed();
   if (down && !m_down) {
      sound_mute(!sound_muted());
      settings_keep_sound();
   }
   m_down = down;
   int steps = input_volume_pressed();
   if (steps == 0)
      return;
   int volume = std::min(100, std::max(0, sound_volume() + steps * VOLUME_STEP));
   if (volume != sound_volume()) {
      sound_set_volume(volume);
      settings_keep_sound();
   }
}
