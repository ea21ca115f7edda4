/* Presses SPACE through XTEST, COUNT times, and prints the moment each
 * press was sent (CLOCK_MONOTONIC, ns), one a line: the trace build notes
 * on the same clock the tick that first finds it down (tick_trace.h).
 *
 *   key_presses COUNT [ENTER_EVERY]
 *
 * Each press is held 100 ms, long enough for a tick to find it down even
 * when a busy machine holds the game's threads back for tens of
 * milliseconds, and follows the last release by 40 to 120 ms drawn at
 * random, so that presses land anywhere between two ticks.  With ENTER_EVERY, Return is tapped (60 ms) after every
 * ENTER_EVERY presses, which starts a new flight after a crash.  The keys
 * go to the window that has the focus. */
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

static long long now_ns(void)
{
   timespec t;
   clock_gettime(CLOCK_MONOTONIC, &t);
   return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static void sleep_ms(int ms)
{
   timespec t = {ms / 1000, (long)(ms % 1000) * 1000000L};
   while (nanosleep(&t, &t) != 0)
      ;
}

static void tap(Display *d, KeyCode k, int hold_ms)
{
   XTestFakeKeyEvent(d, k, True, 0);
   XFlush(d);
   sleep_ms(hold_ms);
   XTestFakeKeyEvent(d, k, False, 0);
   XFlush(d);
}

int main(int argc, char **argv)
{
   if (argc < 2 || argc > 3) {
      fprintf(stderr, "usage: %s COUNT [ENTER_EVERY]\n", argv[0]);
      return 2;
   }
   int count = atoi(argv[1]);
   int enter_every = argc > 2 ? atoi(argv[2]) : 0;
   Display *d = XOpenDisplay(NULL);
   int event, error, major, minor;
   if (!d || !XTestQueryExtension(d, &event, &error, &major, &minor)) {
      fprintf(stderr, "key_presses: no X display with XTEST\n");
      return 1;
   }
   KeyCode space = XKeysymToKeycode(d, XK_space);
   KeyCode enter = XKeysymToKeycode(d, XK_Return);
   std::mt19937 draw(12345);
   std::uniform_int_distribution<int> gap(40, 120);
   for (int i = 0; i < count; i++) {
      sleep_ms(gap(draw));
      long long sent = now_ns();
      XTestFakeKeyEvent(d, space, True, 0);
      XFlush(d);
      printf("%lld\n", sent);
      sleep_ms(100);
      XTestFakeKeyEvent(d, space, False, 0);
      XFlush(d);
      if (enter_every > 0 && (i + 1) % enter_every == 0) {
         sleep_ms(gap(draw));
         tap(d, enter, 60);
      }
   }
   fflush(stdout);
   XCloseDisplay(d);
   return 0;
}
