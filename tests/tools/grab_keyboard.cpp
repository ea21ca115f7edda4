/* Holds an active keyboard grab on the X display, as a screen locker or a
 * game in full screen would, so that another program's own grab (and with
 * it a full-screen mode switch) fails.  Prints "grabbed" once it holds the
 * grab, then keeps it until killed. */
#include <cstdio>
#include <unistd.h>

#include <X11/Xlib.h>

int main(void)
{
   Display *d = XOpenDisplay(nullptr);
   if (!d) {
      fprintf(stderr, "grab_keyboard: cannot open the display\n");
      return 1;
   }
   Window root = DefaultRootWindow(d);
   for (int tries = 0; tries < 500; tries++) {
      if (XGrabKeyboard(d, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess) {
         printf("grabbed\n");
         fflush(stdout);
         for (;;)
            pause();
      }
      usleep(10000);
   }
   fprintf(stderr, "grab_keyboard: the keyboard stays grabbed by another client\n");
   return 1;
}
