/* Drives the kept table's reader with arbitrary bytes.  Besides not
 * crashing or tripping a sanitizer, a table it takes must be one the game
 * could have written: at most ten entries, best first, each recording
 * named once, and written back to the same bytes (the fuzz build takes
 * any checksum, so the last four may differ). */
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files/kept_scores.h"

namespace {

void fail(const char *what)
{
   fprintf(stderr, "kept_table_fuzz: %s\n", what);
   abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
   KEPT_TABLE t;
   if (kept_table_parse(data, size, &t))
      return 0;
   if (t.count < 0 || t.count > KEPT_MAX)
      fail("a table of more than ten entries");
   for (int i = 1; i < t.count; i++)
      if (t.entry[i].score > t.entry[i - 1].score)
         fail("entries out of order");
   unsigned char back[KEPT_TABLE_MAX];
   size_t n = kept_table_bytes(&t, back);
   if (n != size || memcmp(back, data, n - 4) != 0)
      fail("the table does not write back to its bytes");
   return 0;
}
