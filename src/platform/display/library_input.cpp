/* The library's input thread takes its connection's events once per round,
 * every 10 ms, after a round trip to the X server (its XSync).  With a
 * scale the server enlarges each frame, and that round trip waits behind
 * the enlargement: a round begun just before a tick ends after the tick
 * has read the keys, and the press waits a tick more.
 *
 * So the main thread looks at the connection's socket before its ticks,
 * without the library's lock (taking it each turn would make one thread
 * or the other wait for it, a wake-up more, when a round is under way),
 * and only when the server sent something runs the library's own input
 * handler, as the round would: the same handler under the same lock, a
 * little sooner.  A round under way holds that lock; the handler waits
 * for it and finds the round's keys set.
 *
 * The rounds are then a fallback for the events that come while no turn
 * runs (the window opening, the exit), and the thread that does them can
 * sleep longer between them. */
#include <atomic>

#include <poll.h>
#include <sys/prctl.h>

#include <X11/Xlib.h>

#include "platform/display/library_input.h"
#include "platform/display/x_driver.h"

void library_input_take(void)
{
   Display *d = x_driver_connection();
   if (!d)
      return;
   /* Events that one of the game's own calls on this connection read
    * from the socket wait in Xlib's queue instead. */
   struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
   if ((poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) || XEventsQueued(d, QueuedAlready) > 0)
      x_driver_take_events();
}

/* How late the input thread's 1 ms sleeps may end once its rounds are
 * only a fallback: a round about every 40 ms, two wake-ups each, against
 * some 200 a second at one round per 10 ms. */
static const unsigned long RARE_ROUND_SLACK_NS = 40000000;

static std::atomic<bool> stretched(false);

/* Runs in the input thread's rounds: only a thread can set its own timer
 * slack (another's needs a privilege the game does not have). */
static void stretch_rounds(int)
{
   if (!stretched.exchange(true))
      prctl(PR_SET_TIMERSLACK, RARE_ROUND_SLACK_NS, 0, 0, 0);
}

void library_input_rounds_rare(void)
{
   static bool asked = false;
   if (!asked)
      asked = x_driver_add_to_rounds(stretch_rounds);
}
