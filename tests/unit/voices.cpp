/* The null-device sound driver and voice read-back for the sound tests. */
#include <ostream>

#include <allegro.h>
#include <allegro/internal/aintern.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/sound/sound.h"
#include "support.h"
#include "voices.h"

namespace {

/* Long enough that the explosion, which does not loop, is still playing
 * when a test reads it back: ten minutes at 1000 Hz. */
const int TEST_SAMPLE_FRAMES = 600000;

SAMPLE *silent_sample(void)
{
   SAMPLE *s = create_sample(16, 0, 1000, TEST_SAMPLE_FRAMES);
   unsigned short *d = static_cast<unsigned short *>(s->data);
   for (int i = 0; i < TEST_SAMPLE_FRAMES; i++)
      d[i] = 0x8000;   /* unsigned 16-bit silence */
   return s;
}

/* The library keeps the loop flag only with the physical voice. */
bool voice_loops(int v)
{
   for (int p = 0; p < digi_driver->voices; p++)
      if (_phys_voice[p].num == v)
         return (_phys_voice[p].playmode & PLAYMODE_LOOP) != 0;
   ADD_FAILURE() << "voice " << v << " has no physical voice";
   return false;
}

}  // namespace

std::vector<int> voices_of(const SAMPLE *s)
{
   std::vector<int> found;
   for (int v = 0; v < VIRTUAL_VOICES; v++)
      if (voice_check(v) == s)
         found.push_back(v);
   return found;
}

VOICE_STATE voice_state(const SAMPLE *s)
{
   std::vector<int> v = voices_of(s);
   if (v.size() != 1) {
      ADD_FAILURE() << "expected one voice for the sample, found " << v.size();
      return VOICE_STATE{-1, -1, -1, false};
   }
   return VOICE_STATE{voice_get_volume(v[0]), voice_get_pan(v[0]),
                      voice_get_frequency(v[0]), voice_loops(v[0])};
}

void SoundTest::SetUpTestSuite()
{
   set_config_string("sound", "alsa_device", "null");
   set_config_string("sound", "alsa_mixer_device", "null");
   /* The ALSA module keeps a few bytes of every start-up, and by exit it
    * is unloaded, so no suppression can name it. */
#if defined(__SANITIZE_ADDRESS__)
   __lsan_disable();
#endif
   int failed = install_sound(DIGI_ALSA, MIDI_NONE, NULL);
#if defined(__SANITIZE_ADDRESS__)
   __lsan_enable();
#endif
   ASSERT_EQ(failed, 0) << "the sound tests need the ALSA driver module: " << allegro_error;
   ASSERT_GT(digi_driver->voices, 0);
}

void SoundTest::TearDownTestSuite()
{
   remove_sound();
   set_config_string("sound", "alsa_device", NULL);
   set_config_string("sound", "alsa_mixer_device", NULL);
}

void SoundTest::SetUp()
{
   fresh_game();
   saved_[0] = game.snd_hum;
   saved_[1] = game.snd_jet;
   saved_[2] = game.snd_explode;
   game.snd_hum = silent_sample();
   game.snd_jet = silent_sample();
   game.snd_explode = silent_sample();
   sound_play(game.snd_hum, 0, 128, 1000, 1);
   sound_play(game.snd_jet, 0, 128, 2000, 1);
}

void SoundTest::TearDown()
{
   SAMPLE **mine[3] = {&game.snd_hum, &game.snd_jet, &game.snd_explode};
   for (int i = 0; i < 3; i++) {
      stop_sample(*mine[i]);
      destroy_sample(*mine[i]);
      *mine[i] = saved_[i];
   }
   release_keys();
}

bool operator==(const VOICE_STATE &a, const VOICE_STATE &b)
{
   return a.volume == b.volume && a.pan == b.pan && a.frequency == b.frequency
          && a.looping == b.looping;
}

void PrintTo(const VOICE_STATE &v, std::ostream *os)
{
   *os << "{volume " << v.volume << ", pan " << v.pan << ", frequency "
       << v.frequency << (v.looping ? ", looping}" : ", once}");
}
