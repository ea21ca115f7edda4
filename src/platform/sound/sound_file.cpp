/* Reading a sound file once, without blocking, and handing its bytes to
 * the library's WAV reader through a packfile over memory. */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/file_kind.h"
#include "platform/sound/sound_file.h"
#include "platform/sound/wav_check.h"

namespace {

/* The judge refuses a file of more than WAV_MAX_BYTES in the same words. */
static_assert(WAV_MAX_BYTES == (size_t)16 << 20, "the refusal below names the cap");

/* Reads to the end, or to one byte past the cap: a file that grew after
 * it was measured is then refused by the judge as too large. */
const char *read_all(int fd, std::vector<unsigned char> *bytes)
{
   unsigned char block[16384];
   while (bytes->size() <= WAV_MAX_BYTES) {
      ssize_t n = read(fd, block, sizeof block);
      if (n < 0 && errno == EINTR)
         continue;
      if (n < 0)
         return system_reason(errno);
      if (n == 0)
         break;
      bytes->insert(bytes->end(), block, block + n);
   }
   return nullptr;
}

const char *read_open_file(int fd, std::vector<unsigned char> *bytes)
{
   struct stat st;
   if (fstat(fd, &st) != 0)
      return system_reason(errno);
   if ((unsigned long long)st.st_size > WAV_MAX_BYTES)
      return "larger than 16 MiB";
   bytes->reserve((size_t)st.st_size + 1);
   return read_all(fd, bytes);
}

/* A read-only packfile over bytes in memory. */
struct MEMORY_FILE {
   const unsigned char *bytes;
   size_t len;
   size_t pos;
};

MEMORY_FILE *memory(void *userdata)
{
   return static_cast<MEMORY_FILE *>(userdata);
}

int memory_fclose(void *)
{
   return 0;
}

int memory_getc(void *userdata)
{
   MEMORY_FILE *m = memory(userdata);
   return m->pos < m->len ? m->bytes[m->pos++] : EOF;
}

/* Only the byte just read can be put back: the bytes are not ours to change. */
int memory_ungetc(int c, void *userdata)
{
   MEMORY_FILE *m = memory(userdata);
   if (m->pos == 0 || m->bytes[m->pos - 1] != c)
      return EOF;
   m->pos--;
   return c;
}

long memory_fread(void *p, long n, void *userdata)
{
   MEMORY_FILE *m = memory(userdata);
   if (n <= 0)
      return 0;
   size_t k = std::min((size_t)n, m->len - m->pos);
   memcpy(p, m->bytes + m->pos, k);
   m->pos += k;
   return (long)k;
}

int memory_putc(int, void *)
{
   return EOF;
}

long memory_fwrite(const void *, long, void *)
{
   return 0;
}

/* Forward only, as the library's own files seek. */
int memory_fseek(void *userdata, int offset)
{
   MEMORY_FILE *m = memory(userdata);
   if (offset < 0)
      return -1;
   if ((size_t)offset > m->len - m->pos) {
      m->pos = m->len;
      return -1;
   }
   m->pos += (size_t)offset;
   return 0;
}

int memory_feof(void *userdata)
{
   MEMORY_FILE *m = memory(userdata);
   return m->pos >= m->len;
}

int memory_ferror(void *)
{
   return 0;
}

const PACKFILE_VTABLE MEMORY_VTABLE = {
   memory_fclose, memory_getc, memory_ungetc, memory_fread,
   memory_putc, memory_fwrite, memory_fseek, memory_feof, memory_ferror,
};

}  // namespace

/* The file's kind is judged before any read. */
const char *sound_file_read(const char *name, std::vector<unsigned char> *bytes)
{
   bytes->clear();
   const char *why;
   int fd = open_regular_to_read(name, &why);
   if (fd < 0)
      return why;
   why = read_open_file(fd, bytes);
   close(fd);
   return why;
}

/* load_sample picks this same reader for a name ending in .wav and feeds
 * it the file: given the same bytes, it makes the same sample. */
SAMPLE *sample_from_bytes(const unsigned char *bytes, size_t len)
{
   MEMORY_FILE m = {bytes, len, 0};
   PACKFILE *f = pack_fopen_vtable(&MEMORY_VTABLE, &m);
   if (!f)
      return nullptr;
   SAMPLE *s = load_wav_pf(f);
   pack_fclose(f);
   return s;
}
