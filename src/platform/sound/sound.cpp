/* Loading and playing the sound cues. */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/process/test_log.h"
#include "platform/sound/sound.h"
#include "platform/sound/sound_file.h"
#include "platform/sound/sound_server.h"
#include "platform/sound/wav_check.h"

namespace {

/* The library's reader makes a sample of the judged bytes: it must be the
 * one the judge foresaw, which also means frames and a rate above 0. */
const char *judge_sample(const SAMPLE *s, const WAV_INFO *info)
{
   if (!s)
      return "the library could not read it";
   if (s->bits != info->bits || (s->stereo != 0) != (info->channels == 2) ||
       s->freq != info->freq || s->len != info->frames)
      return "read differently from its header";
   return nullptr;
}

}  // namespace

/* The library misreads some broken files, or reads them into samples that
 * cannot be played, so it gets only files the judge has passed.  The file
 * is read once: the library makes the sample of the very bytes judged. */
SAMPLE *sound_load(const char *name)
{
   WAV_INFO info;
   SAMPLE *s = nullptr;
   std::vector<unsigned char> bytes;
   const char *why = sound_file_read(name, &bytes);
   if (!why)
      why = wav_check(bytes.data(), bytes.size(), &info);
   if (!why) {
      s = sample_from_bytes(bytes.data(), bytes.size());
      why = judge_sample(s, &info);
   }
   if (why) {
      destroy_sample(s);
      fprintf(stderr, "vorago: %s: %s; that sound stays silent\n", name, why);
      return nullptr;
   }
   return s;
}

/* The level each cue was last set to, so that a pause can silence the
 * loops, and the mute every voice, and put them back as they were. */
typedef struct LOOP_LEVEL {
   int vol, pan, freq;
} LOOP_LEVEL;

static LOOP_LEVEL hum_level, jet_level, explode_level;
static bool loops_held, muted, quiet;
static int volume = 100;

static LOOP_LEVEL *level_of(SAMPLE *s)
{
   return s == game.snd_hum ? &hum_level : s == game.snd_jet ? &jet_level
          : s == game.snd_explode ? &explode_level : nullptr;
}

static void remember_level(SAMPLE *s, int vol, int pan, int freq)
{
   LOOP_LEVEL *l = level_of(s);
   if (l)
      *l = LOOP_LEVEL{vol, pan, freq};
}

/* The volume the library gets for a cue the game plays or adjusts. */
static int heard(int vol)
{
   return muted ? 0 : vol * volume / 100;
}

/* The voice keeps playing at its place in the sample; only its level
 * changes, so nothing restarts and nothing is cut. */
static void set_heard_level(SAMPLE *s, int loop, bool held)
{
   const LOOP_LEVEL *l = level_of(s);
   if (s && l)
      adjust_sample(s, held ? 0 : heard(l->vol), l->pan, l->freq, loop);
}

void sound_hold_loops(bool hold)
{
   loops_held = hold;
   set_heard_level(game.snd_hum, 1, hold);
   set_heard_level(game.snd_jet, 1, hold);
}

void sound_mute(bool mute)
{
   if (mute == muted)
      return;
   muted = mute;
   test_log_line(mute ? "sound muted" : "sound back");
   set_heard_level(game.snd_hum, 1, loops_held);
   set_heard_level(game.snd_jet, 1, loops_held);
   /* A sample that is not playing has no voice: the library skips it. */
   set_heard_level(game.snd_explode, 0, false);
}

bool sound_muted(void)
{
   return muted;
}

void sound_set_volume(int percent)
{
   if (percent == volume)
      return;
   volume = percent;
   char line[32];
   snprintf(line, sizeof line, "sound volume %d", percent);
   test_log_line(line);
   set_heard_level(game.snd_hum, 1, loops_held);
   set_heard_level(game.snd_jet, 1, loops_held);
   set_heard_level(game.snd_explode, 0, false);
}

int sound_volume(void)
{
   return volume;
}

void sound_quiet(bool q)
{
   quiet = q;
}

/* The library's ALSA buffer is alsa_fragsize x alsa_numfrags frames; its
 * default, 5 x 1024, is heard as a lag of about 90 ms through PulseAudio.
 * 3 x 640 frames holds 44 ms at 44.1 kHz, kept about 25 ms full
 * (bench/sound_latency.sh measures it).  The
 * settings go in as override data, which the library never writes back
 * to a file; one the player set in allegro.cfg is left to win. */
void sound_choose_buffer(void)
{
   std::string text = "[sound]\n";
   if (!get_config_string("sound", "alsa_fragsize", nullptr))
      text += "alsa_fragsize = " + std::to_string(SOUND_FRAGMENT_FRAMES) + "\n";
   if (!get_config_string("sound", "alsa_numfrags", nullptr))
      text += "alsa_numfrags = " + std::to_string(SOUND_FRAGMENTS) + "\n";
   override_config_data(text.c_str(), (int)text.size());
}

/* With no sound device the library falls back to silence by itself; a
 * failure of install_sound means even that did not start. */
void sound_install(void)
{
   sound_choose_buffer();
   sound_server_quiet_alsa();
   sound_server_register();
   if (install_sound(DIGI_AUTODETECT, MIDI_NONE, NULL) != 0)
      fprintf(stderr, "vorago: cannot start the sound: %s; playing in silence\n",
              allegro_error);
   else if (digi_driver->id == DIGI_NONE)
      fprintf(stderr, "vorago: no sound output could be opened; playing in silence\n");
}

bool sound_in_library_rounds(void)
{
   return digi_driver && digi_driver->id != DIGI_NONE && digi_driver->id != DIGI_SOUND_SERVER;
}

/* The sounds lie in VORAGO_SOUND_DIR, which the installed launcher sets,
 * or else (a run from the build folder) in the working directory, under
 * their bare names.  The working directory is never changed: file names
 * on the command line mean what they mean where the user is. */
static std::string sound_path(const char *name)
{
   const char *dir = getenv("VORAGO_SOUND_DIR");
   if (!dir || !dir[0])
      return name;
   std::string path = dir;
   if (path.back() != '/')
      path += '/';
   return path + name;
}

void start_sounds(void)
{
   game.snd_hum = sound_load(sound_path("hum.wav").c_str());
   game.snd_jet = sound_load(sound_path("jet.wav").c_str());
   game.snd_explode = sound_load(sound_path("explode.wav").c_str());
   /* Both loops run silently for the whole run; flight only adjusts them. */
   sound_play(game.snd_hum, 0, 128, 1000, 1);
   sound_play(game.snd_jet, 0, 128, 2000, 1);
}

void free_sounds(void)
{
   destroy_sample(game.snd_hum);
   destroy_sample(game.snd_jet);
   destroy_sample(game.snd_explode);
   game.snd_hum = game.snd_jet = game.snd_explode = nullptr;
}

void sound_play(SAMPLE *s, int vol, int pan, int freq, int loop)
{
   if (quiet)
      return;
   test_log_sound("play", s, vol, pan, freq, loop);
   if (s) {
      play_sample(s, heard(vol), pan, freq, loop);
      remember_level(s, vol, pan, freq);
   }
}

void sound_adjust(SAMPLE *s, int vol, int pan, int freq, int loop)
{
   if (quiet)
      return;
   test_log_sound("adjust", s, vol, pan, freq, loop);
   if (s) {
      adjust_sample(s, heard(vol), pan, freq, loop);
      remember_level(s, vol, pan, freq);
   }
}
