/* The library's mixer behind SDL's audio.  SDL's audio thread calls fill()
 * whenever the server wants sound; fill() runs the library's mixer, and
 * _mix_some_samples takes the mixer's own mutex (made by _mixer_init,
 * private to the library) around its work on the voices, the same mutex
 * the main thread's voice calls take when they claim or free a voice.
 * The library's ALSA driver mixes from its background thread the same
 * way, with no other lock.
 *
 * SDL's device is opened, watched and closed by a keeper thread alone: a
 * server that stops answering holds up the keeper, never the game.  A
 * server that goes away is waited for, and the device opened again when
 * it is back, with the mixer's voices playing on where they were. */
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include <SDL.h>
#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <allegro/platform/aintunix.h>
#include <dlfcn.h>
#include <pthread.h>

#include "platform/process/sdl_thread.h"
#include "platform/sound/sound_server.h"

/* The driver table and the mixer's helpers are the library's private
 * parts, laid out as in this release: checked at build time against the
 * headers, and when the driver is registered against the library loaded. */
#if ALLEGRO_VERSION != 4 || ALLEGRO_SUB_VERSION != 4 || ALLEGRO_WIP_VERSION != 3
#error "sound_server.cpp uses Allegro 4.4.3's private parts: check each use against this release"
#endif

