/* The three sound cues, and the only place that hands samples to the
 * library: a refused file becomes NULL here, and the calls below skip it,
 * so that cue is silent and everything else plays on. */
#ifndef VORAGO_SOUND_H
#define VORAGO_SOUND_H

#include <allegro.h>

/* The ALSA buffer asked for, should the library's own ALSA driver play:
 * fragments of this many frames, this many.
 * The library's ALSA driver writes at most one fragment each time its
 * background thread runs, once per 10 ms, so a fragment must hold more
 * than 10 ms (441 frames at 44.1 kHz) or the sound runs dry; 640 leaves
 * room for late runs.  PulseAudio's ALSA plugin takes no fewer than 3. */
#define SOUND_FRAGMENT_FRAMES 640
#define SOUND_FRAGMENTS       3

/* Before install_sound: asks the library's ALSA driver for the short
 * buffer above, unless the player's allegro.cfg names its own. */
void sound_choose_buffer(void);

/* Starts the sound: the desktop's sound server through SDL first
 * (sound_server.h), else the library's own drivers, else silence, said in
 * one line; the libraries' own complaints are kept off stderr. */
void sound_install(void);

/* Whether the sound is written in the library's input thread's rounds:
 * true for the library's own drivers, false for the sound server's
 * stream (its own thread) and for silence. */
bool sound_in_library_rounds(void);

/* Loads hum.wav, jet.wav and explode.wav from VORAGO_SOUND_DIR (set by the
 * installed launcher), or else from the working directory, and starts the
 * hum and jet loops at volume 0. */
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

/* Silences every voice, and every cue played or adjusted from now on, or
 * puts them back at the levels last given (a loop still held by the pause
 * stays silent).  The test log keeps the levels the game asked for. */
void sound_mute(bool mute);
bool sound_muted(void);

/* The volume, in percent of the levels the game gives its cues (100, the
 * start, plays them as given): every voice is set anew, as by the mute. */
void sound_set_volume(int percent);
int sound_volume(void);

/* While quiet, the cues make no call to the library and log nothing: the
 * play a replay runs through unseen before a kept descent is unheard. */
void sound_quiet(bool quiet);

#endif
