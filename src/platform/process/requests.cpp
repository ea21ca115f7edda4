/* The request flags.  Plain lock-free atomics, so that a signal handler
 * may raise them at any moment, even while the main thread takes them. */
#include <atomic>

#include "platform/process/requests.h"
#include "platform/process/tick_clock.h"

static_assert(std::atomic<int>::is_always_lock_free, "requests must be lock-free");

static std::atomic<int> raised(0);
static std::atomic<int> quit_signal(0);

void request_raise(int request)
{
   raised.fetch_or(request);
   tick_interrupt();
}

void request_quit(int signal)
{
   int none = 0;
   quit_signal.compare_exchange_strong(none, signal);
   request_raise(REQUEST_QUIT);
}

int requests_take(void)
{
   return raised.exchange(0);
}

bool requests_pending(void)
{
   return raised.load() != 0;
}

int requests_exit_status(void)
{
   int s = quit_signal.load();
   return s ? 128 + s : 0;
}

void requests_clear(void)
{
   raised = 0;
   quit_signal = 0;
}
