/* The game's sound driver through real SDL: SDL's "disk" output writes
 * every buffer the callback fills to a file, so what the library's mixer
 * made of a voice can be read back; and a scripted descent asks the same
 * of the driver's voices as of the library's own ALSA driver (on ALSA's
 * null device). */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <allegro.h>
#include <allegro/internal/aintern.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/main_loop.h"
#include "platform/sound/sound.h"
#include "platform/sound/sound_server.h"
#include "support.h"

namespace {

long file_size(const std::string &name)
{
   struct stat st;
   return stat(name.c_str(), &st) == 0 ? (long)st.st_size : 0;
}

/* Waits until the file holds at least `bytes`; false after 20 s. */
bool wait_for_size(const std::string &name, long bytes)
{
   for (int i = 0; i < 2000 && file_size(name) < bytes; i++)
      usleep(10000);
   return file_size(name) >= bytes;
}

/* Installs the sound with the game's driver first, as the game does, SDL
 * using the output named. */
void install_with_sdl_output(const char *output)
{
   setenv("SDL_AUDIODRIVER", output, 1);
   sound_server_register();
   ASSERT_EQ(install_sound(DIGI_AUTODETECT, MIDI_NONE, NULL), 0) << allegro_error;
   ASSERT_EQ(digi_driver->id, DIGI_SOUND_SERVER) << "installed: " << digi_driver->name;
}

}  // namespace

/* Silence, then the voice mixed (a constant sample gives a constant frame),
 * then silence once it stops:
 * every byte SDL's output got came from the library's mixer. */
TEST(SoundServer, SdlsOutputIsTheLibrarysMixOfTheVoices)
{
   std::string out = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") +
                     "/vorago-sound-server-" + std::to_string(getpid()) + ".raw";
   unlink(out.c_str());
   setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
   const long block = SOUND_SERVER_FRAMES * 4;
   install_with_sdl_output("disk");
   ASSERT_TRUE(wait_for_size(out, 2 * block)) << "SDL wrote no silence before the voice";

   SAMPLE *s = create_sample(16, 0, SOUND_SERVER_RATE, SOUND_SERVER_RATE);
   unsigned short *d = static_cast<unsigned short *>(s->data);
   for (int i = 0; i < SOUND_SERVER_RATE; i++)
      d[i] = 0x8000 + 6000;
   int voice = play_sample(s, 255, 128, 1000, 1);
   long playing_from = file_size(out);
   ASSERT_TRUE(wait_for_size(out, playing_from + 4 * block)) << "the voice was not mixed";
   EXPECT_GT(voice_get_position(voice), 0);
   stop_sample(s);
   long stopped_at = file_size(out);
   ASSERT_TRUE(wait_for_size(out, stopped_at + 3 * block)) << "no output after the stop";
   remove_sound();
   destroy_sample(s);
   unsetenv("SDL_DISKAUDIOFILE");

   FILE *f = fopen(out.c_str(), "rb");
   ASSERT_NE(f, nullptr);
   std::vector<int16_t> pcm(file_size(out) / 2);
   ASSERT_EQ(fread(pcm.data(), 2, pcm.size(), f), pcm.size());
   fclose(f);
   unlink(out.c_str());
   EXPECT_EQ(pcm.size() * 2 % block, 0u) << "SDL got a part of a block";

   /* zeros, the voice's frame, zeros: three runs, in that order */
   size_t frames = pcm.size() / 2, i = 0;
   while (i < frames && pcm[2 * i] == 0 && pcm[2 * i + 1] == 0)
      i++;
   ASSERT_LT(i, frames) << "the voice was never heard";
   int16_t left = pcm[2 * i], right = pcm[2 * i + 1];
   EXPECT_TRUE(left > 0 && right > 0) << left << ", " << right;
   size_t first = i;
   while (i < frames && pcm[2 * i] == left && pcm[2 * i + 1] == right)
      i++;
   EXPECT_GE(i - first, (size_t)(3 * SOUND_SERVER_FRAMES)) << "the voice's frame varied";
   size_t rest = i;
   while (i < frames && pcm[2 * i] == 0 && pcm[2 * i + 1] == 0)
      i++;
   EXPECT_EQ(i, frames) << "frame " << i << " after the stop is " << pcm[2 * i];
   EXPECT_GE(frames - rest, (size_t)(2 * SOUND_SERVER_FRAMES));
}

