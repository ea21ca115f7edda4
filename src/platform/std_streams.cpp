/* Filling closed standard streams and ignoring SIGPIPE. */
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include "platform/std_streams.h"

static bool is_closed(int fd)
{
   return fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

/* open() takes the lowest free number, which is fd itself once every
 * lower one is open: they are filled in order. */
static bool open_null_onto(int fd)
{
   int got = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
   if (got < 0)
      return false;
   if (got != fd) {
      int ok = dup2(got, fd);
      close(got);
      return ok == fd;
   }
   return true;
}

bool std_streams_guard(void)
{
   signal(SIGPIPE, SIG_IGN);
   bool ok = true;
   for (int fd = 0; fd <= 2; fd++)
      if (is_closed(fd) && !open_null_onto(fd))
         ok = false;
   return ok;
}
