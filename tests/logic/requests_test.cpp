/* Requests from outside the loop: the game's signal handlers raise them,
 * and the wait for the next tick wakes for one raised on another thread,
 * even between its last look and its sleep. */
#include <csignal>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include "game/game.h"
#include "platform/process/requests.h"
#include "platform/process/signals.h"
#include "platform/process/tick_clock.h"

namespace {

class Requests : public ::testing::Test {
protected:
   void SetUp() override
   {
      tick_count = 0;
      requests_clear();
   }
   void TearDown() override
   {
      requests_clear();
      tick_clock_sleep_apart(false);
   }
};

}  // namespace

TEST_F(Requests, SignalsRaiseRequestsAndEndNothing)
{
   signals_ignore_file_limit();
   signals_hold();
   signals_install();
   raise(SIGPIPE);                    /* ignored: still here */
   raise(SIGXFSZ);
   EXPECT_EQ(requests_take(), 0);
   raise(SIGCONT);
   EXPECT_EQ(requests_take(), REQUEST_CONTINUED);
   EXPECT_EQ(requests_exit_status(), 0);

   struct { int signal, status; } cases[] = {
      { SIGINT, 130 }, { SIGTERM, 143 }, { SIGHUP, 129 }, { SIGQUIT, 131 },
   };
   for (const auto &c : cases) {
      requests_clear();
      raise(c.signal);
      raise(SIGTERM);                 /* the first signal is the one that counts */
      EXPECT_EQ(requests_take(), REQUEST_QUIT);
      EXPECT_EQ(requests_exit_status(), c.status);
   }
   for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCONT, SIGPIPE, SIGXFSZ})
      signal(s, SIG_DFL);
}

/* No tick is pending and none will come (no clock runs in the unit
 * tests): only the request ends the wait. */
TEST_F(Requests, TheTickWaitWakesForARequest)
{
   request_raise(REQUEST_FOCUS_LOST);
   tick_wait();                       /* returns at once */
   EXPECT_EQ(requests_take(), REQUEST_FOCUS_LOST);

   for (int delay_us : {0, 100, 20000}) {
      std::thread other([delay_us] {
         usleep(delay_us);
         request_raise(REQUEST_CLOSE);
      });
      tick_wait();
      other.join();
      EXPECT_EQ(requests_take(), REQUEST_CLOSE);
   }
}

TEST_F(Requests, TheTickWaitReturnsForATick)
{
   std::thread timer([] {
      usleep(20000);
      tick_count++;
      tick_wake();
   });
   tick_wait();
   timer.join();
   EXPECT_EQ(tick_count, 1);
   tick_count = 0;
}

/* Sleeping apart, the wait sleeps to just after the next tick's due time
 * on a timer of its own: a tick that comes on time, or late, or a request
 * raised meanwhile, still ends it, and no tick is ever slept through. */
TEST_F(Requests, TheTickWaitSleepingApartMissesNoTickAndNoRequest)
{
   tick_clock_sleep_apart(true);
   /* Ticks every 10 ms, each fifth one 3 ms late. */
   const int TICKS = 40;
   std::thread timer([] {
      for (int i = 0; i < TICKS; i++) {
         usleep(i % 5 == 4 ? 13000 : 10000);
         tick_count++;
         tick_wake();
      }
   });
   int run = 0;
   while (run < TICKS) {
      tick_wait();
      ASSERT_GT(tick_count, 0) << "woken with no tick after " << run;
      while (tick_count > 0) {
         tick_count--;
         run++;
      }
   }
   timer.join();
   EXPECT_EQ(run, TICKS);

   /* Right after a tick: the sleep to the next one is under way. */
   tick_wake();
   std::thread other([] {
      usleep(1000);
      request_raise(REQUEST_CLOSE);
   });
   tick_wait();
   other.join();
   EXPECT_EQ(tick_count, 0);
   EXPECT_EQ(requests_take(), REQUEST_CLOSE);
}