namespace {

/* What the library asks of the driver's voices, logged by wrappers put in
 * the installed driver's table; what they read back is left out, as it
 * depends on how far mixing has gone. */
std::vector<std::string> voice_log;
DIGI_DRIVER real_driver;

const char *sample_name(const SAMPLE *s)
{
   return s == game.snd_hum ? "hum" : s == game.snd_jet ? "jet"
          : s == game.snd_explode ? "explode" : "other";
}

void log_call(const char *what, int voice, int a = 0, int b = 0)
{
   voice_log.push_back(std::string(what) + " " + std::to_string(voice) + " " +
                       std::to_string(a) + " " + std::to_string(b));
}

void init_voice(int v, const SAMPLE *s)
{
   voice_log.push_back(std::string("init ") + std::to_string(v) + " " + sample_name(s));
   real_driver.init_voice(v, s);
}
void release_voice(int v) { log_call("release", v); real_driver.release_voice(v); }
void start_voice(int v) { log_call("start", v); real_driver.start_voice(v); }
void stop_voice(int v) { log_call("stop", v); real_driver.stop_voice(v); }
void loop_voice(int v, int m) { log_call("loop", v, m); real_driver.loop_voice(v, m); }
void set_position(int v, int p) { log_call("position", v, p); real_driver.set_position(v, p); }
void set_volume(int v, int x) { log_call("volume", v, x); real_driver.set_volume(v, x); }
void ramp_volume(int v, int t, int x) { log_call("ramp", v, t, x); real_driver.ramp_volume(v, t, x); }
void set_frequency(int v, int x) { log_call("frequency", v, x); real_driver.set_frequency(v, x); }
void sweep_frequency(int v, int t, int x)
{
   log_call("sweep", v, t, x);
   real_driver.sweep_frequency(v, t, x);
}
void set_pan(int v, int x) { log_call("pan", v, x); real_driver.set_pan(v, x); }

void log_voice_calls(void)
{
   real_driver = *digi_driver;
   digi_driver->init_voice = init_voice;
   digi_driver->release_voice = release_voice;
   digi_driver->start_voice = start_voice;
   digi_driver->stop_voice = stop_voice;
   digi_driver->loop_voice = loop_voice;
   digi_driver->set_position = set_position;
   digi_driver->set_volume = set_volume;
   digi_driver->ramp_volume = ramp_volume;
   digi_driver->set_frequency = set_frequency;
   digi_driver->sweep_frequency = sweep_frequency;
   digi_driver->set_pan = set_pan;
}

void unlog_voice_calls(void)
{
   DIGI_DRIVER *d = digi_driver;
   *d = real_driver;
}

/* Start-up's two loops, then a descent: ENTER, LEFT held into the wall,
 * the wreck, ENTER again and a little flight; every call the library
 * made of the driver's voices. */
std::vector<std::string> scripted_descent(void)
{
   voice_log.clear();
   log_voice_calls();
   fresh_game();
   sound_play(game.snd_hum, 0, 128, 1000, 1);
   sound_play(game.snd_jet, 0, 128, 2000, 1);
   struct STEP {
      int turns, ticks, key;
   } steps[] = {{2, 1, 0}, {1, 1, KEY_ENTER}, {2, 2, 0}, {60, 4, KEY_LEFT}, {10, 4, 0},
                {1, 1, KEY_ENTER}, {5, 3, KEY_UP}};
   bool wrecked = false;
   for (const STEP &s : steps)
      for (int t = 0; t < s.turns; t++) {
         release_keys();
         if (s.key)
            key[s.key] = -1;
         tick_count = s.ticks;
         if (loop_turn()) {
            end_descent();
            start_descent();
         }
         wrecked = wrecked || game.mode == MODE_WRECKED;
      }
   release_keys();
   EXPECT_TRUE(wrecked) << "the script never crashed";
   EXPECT_EQ(game.mode, MODE_FLYING);
   stop_sample(game.snd_hum);
   stop_sample(game.snd_jet);
   stop_sample(game.snd_explode);
   unlog_voice_calls();
   return voice_log;
}

}  // namespace

TEST(SoundServer, ScriptedDescentAsksTheSameOfTheVoicesAsTheLibrarysDriver)
{
   set_config_string("sound", "alsa_device", "null");
   set_config_string("sound", "alsa_mixer_device", "null");
#if defined(__SANITIZE_ADDRESS__)
   __lsan_disable();
#endif
   int failed = install_sound(DIGI_ALSA, MIDI_NONE, NULL);
#if defined(__SANITIZE_ADDRESS__)
   __lsan_enable();
#endif
   ASSERT_EQ(failed, 0) << "needs the library's ALSA driver module: " << allegro_error;
   std::vector<std::string> library = scripted_descent();
   remove_sound();
   set_config_string("sound", "alsa_device", NULL);
   set_config_string("sound", "alsa_mixer_device", NULL);

   install_with_sdl_output("dummy");
   std::vector<std::string> own = scripted_descent();
   remove_sound();

   ASSERT_GT(library.size(), 10u);
   ASSERT_EQ(library.size(), own.size());
   for (size_t i = 0; i < library.size(); i++)
      EXPECT_EQ(library[i], own[i]) << "call " << i;
}
