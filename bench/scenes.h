/* The game states the benchmarks measure, made by playing real ticks from
 * a fixed seed with no key held. */
#ifndef VORAGO_BENCH_SCENES_H
#define VORAGO_BENCH_SCENES_H

/* A fresh flight, `ticks` flying ticks in (fewer if it crashed first). */
void scene_flying(unsigned seed, int ticks);

/* The wreck screen of a flight from `seed`, `ticks` after the crash. */
void scene_wrecked(unsigned seed, int ticks);

#endif
