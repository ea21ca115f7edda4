/* The game's own digital sound driver for the library: the library's
 * mixer, run from SDL's audio callback, so that the sound reaches the
 * desktop's sound server (PulseAudio, PipeWire) as a native stream named
 * for the game.  Registered before install_sound, it is the first driver
 * the library's autodetection tries; when SDL's audio cannot open, the
 * library's own drivers are tried as before. */
#ifndef VORAGO_SOUND_SERVER_H
#define VORAGO_SOUND_SERVER_H

#include <allegro.h>

#define DIGI_SOUND_SERVER  AL_ID('S', 'D', 'L', '2')

/* Frames per callback, at 44.1 kHz: the server then keeps about 17 ms of
 * sound ahead of the speaker (bench/sound_latency.sh measures it). */
#define SOUND_SERVER_FRAMES  1024
#define SOUND_SERVER_RATE    44100

/* After the library is up, before install_sound. */
void sound_server_register(void);

/* The ALSA library's own messages ("ALSA lib ...", each failed attempt at
 * a device) are silenced: the game says in one line what came of it. */
void sound_server_quiet_alsa(void);

#endif
