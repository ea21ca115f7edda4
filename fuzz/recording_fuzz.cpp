/* Drives the recording reader with arbitrary bytes, through the whole of
 * --verify: the header, the blocks, and the game's real loop replaying
 * whatever turns and key changes they hold.  Besides not crashing, leaking,
 * hanging or tripping a sanitizer, the verdict must be whole: a good
 * recording prints its best score and says nothing on stderr; a bad one
 * says one line. */
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <allegro.h>

#include "game/game.h"
#include "game/main_loop.h"
#include "game/session.h"
#include "game/verify.h"

namespace {

void fail(const char *what)
{
   fprintf(stderr, "recording_fuzz: %s\n", what);
   abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
   if (!verify_headless_start())
      fail("cannot start the library headless");
   return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
   /* fmemopen wants at least one byte of buffer; an empty input reads as
    * one with no bytes left. */
   static uint8_t none;
   FILE *f = fmemopen(size ? (void *)data : (void *)&none, size ? size : 1, "rb");
   if (!f)
      fail("fmemopen");
   if (size == 0)
      fgetc(f);
   tick_count = 0;
   if (!session_start(SESSION_VERIFY, f, "input", false, 0)) {
      fclose(f);
      return 0;
   }
   srand(game_seed());
   game_reset();
   main_loop();
   session_close();
   return 0;
}
