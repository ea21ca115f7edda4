/* The game's answers to what the world asks (sim/world_host.h): the keys
 * as the input reads them (live, or from a recording), and the cues as
 * the sound plays them. */
#include "game/input.h"
#include "platform/sound/sound.h"
#include "sim/world_host.h"

static const WORLD_HOST game_host = {input_key, input_shift, sound_play, sound_adjust};

const WORLD_HOST *world_host = &game_host;
