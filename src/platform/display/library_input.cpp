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
 * for it and finds the round's keys set. */
#include <poll.h>

#include <allegro.h>
#include <xalleg.h>
#include <allegro/platform/aintunix.h>

#include "platform/display/library_input.h"

void library_input_take(void)
{
   if (!_xwin.display)
      return;
   struct pollfd p = {ConnectionNumber(_xwin.display), POLLIN, 0};
   if (poll(&p, 1, 0) > 0 && (p.revents & POLLIN))
      _xwin_handle_input();
}
