/* Drives the game's sound loading with arbitrary bytes.  Each input is
 * written to a private file and loaded through sound_load; besides not
 * crashing, leaking or tripping a sanitizer, the verdict must be the
 * judge's, and an accepted file must hold exactly the sample bytes the
 * judge located, and be the very sample the library's load_sample makes
 * of the file (the game reads the file once and hands the library the
 * bytes from memory). */
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include <allegro.h>

#include "platform/sound/sound.h"
#include "platform/sound/wav_check.h"

namespace {

std::string dir;
std::string path;

void remove_dir(void)
{
   unlink(path.c_str());
   rmdir(dir.c_str());
}

void fail(const char *what)
{
   fprintf(stderr, "sound_load_fuzz: %s\n", what);
   abort();
}

void write_input(const uint8_t *data, size_t size)
{
   FILE *f = fopen(path.c_str(), "wb");
   if (!f || fwrite(data, 1, size, f) != size || fclose(f) != 0)
      fail("cannot write the input file");
}

/* The library keeps 8-bit data as read and stores 16-bit words with the
 * sign bit flipped, unsigned, in the machine's order. */
bool holds_input(const SAMPLE *s, const uint8_t *data, const WAV_INFO *w)
{
   const uint8_t *src = data + w->data_at;
   unsigned long n = w->frames * (unsigned long)w->channels;
   if (w->bits == 8)
      return memcmp(s->data, src, n) == 0;
   const uint16_t *words = (const uint16_t *)s->data;
   for (unsigned long i = 0; i < n; i++)
      if (words[i] != ((src[2 * i] | src[2 * i + 1] << 8) ^ 0x8000))
         return false;
   return true;
}

bool same_sample(const SAMPLE *a, const SAMPLE *b)
{
   if (a->bits != b->bits || a->stereo != b->stereo || a->freq != b->freq ||
       a->priority != b->priority || a->len != b->len || a->loop_start != b->loop_start ||
       a->loop_end != b->loop_end)
      return false;
   return memcmp(a->data, b->data, a->len * (a->stereo ? 2 : 1) * (a->bits / 8)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
   /* load_sample needs the library up; headless is enough. */
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
      fail("cannot start the library");
   std::string tmpl = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                      "/vorago-fuzz-XXXXXX";
   if (!mkdtemp(&tmpl[0]))
      fail("cannot make a temporary folder");
   dir = tmpl;
   path = dir + "/cue.wav";
   atexit(remove_dir);
   return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
   write_input(data, size);
   WAV_INFO info;
   bool accepted = wav_check(data, size, &info) == nullptr;
   SAMPLE *s = sound_load(path.c_str());
   if (accepted != (s != nullptr))
      fail(accepted ? "a file the judge accepts was refused" : "a refused file loaded");
   if (s && !holds_input(s, data, &info))
      fail("the sample holds other bytes than the file's data");
   if (s) {
      SAMPLE *lib = load_sample(path.c_str());
      if (!lib || !same_sample(s, lib))
         fail("the sample differs from the library's own load of the file");
      destroy_sample(lib);
   }
   destroy_sample(s);
   return 0;
}
