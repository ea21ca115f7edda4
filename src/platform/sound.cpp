/* Loading and playing the sound cues. */
#include <cstdio>
#include <vector>

#include "game/game.h"
#include "platform/sound.h"
#include "platform/wav_check.h"

namespace {

/* Stops as soon as it holds more than the judge takes, so that an enormous
 * or endless file is refused without being read whole. */
bool read_capped(const char *name, std::vector<unsigned char> *bytes)
{
   FILE *f = fopen(name, "rb");
   if (!f)
      return false;
   unsigned char block[16384];
   size_t n;
   while (bytes->size() <= WAV_MAX_BYTES && (n = fread(block, 1, sizeof block, f)) > 0)
      bytes->insert(bytes->end(), block, block + n);
   bool ok = !ferror(f);
   fclose(f);
   return ok;
}

const char *judge_file(const char *name, WAV_INFO *info)
{
   std::vector<unsigned char> bytes;
   if (!read_capped(name, &bytes))
      return "missing or unreadable";
   return wav_check(bytes.data(), bytes.size(), info);
}

/* The library reads the file again on its own: what it made must be what
 * the judge foresaw, which also means frames and a rate above 0 (the file
 * may have changed in between). */
const char *judge_sample(const SAMPLE *s, const WAV_INFO *info)
{
   if (!s)
      return "missing or unreadable";
   if (s->bits != info->bits || (s->stereo != 0) != (info->channels == 2) ||
       s->freq != info->freq || s->len != info->frames)
      return "read differently from its header";
   return nullptr;
}

}  // namespace

/* The library misreads some broken files, or reads them into samples that
 * cannot be played, so it gets only files the judge has passed. */
SAMPLE *sound_load(const char *name)
{
   WAV_INFO info;
   SAMPLE *s = nullptr;
   const char *why = judge_file(name, &info);
   if (!why) {
      s = load_sample(name);
      why = judge_sample(s, &info);
   }
   if (why) {
      destroy_sample(s);
      fprintf(stderr, "vorago: %s: %s; that sound stays silent\n", name, why);
      return nullptr;
   }
   return s;
}

/* The level each loop was last set to, so that a pause can silence the
 * loops and put them back as they were. */
typedef struct LOOP_LEVEL {
   int vol, pan, freq;
} LOOP_LEVEL;

static LOOP_LEVEL hum_level, jet_level;

static void remember_level(SAMPLE *s, int vol, int pan, int freq)
{
   LOOP_LEVEL *l = s == game.snd_hum ? &hum_level : s == game.snd_jet ? &jet_level : nullptr;
   if (l)
      *l = LOOP_LEVEL{vol, pan, freq};
}

void sound_hold_loops(bool hold)
{
   if (game.snd_hum)
      adjust_sample(game.snd_hum, hold ? 0 : hum_level.vol, hum_level.pan, hum_level.freq, 1);
   if (game.snd_jet)
      adjust_sample(game.snd_jet, hold ? 0 : jet_level.vol, jet_level.pan, jet_level.freq, 1);
}

void start_sounds(void)
{
   game.snd_hum = sound_load("hum.wav");
   game.snd_jet = sound_load("jet.wav");
   game.snd_explode = sound_load("explode.wav");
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
   if (s) {
      play_sample(s, vol, pan, freq, loop);
      remember_level(s, vol, pan, freq);
   }
}

void sound_adjust(SAMPLE *s, int vol, int pan, int freq, int loop)
{
   if (s) {
      adjust_sample(s, vol, pan, freq, loop);
      remember_level(s, vol, pan, freq);
   }
}
