/* All the world (the flight and the frame) may ask of the game that hosts
 * it: a key's state, SHIFT, and the sound cues.  The world reads the
 * machine only through this table, so the same flight and frame run in
 * play, in a replay and under a test's own table alike.
 *
 * The game's own answers stand in it before main (game/world_host.cpp).
 * Every key read through it may be recorded: the world asks for a key
 * exactly when and in the order it acts on it. */
#ifndef VORAGO_WORLD_HOST_H
#define VORAGO_WORLD_HOST_H

#include <allegro.h>

typedef struct WORLD_HOST {
   /* Whether the action of the standard key k (KEY_LEFT, ...) is down. */
   bool (*key)(int k);
   /* Whether micro thrust (either SHIFT) is held. */
   bool (*shift)(void);
   /* A cue played, or a playing loop changed: volume 0-255, pan 0-255,
    * frequency in thousandths of the sample's own; NULL plays nothing. */
   void (*play)(SAMPLE *s, int vol, int pan, int freq, int loop);
   void (*adjust)(SAMPLE *s, int vol, int pan, int freq, int loop);
} WORLD_HOST;

extern const WORLD_HOST *world_host;

#endif
