/* The library's mixer behind SDL's audio.  SDL's audio thread calls fill()
 * whenever the server wants sound; fill() runs the library's mixer, and
 * _mix_some_samples takes the mixer's own mutex (made by _mixer_init,
 * private to the library) around its work on the voices, the same mutex
 * the main thread's voice calls take when they claim or free a voice.
 * The library's ALSA driver mixes from its background thread the same
 * way, with no other lock. */
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <SDL.h>
#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <allegro/platform/aintunix.h>
#include <dlfcn.h>
#include <pthread.h>

#include "platform/sound/sound_server.h"

namespace {

SDL_AudioDeviceID device;
/* One block of the mixer's output and how much of it is still to go: SDL
 * asks for the block size it was given, but whatever it asks is served. */
std::vector<int16_t> block;
size_t block_left;
char description[128];

void fill(void *, Uint8 *out, int bytes)
{
   size_t block_bytes = block.size() * sizeof block[0];
   while (bytes > 0) {
      if (block_left == 0) {
         _mix_some_samples((uintptr_t)block.data(), 0, TRUE);
         block_left = block_bytes;
      }
      size_t n = block_left < (size_t)bytes ? block_left : (size_t)bytes;
      memcpy(out, (const char *)block.data() + (block_bytes - block_left), n);
      out += n;
      bytes -= (int)n;
      block_left -= n;
   }
}

void close_device(void)
{
   SDL_CloseAudioDevice(device);
   device = 0;
   SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void say_error(void)
{
   ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, SDL_GetError());
}

bool open_device(void);

/* The stream carries the game's name and role to the server.  The device
 * opens here, in detection, so that a server that cannot be reached sends
 * the library on to its own drivers; init cannot fail but for memory. */
int server_detect(int input)
{
   if (input)
      return FALSE;
   if (device)
      return TRUE;
   SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
   SDL_SetHint(SDL_HINT_APP_NAME, "Vorago");
   SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Vorago");
   SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Vorago");
   SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "game");
   /* SDL 2.26 hands the role to PipeWire only; PulseAudio's client library
    * takes it from the environment, and gives the stream its client's. */
   setenv("PULSE_PROP_media.role", "game", 0);
   /* SDL's threads (the audio callback's, the server's hotplug watcher)
    * take no signal: as with the library's own threads, signals are the
    * main thread's.  They inherit the mask they are started with. */
   sigset_t all, was;
   sigfillset(&all);
   pthread_sigmask(SIG_BLOCK, &all, &was);
   bool opened = open_device();
   pthread_sigmask(SIG_SETMASK, &was, nullptr);
   return opened ? TRUE : FALSE;
}

bool open_device(void)
{
   if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      say_error();
      return false;
   }
   SDL_AudioSpec want = {};
   want.freq = SOUND_SERVER_RATE;
   want.format = AUDIO_S16SYS;
   want.channels = 2;
   want.samples = SOUND_SERVER_FRAMES;
   want.callback = fill;
   SDL_AudioSpec have;
   device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
   if (!device) {
      say_error();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
   }
   return true;
}

void server_exit(int input);

int server_buffer_size(void)
{
   return SOUND_SERVER_FRAMES;
}

/* The mixer mixes 16-bit stereo blocks of SOUND_SERVER_FRAMES, signed as
 * SDL takes them; the first is mixed when SDL first asks. */
int server_init(int input, int voices);

DIGI_DRIVER driver = {
   DIGI_SOUND_SERVER, "", "", "SDL audio",
   0, 0, MIXER_MAX_SFX, MIXER_DEF_SFX,
   server_detect, server_init, server_exit,
   nullptr, nullptr,
   nullptr, nullptr, server_buffer_size,
   _mixer_init_voice, _mixer_release_voice, _mixer_start_voice, _mixer_stop_voice,
   _mixer_loop_voice,
   _mixer_get_position, _mixer_set_position,
   _mixer_get_volume, _mixer_set_volume, _mixer_ramp_volume, _mixer_stop_volume_ramp,
   _mixer_get_frequency, _mixer_set_frequency, _mixer_sweep_frequency,
   _mixer_stop_frequency_sweep,
   _mixer_get_pan, _mixer_set_pan, _mixer_sweep_pan, _mixer_stop_pan_sweep,
   _mixer_set_echo, _mixer_set_tremolo, _mixer_set_vibrato,
   0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

int server_init(int input, int voices)
{
   if (input)
      return -1;
   driver.voices = voices;
   if (_mixer_init(SOUND_SERVER_FRAMES * 2, SOUND_SERVER_RATE, TRUE, TRUE, &driver.voices) != 0) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, "Can not init software mixer");
      close_device();
      return -1;
   }
   block.assign(SOUND_SERVER_FRAMES * 2, 0);
   block_left = 0;
   snprintf(description, sizeof description, "SDL audio (%s), %d Hz, 16 bits, stereo",
            SDL_GetCurrentAudioDriver(), SOUND_SERVER_RATE);
   driver.desc = description;
   SDL_PauseAudioDevice(device, 0);
   return 0;
}

/* Closing the device waits for a callback under way to return, so the
 * mixer is never taken away from under it. */
void server_exit(int input)
{
   if (input || !device)
      return;
   close_device();
   _mixer_exit();
   block.clear();
}

/* The ALSA library's error handler has this shape. */
typedef void (*ALSA_ERROR_HANDLER)(const char *, int, const char *, int, const char *, ...);

void alsa_says_nothing(const char *, int, const char *, int, const char *, ...)
{
}

}  // namespace

void sound_server_register(void)
{
   static bool registered;
   if (!registered)
      _unix_register_digi_driver(DIGI_SOUND_SERVER, &driver, TRUE, TRUE);
   registered = true;
}

/* The library's ALSA module and SDL's ALSA output share the one copy of
 * the ALSA library in the process, and so its error handler.  Without
 * the ALSA library there is nothing to silence. */
void sound_server_quiet_alsa(void)
{
   void *alsa = dlopen("libasound.so.2", RTLD_NOW);
   if (!alsa)
      return;
   typedef int (*SET_HANDLER)(ALSA_ERROR_HANDLER);
   SET_HANDLER set = reinterpret_cast<SET_HANDLER>(dlsym(alsa, "snd_lib_error_set_handler"));
   if (set)
      set(alsa_says_nothing);
}
