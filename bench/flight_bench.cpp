/* One flying tick.  A crash starts a new descent inside the timed loop:
 * the reset is amortised over the flight, which lasts a few hundred ticks
 * with no key held (the counters report how many restarts there were). */
#include <benchmark/benchmark.h>

#include "game/game.h"
#include "game/main_loop.h"
#include "scenes.h"

static void flight_tick_bench(benchmark::State &state)
{
   scene_flying(1, 0);
   long crashes = 0;
   for (auto _ : state) {
      if (flight_tick()) {
         start_descent();
         crashes++;
      }
      benchmark::DoNotOptimize(game.ship);
   }
   state.counters["crashes"] = (double)crashes;
}
BENCHMARK(flight_tick_bench)->Name("flight_tick");
