/* Game states for the benchmarks, reached through the game's own ticks. */
#include <cstdlib>

#include "game/game.h"
#include "game/main_loop.h"
#include "scenes.h"
#include "sim/explosion.h"

// Both scenes start from here; the mode is set after game_reset, which would put it back to
// MODE_TITLE.
static void fresh_flight(unsigned seed)
{
   for (int k = 0; k < KEY_MAX; k++)
      key[k] = 0;
   key_shifts = 0;
   tick_count = 0;
   game_reset();
   start_descent();
   game.mode = MODE_FLYING;
   srand(seed);
}

void scene_flying(unsigned seed, int ticks)
{
   fresh_flight(seed);
   for (int t = 0; t < ticks; t++) {
      game.descent_ticks++;
      if (flight_tick())
         start_descent();     /* the mode stays flying */
   }
}

void scene_wrecked(unsigned seed, int ticks)
{
   fresh_flight(seed);
   // Has no tick limit: it ends only when flight_tick reports the crash.
   do
      game.descent_ticks++;
   while (!flight_tick());
   explode_ship();
   game.mode = MODE_WRECKED;
   // The flight stays halted while descent_ticks counts on from its value at the crash.
   for (int t = 0; t < ticks; t++) {
      game.descent_ticks++;
      particles_step();
   }
}
