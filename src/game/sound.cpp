/* Loading and playing the sound cues. */
#include <cstdio>

#include "game/game.h"
#include "game/sound.h"

/* The library reads some broken files into samples that cannot be played
 * (no frames, a rate of 0); those count as unreadable too. */
SAMPLE *sound_load(const char *name)
{
   SAMPLE *s = load_sample(name);
   const char *why = nullptr;
   if (!s)
      why = "missing or unreadable";
   else if (s->len == 0)
      why = "no sample frames";
   else if (s->freq <= 0)
      why = "sample rate of 0";
   if (why) {
      destroy_sample(s);
      fprintf(stderr, "vorago: %s: %s; that sound stays silent\n", name, why);
      return nullptr;
   }
   return s;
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
   if (s)
      play_sample(s, vol, pan, freq, loop);
}

void sound_adjust(SAMPLE *s, int vol, int pan, int freq, int loop)
{
   if (s)
      adjust_sample(s, vol, pan, freq, loop);
}
