/* fork and exec of the program itself.  The pipe is read non-blocking, a
 * few kilobytes a turn at most, and the child reaped without waiting
 * once it closed it: nothing here blocks the game, but for a moment when
 * a helper is stopped.  The child dies with this process (the kernel's
 * parent-death signal, set before the exec), so a game ended any way,
 * even by SIGKILL, leaves no helper replaying recordings. */
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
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

/* In the child, between fork and exec: only calls safe there.  stdin
 * from /dev/null, stdout the pipe, this stderr, and no other descriptor
 * (the display's connection among them), whether or not it was opened
 * close-on-exec; every signal at its default and none blocked. */
[[noreturn]] static void become_helper(pid_t parent, int out, char *const argv[], char *const env[])
{
   if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
      _exit(127);
   int in = open("/dev/null", O_RDONLY);
   if (in < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0)
      _exit(127);
   syscall(SYS_close_range, 3u, ~0u, 0u);
   struct sigaction dfl;
   memset(&dfl, 0, sizeof dfl);
   dfl.sa_handler = SIG_DFL;
   for (int sig = 1; sig < NSIG; sig++)
      sigaction(sig, &dfl, nullptr);
   sigset_t none;
   sigemptyset(&none);
   sigprocmask(SIG_SETMASK, &none, nullptr);
   execve(self_run_program, argv, env);
   _exit(127);
}

bool self_run_start(const char *option)
{
   if (child > 0)
      return true;
   int p[2];
   if (pipe2(p, O_CLOEXEC) != 0)
      return false;
   char *argv[] = {const_cast<char *>("vorago"), const_cast<char *>(option), nullptr};
   std::vector<char *> env = helper_environment();
   pid_t parent = getpid();
   child = fork();
   if (child == 0)
      become_helper(parent, p[1], argv, env.data());
   int err = errno;
   close(p[1]);
   if (child < 0) {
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
