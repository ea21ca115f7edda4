/* Composing one frame in the 640x480 back buffer and clearing it: every
 * step of draw_frame but the copy to the screen.
 * Beside it, the floor any frame pays: a plain memset and memcpy of the
 * same 307,200 bytes; and, for reference, the whole draw_frame with its
 * copy to the open window. */
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "game/game.h"
#include "game/main_loop.h"
#include "game/scores_screen.h"
#include "platform/display/display.h"
#include "platform/process/options.h"
#include "render/frame.h"
#include "scenes.h"

#define FRAME_BYTES (640 * 480)

static void compose_and_clear(void)
{
   compose_frame();
   clear_to_color(game.buffer, game.col_black);
}

/* A flight 300 ticks in with the four arrow keys down, so that every
 * flame of the blink's lit half is drawn. */
static void compose_flying(benchmark::State &state)
{
   scene_flying(1, 300);
   key[KEY_LEFT] = key[KEY_RIGHT] = key[KEY_UP] = key[KEY_DOWN] = -1;
   game.descent_ticks = 0;
   for (auto _ : state) {
      compose_and_clear();
      benchmark::ClobberMemory();
   }
   key[KEY_LEFT] = key[KEY_RIGHT] = key[KEY_UP] = key[KEY_DOWN] = 0;
}
BENCHMARK(compose_flying)->Name("compose_and_clear/flying")->Unit(benchmark::kMicrosecond);

/* The wreck 100 ticks after the crash: 750 particles, the help page, the
 * new best score and "Press ENTER" all lit. */
static void compose_wrecked(benchmark::State &state)
{
   scene_wrecked(1, 100);
   game.descent_ticks = 0;
   for (auto _ : state) {
      compose_and_clear();
      benchmark::ClobberMemory();
   }
}
BENCHMARK(compose_wrecked)->Name("compose_and_clear/wrecked")->Unit(benchmark::kMicrosecond);

/* The title screen as the game starts, help page and "Press ENTER" lit. */
static void compose_title(benchmark::State &state)
{
   game_reset();
   start_descent();
   game.descent_ticks = 0;
   for (auto _ : state) {
      compose_and_clear();
      benchmark::ClobberMemory();
   }
}
BENCHMARK(compose_title)->Name("compose_and_clear/title")->Unit(benchmark::kMicrosecond);

/* The kept descents' screen with ten entries and the keys: it must cost
 * no more than the title it stands over. */
static void compose_scores(benchmark::State &state)
{
   std::string rows = "rank  score  date                 recording\n";
   for (int i = 1; i <= 10; i++)
      rows += "  " + std::to_string(i) + "  " + std::to_string(100000 - i * 977) +
              "  2024-05-01 12:34:56  /home/player/.local/state/vorago/descent-0.vrec\n";
   game_reset();
   start_descent();
   scores_screen_take(rows.c_str());
   game.scores_shown = true;
   for (auto _ : state) {
      compose_and_clear();
      benchmark::ClobberMemory();
   }
   game.scores_shown = false;
}
BENCHMARK(compose_scores)->Name("compose_and_clear/scores")->Unit(benchmark::kMicrosecond);

/* Each step alone on the wreck screen, to see where composing goes. */
static void wrecked_step(benchmark::State &state, void (*step)(void))
{
   scene_wrecked(1, 100);
   game.descent_ticks = 0;
   for (auto _ : state) {
      step();
      benchmark::ClobberMemory();
   }
   clear_to_color(game.buffer, game.col_black);
}
static void clear_buffer(void) { clear_to_color(game.buffer, game.col_black); }
BENCHMARK_CAPTURE(wrecked_step, walls, draw_walls)
   ->Name("wrecked_step/walls")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(wrecked_step, particles, draw_particles)
   ->Name("wrecked_step/particles")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(wrecked_step, captions, draw_captions)
   ->Name("wrecked_step/captions")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(wrecked_step, scores, draw_scores)
   ->Name("wrecked_step/scores")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(wrecked_step, clear, clear_buffer)
   ->Name("wrecked_step/clear")->Unit(benchmark::kMicrosecond);

static void memset_memcpy(benchmark::State &state)
{
   std::vector<unsigned char> frame(FRAME_BYTES), copy(FRAME_BYTES);
   for (auto _ : state) {
      memset(frame.data(), game.col_black, FRAME_BYTES);
      benchmark::ClobberMemory();
      memcpy(copy.data(), frame.data(), FRAME_BYTES);
      benchmark::ClobberMemory();
   }
}
BENCHMARK(memset_memcpy)->Name("memset_memcpy_307200")->Unit(benchmark::kMicrosecond);

/* The real thing, copy to the window included: the library converts the
 * 8-bit frame to the X display's depth and sends it to the server. */
static void draw_frame_bench(benchmark::State &state)
{
   scene_flying(1, 300);
   for (auto _ : state) {
      game.frame_dirty = true;
      draw_frame();
   }
}
BENCHMARK(draw_frame_bench)->Name("draw_frame_to_window/flying")->Unit(benchmark::kMicrosecond);

/* Showing one frame at scale N (the whole display_show, as with --scale
 * N: a window of 640N x 480N; for N > 1 the picture enlarged into a
 * bitmap of that size, then one blit), beside a memcpy of the bytes the
 * display then receives: 640N x 480N pixels of 8 bits into the library's
 * screen, and of 32 bits in the X image sent to a 24-bit server.  Real
 * time, since the X server does part of the work.  `stretch_blit_to_screen`
 * is the other way to enlarge, straight onto the screen. */
static void open_scaled(int n)
{
   options.scale = n;
   display_switch(false);
   scene_flying(1, 300);
   compose_frame();
}

static void close_scaled(void)
{
   clear_to_color(game.buffer, game.col_black);
   options.scale = 0;
   display_switch(false);
}

static void show_scaled(benchmark::State &state)
{
   open_scaled(state.range(0));
   for (auto _ : state)
      display_show(game.buffer);
   close_scaled();
}
BENCHMARK(show_scaled)->Name("show_scaled")->Arg(1)->Arg(2)->Arg(3)
   ->UseRealTime()->Unit(benchmark::kMicrosecond);

static void stretch_to_screen(benchmark::State &state)
{
   int n = state.range(0);
   open_scaled(n);
   for (auto _ : state)
      stretch_blit(game.buffer, screen, 0, 0, 640, 480, 0, 0, 640 * n, 480 * n);
   close_scaled();
}
BENCHMARK(stretch_to_screen)->Name("stretch_blit_to_screen")->Arg(2)->Arg(3)
   ->UseRealTime()->Unit(benchmark::kMicrosecond);

static void memcpy_bytes(benchmark::State &state)
{
   size_t bytes = (size_t)state.range(0) * state.range(0) * FRAME_BYTES * state.range(1);
   std::vector<unsigned char> from(bytes, 1), to(bytes);
   for (auto _ : state) {
      memcpy(to.data(), from.data(), bytes);
      benchmark::ClobberMemory();
   }
   state.counters["bytes"] = (double)bytes;
}
BENCHMARK(memcpy_bytes)->Name("memcpy_8bit")->Args({1, 1})->Args({2, 1})->Args({3, 1})
   ->ArgNames({"N", ""})->Unit(benchmark::kMicrosecond);
BENCHMARK(memcpy_bytes)->Name("memcpy_32bit")->Args({1, 4})->Args({2, 4})->Args({3, 4})
   ->ArgNames({"N", ""})->Unit(benchmark::kMicrosecond);
