/* The three sound cues, and the only place that hands samples to the
 * library: a refused file becomes NULL here, and the calls below skip it,
 * so that cue is silent and everything else plays on. */
#ifndef VORAGO_SOUND_H
#define VORAGO_SOUND_H

#include <allegro.h>

/* Loads hum.wav, jet.wav and explode.wav from the working directory and
 * starts the hum and jet loops at volume 0. */
void start_sounds(void);
void free_sounds(void);

/* A usable sample, or NULL after one line on stderr naming the file and
 * the reason. */
SAMPLE *sound_load(const char *name);

void sound_play(SAMPLE *s, int vol, int pan, int freq, int loop);
void sound_adjust(SAMPLE *s, int vol, int pan, int freq, int loop);

/* Silences the hum and jet loops, or puts them back at the level, pan and
 * pitch they were last given. */
void sound_hold_loops(bool hold);

#endif
