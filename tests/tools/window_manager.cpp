/* Does to a window what a desktop's window manager does, for tests under
 * Xvfb, which has none:
 *   window_manager close WINDOW   asks the window to close, as its close
 *                                 button does (WM_DELETE_WINDOW);
 *   window_manager focus-away     maps a window of its own and gives it
 *                                 the keyboard focus, prints "focused",
 *                                 and keeps it until killed (a window
 *                                 manager is woken until it maps it);
 *   window_manager cover X Y W H  maps a window of its own there, above
 *                                 all others (override-redirect), prints
 *                                 "covering", and keeps it until killed;
 *   window_manager maximize WINDOW
 *                                 asks a window manager to maximize the
 *                                 window (_NET_WM_STATE);
 *   window_manager wake           sends the message of no meaning that
 *                                 wakes a window manager holding a map
 *                                 request (see await_map). */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include <X11/Xlib.h>

/* A client message about window w of `type` with up to four values,
 * sent to `to` with `mask`. */
static int send_message(Display *d, Window to, long mask, Window w, const char *type,
                        long l0, long l1, long l2, long l3)
{
   XEvent e = {};
   e.xclient.type = ClientMessage;
   e.xclient.window = w;
   e.xclient.message_type = XInternAtom(d, type, False);
   e.xclient.format = 32;
   e.xclient.data.l[0] = l0;
   e.xclient.data.l[1] = l1;
   e.xclient.data.l[2] = l2;
   e.xclient.data.l[3] = l3;
   XSendEvent(d, to, False, mask, &e);
   XSync(d, False);
   return 0;
}

static int close_window(Display *d, Window w)
{
   return send_message(d, w, NoEventMask, w, "WM_PROTOCOLS",
                       (long)XInternAtom(d, "WM_DELETE_WINDOW", False), CurrentTime, 0, 0);
}

/* Waits for the MapNotify of w.  A window manager that has just started
 * can hold the map request it has read: openbox 3.6 reads events into a
 * queue of its own while it starts, and its main loop sleeps while they
 * wait there, since it asks only Xlib whether events are pending.  Alone
 * on the display, the window would wait for ever.  Every 0.1 s without
 * the map, a message of no meaning to it, sent where only a window
 * manager hears it, wakes it up. */
static void await_map(Display *d, Window w)
{
   Window root = DefaultRootWindow(d);
   for (;;) {
      while (XPending(d)) {
         XEvent e;
         XNextEvent(d, &e);
         if (e.type == MapNotify && e.xmap.window == w)
            return;
      }
      pollfd p = {ConnectionNumber(d), POLLIN, 0};
      if (poll(&p, 1, 100) == 0)
         send_message(d, root, SubstructureRedirectMask, root, "VORAGO_WAKE", 0, 0, 0, 0);
   }
}

static int focus_away(Display *d)
{
   Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 700, 600, 50, 50, 0, 0, 0);
   XSelectInput(d, w, StructureNotifyMask);
   XMapWindow(d, w);
   await_map(d, w);
   XSetInputFocus(d, w, RevertToParent, CurrentTime);
   XSync(d, False);
   printf("focused\n");
   fflush(stdout);
   for (;;)
      pause();
}

static int cover(Display *d, char **rect)
{
   XSetWindowAttributes a = {};
   a.override_redirect = True;
   a.background_pixel = 0x123456;   /* a colour the game never shows */
   a.event_mask = StructureNotifyMask;
   Window w = XCreateWindow(d, DefaultRootWindow(d), atoi(rect[0]), atoi(rect[1]),
                            (unsigned)atoi(rect[2]), (unsigned)atoi(rect[3]), 0,
                            CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWBackPixel | CWEventMask, &a);
   XMapRaised(d, w);
   for (XEvent e;;) {
      XNextEvent(d, &e);
      if (e.type == MapNotify)
         break;
   }
   XSync(d, False);
   printf("covering\n");
   fflush(stdout);
   for (;;)
      pause();
}

/* Added (1) by an application (1). */
static int maximize(Display *d, Window w)
{
   return send_message(d, DefaultRootWindow(d), SubstructureRedirectMask | SubstructureNotifyMask,
                       w, "_NET_WM_STATE", 1,
                       (long)XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False),
                       (long)XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False), 1);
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
   if (argc == 6 && strcmp(argv[1], "cover") == 0)
      return cover(d, argv + 2);
   if (argc == 2 && strcmp(argv[1], "wake") == 0)
      return send_message(d, DefaultRootWindow(d), SubstructureRedirectMask,
                          DefaultRootWindow(d), "VORAGO_WAKE", 0, 0, 0, 0);
   if (argc == 3 && strcmp(argv[1], "maximize") == 0)
      return maximize(d, (Window)strtoul(argv[2], nullptr, 0));
   fprintf(stderr, "usage: window_manager close WINDOW | focus-away | cover X Y W H | maximize WINDOW\n");
   return 2;
}
