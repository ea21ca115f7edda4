/* Does to a window what a desktop's window manager does, for tests under
 * Xvfb, which has none:
 *   window_manager close WINDOW   asks the window to close, as its close
 *                                 button does (WM_DELETE_WINDOW);
 *   window_manager focus-away     maps a window of its own and gives it
 *                                 the keyboard focus, prints "focused",
 *                                 and keeps it until killed. */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <X11/Xlib.h>

static int close_window(Display *d, Window w)
{
   XEvent e = {};
   e.xclient.type = ClientMessage;
   e.xclient.window = w;
   e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
   e.xclient.format = 32;
   e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
   e.xclient.data.l[1] = CurrentTime;
   XSendEvent(d, w, False, NoEventMask, &e);
   XSync(d, False);
   return 0;
}

static int focus_away(Display *d)
{
   Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 700, 600, 50, 50, 0, 0, 0);
   XSelectInput(d, w, StructureNotifyMask);
   XMapWindow(d, w);
   for (XEvent e;;) {
      XNextEvent(d, &e);
      if (e.type == MapNotify)
         break;
   }
   XSetInputFocus(d, w, RevertToParent, CurrentTime);
   XSync(d, False);
   printf("focused\n");
   fflush(stdout);
   for (;;)
      pause();
}

int main(int argc, char **argv)
{
   Display *d = XOpenDisplay(nullptr);
   if (!d) {
      fprintf(stderr, "window_manager: cannot open the display\n");
      return 1;
   }
   if (argc == 3 && strcmp(argv[1], "close") == 0)
      return close_window(d, (Window)strtoul(argv[2], nullptr, 0));
   if (argc == 2 && strcmp(argv[1], "focus-away") == 0)
      return focus_away(d);
   fprintf(stderr, "usage: window_manager close WINDOW | focus-away\n");
   return 2;
}
