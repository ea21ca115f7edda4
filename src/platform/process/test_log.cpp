/* The comparison log for tests (see test_log.h). */
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "game/game.h"
#include "platform/process/test_log.h"

static FILE *log_file;

void test_log_start(const char *name)
{
   if (!log_file && name && *name)
      log_file = fopen(name, "w");
}

void test_log_stop(void)
{
   if (log_file)
      fclose(log_file);
   log_file = nullptr;
}

/* 64-bit FNV-1a over the picture's rows. */
void test_log_frame(BITMAP *frame)
{
   if (!log_file)
      return;
   uint64_t h = 14695981039346656037ull;
   for (int y = 0; y < frame->h; y++)
      for (int x = 0; x < frame->w; x++)
         h = (h ^ frame->line[y][x]) * 1099511628211ull;
   fprintf(log_file, "%d frame %016llx\n", game.descent_ticks, (unsigned long long)h);
}

void test_log_sound(const char *call, const SAMPLE *s, int vol, int pan, int freq, int loop)
{
   if (!log_file)
      return;
   const char *name = s == game.snd_hum ? "hum" : s == game.snd_jet ? "jet"
                      : s == game.snd_explode ? "explode" : "?";
   fprintf(log_file, "%d %s %s %d %d %d %d\n", game.descent_ticks, call, name, vol, pan, freq, loop);
   /* A test may wait for a cue (the explosion) while the game runs. */
   if (s == game.snd_explode)
      fflush(log_file);
}

void test_log_line(const char *text)
{
   if (log_file) {
      fprintf(log_file, "%d %s\n", game.descent_ticks, text);
      fflush(log_file);
   }
}
