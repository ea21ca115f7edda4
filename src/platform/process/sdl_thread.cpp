/* One process-wide mutex, and threads made with every signal blocked. */
#include <cerrno>
#include <csignal>
#include <ctime>

#include <SDL.h>
#include <pthread.h>

#include "platform/process/sdl_thread.h"

static pthread_mutex_t sdl_calls = PTHREAD_MUTEX_INITIALIZER;

typedef struct SDL_THREAD_WORK {
   void *(*run)(void *);
   void *arg;
} SDL_THREAD_WORK;

/* SDL keeps its error text in storage of each thread that it frees only
 * for threads it made itself: a thread of the game's frees its own. */
static void *run_then_clean(void *work)
{
   SDL_THREAD_WORK w = *static_cast<SDL_THREAD_WORK *>(work);
   delete static_cast<SDL_THREAD_WORK *>(work);
   void *result = w.run(w.arg);
   SDL_TLSCleanup();
   return result;
}

bool sdl_thread_start(void *(*run)(void *), void *arg, pthread_t *thread)
{
   SDL_THREAD_WORK *work = new SDL_THREAD_WORK{run, arg};
   sigset_t all, was;
   sigfillset(&all);
   pthread_sigmask(SIG_BLOCK, &all, &was);
   pthread_t t;
   int failed = pthread_create(&t, nullptr, run_then_clean, work);
   pthread_sigmask(SIG_SETMASK, &was, nullptr);
   if (failed) {
      delete work;
      errno = failed;
      return false;
   }
   *thread = t;
   return true;
}

void sdl_thread_lock(void)
{
   pthread_mutex_lock(&sdl_calls);
}

void sdl_thread_unlock(void)
{
   pthread_mutex_unlock(&sdl_calls);
}

bool sdl_thread_lock_within(int ms)
{
   timespec until;
   clock_gettime(CLOCK_REALTIME, &until);
   long long ns = until.tv_nsec + (long long)ms * 1000000LL;
   until.tv_sec += (time_t)(ns / 1000000000LL);
   until.tv_nsec = (long)(ns % 1000000000LL);
   return pthread_mutex_timedlock(&sdl_calls, &until) == 0;
}
