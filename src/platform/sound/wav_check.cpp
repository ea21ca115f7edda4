/* Judging a WAV file's bytes by walking its chunks the way the library's
 * reader does. */
#include <cstring>

#include "platform/sound/wav_check.h"

namespace {

struct WALK {
   const unsigned char *bytes;
   size_t len;
   size_t pos;             /* where the library's reader would be */
   bool have_fmt;
   bool have_data;
};

struct CHUNK {
   const unsigned char *id;
   long length;            /* as the library reads it */
};

unsigned long little_endian(const unsigned char *p, int n)
{
   unsigned long v = 0;
   for (int i = n - 1; i >= 0; i--)
      v = v << 8 | p[i];
   return v;
}

/* The library keeps chunk lengths in 32-bit ints, so 2 GiB and more read
 * as negative. */
long signed_32(unsigned long u)
{
   return u > 0x7fffffffUL ? (long)u - 0x100000000L : (long)u;
}

size_t left(const WALK *w)
{
   return w->len - w->pos;
}

bool fits(const WALK *w, long length)
{
   return length >= 0 && (unsigned long)length <= left(w);
}

/* False where the library stops: fewer than four bytes left for an id.
 * A length cut short by the end of the file reads as -1, the library's
 * EOF. */
bool next_chunk(WALK *w, CHUNK *c)
{
   if (left(w) < 4)
      return false;
   c->id = w->bytes + w->pos;
   w->pos += 4;
   if (left(w) < 4) {
      c->length = -1;
      w->pos = w->len;
   } else {
      c->length = signed_32(little_endian(w->bytes + w->pos, 4));
      w->pos += 4;
   }
   return true;
}

/* The library reads 16 bytes of fmt whatever its length says and checks
 * the tag, the channels and the bits, but not the rate. */
const char *read_fmt(WALK *w, const CHUNK *c, WAV_INFO *info)
{
   if (w->have_fmt)
      return "more than one fmt chunk";
   if (left(w) < 16 || c->length < 0)
      return "chunk runs past the end of the file";
   if (c->length < 16)
      return "fmt chunk shorter than 16 bytes";
   const unsigned char *p = w->bytes + w->pos;
   if (little_endian(p, 2) != 1)
      return "not PCM";
   info->channels = (int)little_endian(p + 2, 2);
   if (info->channels != 1 && info->channels != 2)
      return "not 1 or 2 channels";
   info->bits = (int)little_endian(p + 14, 2);
   if (info->bits != 8 && info->bits != 16)
      return "not 8 or 16 bits";
   unsigned long freq = little_endian(p + 4, 4);
   if (freq == 0)
      return "sample rate of 0";
   if (freq > WAV_MAX_FREQ)
      return "sample rate too high";
   info->freq = (int)freq;
   if (!fits(w, c->length))
      return "chunk runs past the end of the file";
   w->pos += c->length;
   w->have_fmt = true;
   return nullptr;
}

/* The library rounds a stereo length up to whole frames, then reads 8-bit
 * data as the chunk's bytes and 16-bit data a word at a time; it carries
 * on from wherever that leaves it, skipping nothing. */
const char *read_data(WALK *w, const CHUNK *c, WAV_INFO *info)
{
   if (w->have_data)
      return "more than one data chunk";
   if (!w->have_fmt)
      return "no fmt chunk before data";
   if (!fits(w, c->length))
      return "chunk runs past the end of the file";
   unsigned long n = (unsigned long)c->length;
   unsigned long frames = info->channels == 2 ? (n + 1) / 2 : n;
   if (info->bits == 16)
      frames /= 2;
   unsigned long frame_bytes = (unsigned long)(info->channels * info->bits / 8);
   if (frames == 0)
      return "no sample frames";
   /* Rounded up: a byte the library never read, or one past the chunk. */
   if (frames * frame_bytes > n)
      return "data ends inside a frame";
   info->frames = frames;
   info->data_at = w->pos;
   w->pos += info->bits == 8 ? n : frames * frame_bytes;
   w->have_data = true;
   return nullptr;
}

/* After the sound, a tail cut short is harmless: the library skips to the
 * end of the file, or, for a length of 2 GiB or more, skips nothing and
 * reads on inside the chunk, as the walk does. */
const char *skip_chunk(WALK *w, const CHUNK *c)
{
   if (fits(w, c->length))
      w->pos += c->length;
   else if (!w->have_data)
      return "chunk runs past the end of the file";
   else if (c->length > 0)
      w->pos = w->len;
   return nullptr;
}

const char *read_chunk(WALK *w, const CHUNK *c, WAV_INFO *info)
{
   if (memcmp(c->id, "fmt ", 4) == 0)
      return read_fmt(w, c, info);
   if (memcmp(c->id, "data", 4) == 0)
      return read_data(w, c, info);
   return skip_chunk(w, c);
}

}  // namespace

static_assert(WAV_MAX_BYTES == (size_t)16 << 20, "the refusal below names the cap");

const char *wav_check(const unsigned char *bytes, size_t len, WAV_INFO *info)
{
   if (len > WAV_MAX_BYTES)
      return "larger than 16 MiB";
   if (len < 12 || memcmp(bytes, "RIFF", 4) != 0 || memcmp(bytes + 8, "WAVE", 4) != 0)
      return "not a RIFF WAVE file";
   WALK w = {bytes, len, 12, false, false};
   CHUNK c;
   while (next_chunk(&w, &c)) {
      const char *why = read_chunk(&w, &c, info);
      if (why)
         return why;
   }
   return w.have_data ? nullptr : "no data chunk";
}
