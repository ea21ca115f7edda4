/* O_NONBLOCK makes the open of a FIFO return at once (with no writer for
 * reading, ENXIO with no reader for writing); the file's kind is judged
 * on the open descriptor, so what was judged is what is used, and the
 * flag is cleared before anything reads or writes. */
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/file_kind.h"

const char *system_reason(int err)
{
   static char reason[128];
   snprintf(reason, sizeof reason, "%s", strerror(err));
   reason[0] = (char)tolower((unsigned char)reason[0]);
   return reason;
}

static const char *kind_refusal(int fd)
{
   struct stat st;
   if (fstat(fd, &st) != 0)
      return system_reason(errno);
   if (S_ISDIR(st.st_mode))
      return "is a directory";
   if (!S_ISREG(st.st_mode))
      return "not a regular file";
   return nullptr;
}

static int judged(int fd, const char **why)
{
   *why = kind_refusal(fd);
   if (*why || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
      if (!*why)
         *why = system_reason(errno);
      close(fd);
      return -1;
   }
   return fd;
}

int open_regular_to_read(const char *name, const char **why)
{
   int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
   if (fd < 0) {
      *why = system_reason(errno);
      return -1;
   }
   return judged(fd, why);
}

/* Emptied only once judged: a device or FIFO is never truncated. */
int open_regular_to_write(const char *name, const char **why)
{
   int fd = open(name, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
   if (fd < 0) {
      *why = errno == ENXIO ? "not a regular file"
             : errno == EISDIR ? "is a directory" : system_reason(errno);
      return -1;
   }
   fd = judged(fd, why);
   if (fd >= 0 && ftruncate(fd, 0) != 0) {
      *why = system_reason(errno);
      close(fd);
      return -1;
   }
   return fd;
}
