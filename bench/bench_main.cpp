/* Brings the library up as the game does (a real 640x480 8-bit window, so
 * run under xvfb-run when there is no desktop; the sound voices playing,
 * since a flying tick adjusts them), runs the benchmarks and then prints
 * how composing a frame compares with a plain memset + memcpy. */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "game/game.h"
#include "game/startup.h"
#include "platform/display/display.h"
#include "platform/sound/sound.h"

namespace {

/* Prints as usual and keeps each benchmark's CPU time per iteration, in
 * nanoseconds: the mean when there are repetitions. */
class KeepingReporter : public benchmark::ConsoleReporter {
public:
   std::map<std::string, double> ns, real_ns;
   KeepingReporter()
      : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
   void ReportRuns(const std::vector<Run> &runs) override
   {
      ConsoleReporter::ReportRuns(runs);
      for (const Run &r : runs) {
         bool mean = r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean";
         if (r.error_occurred || (r.run_type == Run::RT_Aggregate && !mean))
            continue;
         ns[r.run_name.str()] = r.GetAdjustedCPUTime()
            * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
         real_ns[r.run_name.str()] = r.GetAdjustedRealTime()
            * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
      }
   }
};

bool bring_up(void)
{
   if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0) {
      fprintf(stderr, "vorago_bench: no X display (run it under xvfb-run)\n");
      return false;
   }
   install_sound(DIGI_AUTODETECT, MIDI_NONE, NULL);
   if (!display_open())
      return false;
   take_colours();
   if (chdir(VORAGO_SOURCE_DIR "/data") != 0) {
      fprintf(stderr, "vorago_bench: no %s\n", VORAGO_SOURCE_DIR "/data");
      return false;
   }
   start_sounds();
   game.buffer = create_bitmap(640, 480);
   return game.buffer != nullptr;
}

void print_ratio(const KeepingReporter &r, const char *name, const char *floor)
{
   auto a = r.ns.find(name), b = r.ns.find(floor);
   if (a != r.ns.end() && b != r.ns.end() && b->second > 0)
      printf("%-28s %8.2f us = %.2f x (memset+memcpy of 307200 bytes: %.2f us)\n",
             name, a->second / 1000, a->second / b->second, b->second / 1000);
}

/* Showing a frame at each scale, in real time, beside memcpy of the
 * bytes the display receives at that size. */
void print_scaled(const KeepingReporter &r)
{
   for (int n = 1; n <= 3; n++) {
      std::string at = std::to_string(n);
      auto show = r.real_ns.find("show_scaled/" + at + "/real_time");
      auto m8 = r.real_ns.find("memcpy_8bit/N:" + at + "/1");
      auto m32 = r.real_ns.find("memcpy_32bit/N:" + at + "/4");
      if (show == r.real_ns.end() || m8 == r.real_ns.end() || m32 == r.real_ns.end())
         continue;
      printf("show_scaled/%d %8.0f us; memcpy of %7d bytes %6.0f us, of %8d bytes %6.0f us\n",
             n, show->second / 1000, 307200 * n * n, m8->second / 1000,
             4 * 307200 * n * n, m32->second / 1000);
   }
}

}  // namespace

int main(int argc, char **argv)
{
   benchmark::Initialize(&argc, argv);
   if (benchmark::ReportUnrecognizedArguments(argc, argv) || !bring_up())
      return 1;
   KeepingReporter reporter;
   benchmark::RunSpecifiedBenchmarks(&reporter);
   printf("\n");
   print_ratio(reporter, "compose_and_clear/flying", "memset_memcpy_307200");
   print_ratio(reporter, "compose_and_clear/wrecked", "memset_memcpy_307200");
   print_scaled(reporter);
   auto tick = reporter.ns.find("flight_tick");
   if (tick != reporter.ns.end())
      printf("%-28s %8.1f ns\n", "flight_tick", tick->second);
   benchmark::Shutdown();
   destroy_bitmap(game.buffer);
   free_sounds();
   return 0;
}
