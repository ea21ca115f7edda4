/* posix_spawn of the program itself.  The pipe is read non-blocking, a
 * few kilobytes a turn at most, and the child reaped once it closed it. */
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/process/self_run.h"

extern char **environ;

const char *self_run_program = "/proc/self/exe";

static pid_t child = -1;
static int from_child = -1;
static std::string taken;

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
   return true;
}

int self_run_poll(std::string *out, int *status)
{
   if (child <= 0)
      return -1;
   char buf[4096];
   ssize_t n = read(from_child, buf, sizeof buf);
   if (n > 0)
      taken.append(buf, (size_t)n);
   if (n != 0 && !(n < 0 && errno != EAGAIN && errno != EINTR))
      return 0;
   /* Its end of the pipe is closed: it has ended, or is ending. */
   int how;
   if (waitpid(child, &how, 0) != child)
      how = 0;
   close(from_child);
   from_child = -1;
   child = -1;
   *out = taken;
   *status = WIFEXITED(how) ? WEXITSTATUS(how) : -1;
   return 1;
}

void self_run_stop(void)
{
   if (child <= 0)
      return;
   kill(child, SIGTERM);
   waitpid(child, nullptr, 0);
   close(from_child);
   from_child = -1;
   child = -1;
}
