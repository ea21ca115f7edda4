/* Read over a short connection of its own, once, before the display
 * opens: the library's connection belongs to its own input thread. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/work_area.h"

/* The CARDINAL list of a root window property; NULL when absent. */
static long *root_cardinals(Display *d, const char *name, unsigned long *count)
{
   Atom type;
   int format;
   unsigned long after;
   unsigned char *data = NULL;
   Atom atom = XInternAtom(d, name, True);
   if (atom == None ||
       XGetWindowProperty(d, DefaultRootWindow(d), atom, 0, 1024, False, XA_CARDINAL,
                          &type, &format, count, &after, &data) != Success)
      return NULL;
   if (type != XA_CARDINAL || format != 32 || *count == 0) {
      if (data)
         XFree(data);
      return NULL;
   }
   return (long *)data;     /* format 32 comes as longs */
}

bool desktop_work_area(int *w, int *h)
{
   Display *d = XOpenDisplay(NULL);
   if (!d)
      return false;
   unsigned long n = 0, m = 0;
   long *area = root_cardinals(d, "_NET_WORKAREA", &n);
   long *current = root_cardinals(d, "_NET_CURRENT_DESKTOP", &m);
   /* x, y, width, height for each desktop. */
   unsigned long desk = current ? (unsigned long)current[0] : 0;
   if (area && (desk + 1) * 4 > n)
      desk = 0;
   bool found = area && n >= 4 && area[desk * 4 + 2] > 0 && area[desk * 4 + 3] > 0;
   if (found) {
      *w = (int)area[desk * 4 + 2];
      *h = (int)area[desk * 4 + 3];
   }
   if (area)
      XFree(area);
   if (current)
      XFree(current);
   XCloseDisplay(d);
   return found;
}
