/* Filling closed standard streams and ignoring SIGPIPE. */
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "platform/process/std_streams.h"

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

static bool stdout_was_closed = false;

bool std_streams_guard(void)
{
   signal(SIGPIPE, SIG_IGN);
   bool ok = true;
   stdout_was_closed = is_closed(STDOUT_FILENO);
   for (int fd = 0; fd <= 2; fd++)
      if (is_closed(fd) && !open_null_onto(fd))
         ok = false;
   return ok;
}

bool stdout_finish(void)
{
   int err = fflush(stdout) != 0 || ferror(stdout) ? errno : 0;
   if (!err && !stdout_was_closed && !is_closed(STDOUT_FILENO))
      return true;
   if (!err || stdout_was_closed)
      err = EBADF;
   fprintf(stderr, "vorago: cannot write to standard output: %s\n", strerror(err));
   return false;
}
