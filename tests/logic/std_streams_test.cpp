/* Closed standard streams are opened on /dev/null and SIGPIPE ignored,
 * before the library starts.  Checked in a child process, which closes
 * its own streams first. */
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/process/std_streams.h"

namespace {

/* Exit status of a child that closes `closed` (a bit per fd), runs the
 * guard and checks the result: 0 when all is as it should be.  Only
 * system calls in the child: the parent has other threads. */
int child_with_closed(unsigned closed)
{
   pid_t pid = fork();
   if (pid != 0) {
      int status = -1;
      waitpid(pid, &status, 0);
      return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
   }
   signal(SIGPIPE, SIG_DFL);       /* as a launcher may leave it */
   /* The streams left open become a pipe, told apart from /dev/null. */
   int q[2];
   if (pipe(q) != 0)
      _exit(6);
   for (int fd = 0; fd <= 2; fd++) {
      if (closed & (1u << fd))
         close(fd);
      else if (dup2(q[1], fd) != fd)
         _exit(7);
   }
   close(q[0]);
   close(q[1]);
   if (!std_streams_guard())
      _exit(1);
   struct stat null_dev, st;
   if (stat("/dev/null", &null_dev) != 0)
      _exit(2);
   for (int fd = 0; fd <= 2; fd++) {
      if (fstat(fd, &st) != 0)
         _exit(10 + fd);
      bool was_closed = (closed & (1u << fd)) != 0;
      bool is_null = S_ISCHR(st.st_mode) && st.st_rdev == null_dev.st_rdev;
      if (was_closed ? !is_null : !S_ISFIFO(st.st_mode))
         _exit(20 + fd);
      int mode = fcntl(fd, F_GETFL) & O_ACCMODE;
      if (was_closed && mode != (fd == 0 ? O_RDONLY : O_WRONLY))
         _exit(30 + fd);
   }
   /* A pipe with no reader: EPIPE, and the child lives on. */
   int p[2];
   if (pipe(p) != 0)
      _exit(4);
   close(p[0]);
   if (write(p[1], "x", 1) != -1 || errno != EPIPE)
      _exit(5);
   _exit(0);
}

}  // namespace

TEST(StdStreams, ClosedOnesAreOpenedOnDevNullAndADeadPipeIsAnError)
{
   for (unsigned closed : {0u, 1u, 2u, 4u, 5u, 7u}) {
      SCOPED_TRACE(closed);
      EXPECT_EQ(child_with_closed(closed), 0);
   }
}
