/* posix_spawn of the program itself.  The pipe is read non-blocking, a
 * few kilobytes a turn at most, and the child reaped without waiting
 * once it closed it: nothing here blocks the game, but for a moment at
 * shutdown. */
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/process/self_run.h"

extern char **environ;

const char *self_run_program = "/proc/self/exe";

/* More than --scores can print (ten lines with their paths): a helper
 * that writes more is no helper of ours. */
static const size_t TAKEN_MAX = 64 * 1024;

static pid_t child = -1;
static int from_child = -1;
static std::string taken;
static bool too_much;

/* The environment less the tests' log: a helper writes none of its own. */
static std::vector<char *> helper_environment(void)
{
   std::vector<char *> env;
   for (char **e = environ; *e; e++)
      if (strncmp(*e, "VORAGO_TEST_LOG=", 16) != 0)
         env.push_back(*e);
   env.push_back(nullptr);
   return env;
}

/* The helper gets stdin from /dev/null, stdout the pipe, this stderr, and
 * no other descriptor (the display's connection among them), whether or
 * not it was opened close-on-exec. */
bool self_run_start(const char *option)
{
   if (child > 0)
      return true;
   int p[2];
   if (pipe2(p, O_CLOEXEC) != 0)
      return false;
   posix_spawn_file_actions_t actions;
   posix_spawn_file_actions_init(&actions);
   posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
   posix_spawn_file_actions_adddup2(&actions, p[1], 1);
   posix_spawn_file_actions_addclosefrom_np(&actions, 3);
   posix_spawnattr_t attr;
   posix_spawnattr_init(&attr);
   sigset_t none, all;
   sigemptyset(&none);
   sigfillset(&all);
   posix_spawnattr_setsigmask(&attr, &none);
   posix_spawnattr_setsigdefault(&attr, &all);
   posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
   char *argv[] = {const_cast<char *>("vorago"), const_cast<char *>(option), nullptr};
   std::vector<char *> env = helper_environment();
   int err = posix_spawn(&child, self_run_program, &actions, &attr, argv, env.data());
   posix_spawn_file_actions_destroy(&actions);
   posix_spawnattr_destroy(&attr);
   close(p[1]);
   if (err != 0) {
      close(p[0]);
      child = -1;
      errno = err;
      return false;
   }
   from_child = p[0];
   fcntl(from_child, F_SETFL, O_NONBLOCK);
   taken.clear();
   too_much = false;
   return true;
}

/* Reaped, without waiting: its status, or 1 still running.  A child
 * another hand reaped (SIGCHLD ignored) counts as ended well. */
static int reap(pid_t pid, int *status)
{
   int how;
   pid_t got = waitpid(pid, &how, WNOHANG);
   if (got == 0)
      return 1;
   if (got != pid)
      how = 0;
   *status = WIFEXITED(how) ? WEXITSTATUS(how) : -1;
   return 0;
}

int self_run_poll(std::string *out, int *status)
{
   if (child <= 0)
      return -1;
   if (from_child >= 0) {
      char buf[4096];
      ssize_t n = read(from_child, buf, sizeof buf);
      if (n > 0 && taken.size() + (size_t)n <= TAKEN_MAX)
         taken.append(buf, (size_t)n);
      else if (n > 0) {
         too_much = true;
         kill(child, SIGKILL);
      }
      if (n != 0 && !(n < 0 && errno != EAGAIN && errno != EINTR))
         return 0;
      /* Its end of the pipe is closed: it has ended, or is ending. */
      close(from_child);
      from_child = -1;
   }
   if (reap(child, status))
      return 0;
   child = -1;
   if (too_much)
      *status = -1;
   *out = taken;
   return 1;
}

/* SIGKILL: what it writes, it writes whole by a rename.  A child the
 * kernel holds (a disk that hangs) is left after a second, to be reaped
 * when the game has ended. */
void self_run_stop(void)
{
   if (child <= 0)
      return;
   kill(child, SIGKILL);
   int status;
   struct timespec pause = {0, 10000000};
   for (int i = 0; i < 100 && reap(child, &status); i++)
      nanosleep(&pause, nullptr);
   if (from_child >= 0)
      close(from_child);
   from_child = -1;
   child = -1;
}
