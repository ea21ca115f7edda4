/* A preloaded shim that moves the process's clocks: every time that
 * clock_gettime and gettimeofday report is shifted by a number of seconds
 * read from the file named by VORAGO_CLOCK_SHIFT (decimal text, rewritten
 * in place by the test while the program runs).  A test stops the game,
 * moves its clocks 40 minutes on and continues it, as a stop of 40
 * minutes would, without waiting that long. */
#include <cstdlib>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

static const char *shift_text = nullptr;

/* The file is mapped, so the test's rewrites are seen at once; the rest
 * of its page reads as zeros, which ends the text. */
__attribute__((constructor)) static void map_shift(void)
{
   const char *path = getenv("VORAGO_CLOCK_SHIFT");
   int fd = path ? open(path, O_RDONLY) : -1;
   if (fd < 0)
      return;
   void *p = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
   close(fd);
   if (p != MAP_FAILED)
      shift_text = static_cast<const char *>(p);
}

static long shift_seconds(void)
{
   return shift_text ? strtol(shift_text, nullptr, 10) : 0;
}

extern "C" int clock_gettime(clockid_t id, struct timespec *ts) noexcept
{
   static auto real = reinterpret_cast<int (*)(clockid_t, struct timespec *)>(
      dlsym(RTLD_NEXT, "clock_gettime"));
   int r = real(id, ts);
   if (r == 0)
      ts->tv_sec += shift_seconds();
   return r;
}

extern "C" int gettimeofday(struct timeval *__restrict tv, void *__restrict tz) noexcept
{
   static auto real = reinterpret_cast<int (*)(struct timeval *, void *)>(
      dlsym(RTLD_NEXT, "gettimeofday"));
   int r = real(tv, tz);
   if (r == 0)
      tv->tv_sec += shift_seconds();
   return r;
}
