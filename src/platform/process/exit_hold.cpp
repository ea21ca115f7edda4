/* The hold is one lock-free flag; the waiter looks at it every few
 * milliseconds. */
#include <atomic>
#include <ctime>

#include "platform/process/exit_hold.h"

static std::atomic<bool> holding(false);

void exit_hold(bool held)
{
   holding.store(held);
}

/* A kept descent is written in milliseconds; a disk that stalls for
 * longer does not keep the process from ending. */
void exit_hold_wait(void)
{
   struct timespec pause = {0, 2000000};
   for (int i = 0; i < 2500 && holding.load(); i++)
      nanosleep(&pause, nullptr);
}