namespace {

/* How long the game waits for the server: detection for the first answer
 * (a stopped server never answers), and the end for the keeper to close
 * the device; how often the keeper looks at the device, and tries again
 * once the server has gone. */
const int OPEN_WAIT_MS = 1000;
const int CLOSE_WAIT_MS = 400;
const int WATCH_MS = 200;
const int RETRY_MS = 1000;

/* One block of the mixer's output and how much of it is still to go: SDL
 * asks for the block size it was given, but whatever it asks is served.
 * A plain array: a callback still running as the process ends (a keeper
 * left behind on a stopped server) never meets a freed block. */
int16_t block[SOUND_SERVER_FRAMES * 2];
size_t block_left;
char description[128];

void fill(void *, Uint8 *out, int bytes)
{
   const size_t block_bytes = sizeof block;
   while (bytes > 0) {
      if (block_left == 0) {
         _mix_some_samples((uintptr_t)block, 0, TRUE);
         block_left = block_bytes;
      }
      size_t n = block_left < (size_t)bytes ? block_left : (size_t)bytes;
      memcpy(out, (const char *)block + (block_bytes - block_left), n);
      out += n;
      bytes -= (int)n;
      block_left -= n;
   }
}

/* What the keeper and the main thread share, under keeper_lock. */
enum FIRST_ANSWER { ANSWER_NONE, ANSWER_OPEN, ANSWER_FAILED };

pthread_mutex_t keeper_lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t keeper_changed;
pthread_t keeper;
bool installed;              /* the main thread's: a keeper was started */
bool keeper_running;
bool keeper_stop;
bool mixing;                 /* the mixer is ready: the device may play */
FIRST_ANSWER first_answer;
char first_error[ALLEGRO_ERROR_SIZE];

/* The keeper's own. */
SDL_AudioDeviceID device;
bool playing;

void close_device(void)
{
   if (!device)
      return;
   SDL_CloseAudioDevice(device);
   device = 0;
   playing = false;
   sdl_thread_lock();
   SDL_QuitSubSystem(SDL_INIT_AUDIO);
   sdl_thread_unlock();
}

/* A server lost takes SDL's connection with it: the subsystem is started
 * afresh for each try. */
bool open_device(char *error, size_t size)
{
   sdl_thread_lock();
   int failed = SDL_InitSubSystem(SDL_INIT_AUDIO);
   sdl_thread_unlock();
   if (failed != 0) {
      snprintf(error, size, "%s", SDL_GetError());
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
      snprintf(error, size, "%s", SDL_GetError());
      sdl_thread_lock();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      sdl_thread_unlock();
      return false;
   }
   return true;
}

long long now_ms(void)
{
   timespec t;
   clock_gettime(CLOCK_MONOTONIC, &t);
   return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

timespec after_ms(int ms)
{
   long long at = now_ms() + ms;
   return timespec{(time_t)(at / 1000), (long)(at % 1000) * 1000000L};
}

/* Waits on the keeper's condition until pred() holds or ms pass; with
 * keeper_lock held.  Whether pred() holds. */
template <typename PRED> bool wait_within(int ms, PRED pred)
{
   timespec until = after_ms(ms);
   while (!pred())
      if (pthread_cond_timedwait(&keeper_changed, &keeper_lock, &until) == ETIMEDOUT)
         return pred();
   return true;
}

void answer_first(bool opened, const char *error)
{
   pthread_mutex_lock(&keeper_lock);
   if (first_answer == ANSWER_NONE) {
      first_answer = opened ? ANSWER_OPEN : ANSWER_FAILED;
      ustrzcpy(first_error, sizeof first_error, error);
   }
   pthread_cond_broadcast(&keeper_changed);
   pthread_mutex_unlock(&keeper_lock);
}

/* One look at the device: it plays once the mixer is ready; a device the
 * server dropped is closed, and the line said once while it is gone. */
void watch_device(bool may_play, bool *gone_said)
{
   if (device && may_play && !playing) {
      SDL_PauseAudioDevice(device, 0);
      playing = true;
   }
   if (device && playing && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED) {
      close_device();
      if (!*gone_said)
         fprintf(stderr, "vorago: the sound server went away; the sound comes back with it\n");
      *gone_said = true;
   }
}

/* The keeper: the first open answers detection; a failure then, while
 * detection still waits, ends it, and the library tries its own drivers.
 * Otherwise it watches the device and opens it again whenever it is
 * gone, until the driver's exit asks it to stop. */
void *keep_device(void *)
{
   char error[ALLEGRO_ERROR_SIZE] = "";
   bool opened = open_device(error, sizeof error);
   answer_first(opened, error);
   bool gone_said = false;
   long long next_try = now_ms() + RETRY_MS;
   pthread_mutex_lock(&keeper_lock);
   while (!keeper_stop) {
      bool may_play = mixing;
      pthread_mutex_unlock(&keeper_lock);
      if (!device && now_ms() >= next_try) {
         next_try = now_ms() + RETRY_MS;
         open_device(error, sizeof error);
      }
      watch_device(may_play, &gone_said);
      pthread_mutex_lock(&keeper_lock);
      wait_within(WATCH_MS, [] { return keeper_stop || (mixing && device && !playing); });
   }
   pthread_mutex_unlock(&keeper_lock);
   close_device();
   pthread_mutex_lock(&keeper_lock);
   keeper_running = false;
   pthread_cond_broadcast(&keeper_changed);
   pthread_mutex_unlock(&keeper_lock);
   return nullptr;
}

/* Asks the keeper to stop and waits for it at most ms; whether it ended
 * (joined).  One that did not is left to the process's end, with the
 * mixer it may still call. */
bool stop_keeper(int ms)
{
   pthread_mutex_lock(&keeper_lock);
   keeper_stop = true;
   pthread_cond_broadcast(&keeper_changed);
   bool ended = wait_within(ms, [] { return !keeper_running; });
   pthread_mutex_unlock(&keeper_lock);
   if (ended)
      pthread_join(keeper, nullptr);
   else
      pthread_detach(keeper);
   return ended;
}

bool keeper_started(void)
{
   static bool made;
   if (!made) {
      pthread_condattr_t a;
      pthread_condattr_init(&a);
      pthread_condattr_setclock(&a, CLOCK_MONOTONIC);
      pthread_cond_init(&keeper_changed, &a);
      pthread_condattr_destroy(&a);
      made = true;
   }
   first_answer = ANSWER_NONE;
   keeper_stop = mixing = false;
   keeper_running = true;
   installed = sdl_thread_start(keep_device, nullptr, &keeper);
   if (!installed) {
      keeper_running = false;
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, strerror(errno));
   }
   return installed;
}

/* The sound libraries' own messages (PulseAudio's client prints a line
 * for each thing it cannot do: a memory file, a folder for its cookie)
 * go to the system log, not the player's terminal, unless the player
 * asked for them: the game says in one line what came of it.  A relative XDG folder is no folder (the client would
 * make one under the working directory): it is dropped, as the game's
 * own paths drop it. */
void quiet_sound_libraries(void)
{
   if (!getenv("PULSE_LOG") && !getenv("PULSE_LOG_FILE") && !getenv("PULSE_LOG_SYSLOG") &&
       !getenv("PULSE_LOG_JOURNAL"))
      setenv("PULSE_LOG_SYSLOG", "1", 1);
   for (const char *name : {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
      const char *value = getenv(name);
      if (value && value[0] != '/')
         unsetenv(name);
   }
}

void set_hints(void)
{
   sdl_thread_lock();
   SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
   SDL_SetHint(SDL_HINT_APP_NAME, "Vorago");
   SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Vorago");
   SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Vorago");
   SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "game");
   sdl_thread_unlock();
   /* SDL 2.26 hands the role to PipeWire only; PulseAudio's client library
    * takes it from the environment, and gives the stream its client's. */
   setenv("PULSE_PROP_media.role", "game", 0);
}

/* The stream carries the game's name and role to the server.  The device
 * opens here, in detection, so that a server that cannot be reached sends
 * the library on to its own drivers.  A server that is there but does not
 * answer in time keeps this driver: the game plays in silence, and the
 * sound starts when the server answers. */
int server_detect(int input)
{
   if (input)
      return FALSE;
   if (installed)
      return TRUE;
   quiet_sound_libraries();
   set_hints();
   if (!keeper_started())
      return FALSE;
   pthread_mutex_lock(&keeper_lock);
   wait_within(OPEN_WAIT_MS, [] { return first_answer != ANSWER_NONE; });
   FIRST_ANSWER answer = first_answer;
   if (answer == ANSWER_NONE)
      first_answer = ANSWER_OPEN;
   pthread_mutex_unlock(&keeper_lock);
   if (answer == ANSWER_NONE)
      fprintf(stderr, "vorago: the sound server does not answer; the sound starts when it does\n");
   if (answer != ANSWER_FAILED)
      return TRUE;
   ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, first_error);
   stop_keeper(CLOSE_WAIT_MS);
   installed = false;
   return FALSE;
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
      stop_keeper(CLOSE_WAIT_MS);
      installed = false;
      return -1;
   }
   memset(block, 0, sizeof block);
   block_left = 0;
   snprintf(description, sizeof description, "SDL audio (%s), %d Hz, 16 bits, stereo",
            SDL_GetCurrentAudioDriver(), SOUND_SERVER_RATE);
   driver.desc = description;
   pthread_mutex_lock(&keeper_lock);
   mixing = true;
   pthread_cond_broadcast(&keeper_changed);
   pthread_mutex_unlock(&keeper_lock);
   return 0;
}

/* Closing the device waits for a callback under way to return, so the
 * mixer is never taken away from under it; a keeper that cannot close it
 * in time (a stopped server) keeps the mixer to the process's end. */
void server_exit(int input)
{
   if (input || !installed)
      return;
   installed = false;
   if (stop_keeper(CLOSE_WAIT_MS))
      _mixer_exit();
}

/* The ALSA library's error handler has this shape. */
typedef void (*ALSA_ERROR_HANDLER)(const char *, int, const char *, int, const char *, ...);

void alsa_says_nothing(const char *, int, const char *, int, const char *, ...)
{
}

}  // namespace

void sound_server_register(void)
{
   static const char written_for[] = "Allegro " ALLEGRO_VERSION_STR ",";
   static bool registered;
   if (registered)
      return;
   registered = true;
   /* On another release the library's own drivers play instead. */
   if (strncmp(allegro_id, written_for, sizeof written_for - 1) != 0) {
      fprintf(stderr, "vorago: built for Allegro %s but running on %s; the sound goes "
              "through the library's own drivers\n", ALLEGRO_VERSION_STR, allegro_id);
      return;
   }
   _unix_register_digi_driver(DIGI_SOUND_SERVER, &driver, TRUE, TRUE);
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
