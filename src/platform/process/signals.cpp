/* Signal handlers that only raise requests (async-signal-safe: atomics
 * and one futex wake-up), restarting interrupted system calls. */
#include <csignal>

#include <pthread.h>

#include "platform/process/requests.h"
#include "platform/process/signals.h"

static const int QUIT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

static void on_quit(int signal)
{
   request_quit(signal);
}

static void on_continue(int)
{
   request_raise(REQUEST_CONTINUED);
}

static void handle(int signal, void (*handler)(int))
{
   struct sigaction sa = {};
   sa.sa_handler = handler;
   sigemptyset(&sa.sa_mask);
   sa.sa_flags = SA_RESTART;
   sigaction(signal, &sa, nullptr);
}

static void quit_signal_mask(sigset_t *set)
{
   sigemptyset(set);
   for (int s : QUIT_SIGNALS)
      sigaddset(set, s);
}

/* Whether the signal was ignored when the program started (nohup, or a
 * shell's trap ''): the library's handlers replaced that disposition by
 * now, so it is read before install_allegro. */
static bool ignored_at_start[sizeof QUIT_SIGNALS / sizeof QUIT_SIGNALS[0]];

void signals_hold(void)
{
   for (size_t i = 0; i < sizeof QUIT_SIGNALS / sizeof QUIT_SIGNALS[0]; i++) {
      struct sigaction was;
      ignored_at_start[i] = sigaction(QUIT_SIGNALS[i], nullptr, &was) == 0 &&
                            was.sa_handler == SIG_IGN;
   }
   /* A write to a closed pipe or socket (the X connection of a server
    * that dies while the library starts) fails with EPIPE instead of
    * ending the program. */
   signal(SIGPIPE, SIG_IGN);
   sigset_t set;
   quit_signal_mask(&set);
   pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

/* A signal ignored at the start stays ignored, as its starter asked. */
void signals_install(void)
{
   for (size_t i = 0; i < sizeof QUIT_SIGNALS / sizeof QUIT_SIGNALS[0]; i++)
      handle(QUIT_SIGNALS[i], ignored_at_start[i] ? SIG_IGN : on_quit);
   handle(SIGCONT, on_continue);
   sigset_t set;
   quit_signal_mask(&set);
   pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void signals_ignore_file_limit(void)
{
   signal(SIGXFSZ, SIG_IGN);
}

void signals_ignore_quit(void)
{
   for (int s : QUIT_SIGNALS)
      handle(s, SIG_IGN);
}
