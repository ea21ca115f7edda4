/* Read over a short connection of its own, once, before the display
 * opens: the library's connection belongs to its own input thread.
 *
 * Any X client may set the root window's properties to anything, so each
 * is checked for type, format and count before it is read, and each value
 * for range before it is used.  Xlib hands format-32 data over as longs,
 * sign-extended where long is wider: a value is taken as its low 32 bits,
 * unsigned, as the server holds it. */
#include <cstdint>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/display/work_area.h"

namespace {

/* At most this many CARDINALs are read: 4 per desktop, and far more
 * desktops than any desktop has. */
const long MAX_CARDINALS = 1024;

/* A root window property of `name` holding at least one CARDINAL of
 * format 32, its values as the server holds them; false otherwise. */
bool root_cardinals(Display *d, const char *name, uint32_t *values, unsigned long *count)
{
   Atom type = None;
   int format = 0;
   unsigned long n = 0, after = 0;
   unsigned char *data = NULL;
   Atom atom = XInternAtom(d, name, True);
   if (atom == None ||
       XGetWindowProperty(d, DefaultRootWindow(d), atom, 0, MAX_CARDINALS, False, XA_CARDINAL,
                          &type, &format, &n, &after, &data) != Success)
      return false;
   bool ok = data && type == XA_CARDINAL && format == 32 && n > 0 &&
             n <= (unsigned long)MAX_CARDINALS;
   if (ok) {
      const long *longs = reinterpret_cast<const long *>(data);
      for (unsigned long i = 0; i < n; i++)
         values[i] = (uint32_t)(unsigned long)longs[i];
      *count = n;
   }
   if (data)
      XFree(data);
   return ok;
}

/* The current desktop's number when it names one of the `desktops` the
 * work area lists, or else the first desktop. */
unsigned long current_desktop(Display *d, unsigned long desktops)
{
   uint32_t current[MAX_CARDINALS];
   unsigned long n = 0;
   if (root_cardinals(d, "_NET_CURRENT_DESKTOP", current, &n) && current[0] < desktops)
      return current[0];
   return 0;
}

/* x, y, width and height inside a screen of w x h. */
bool fits(const uint32_t *area, uint32_t w, uint32_t h)
{
   uint64_t x = area[0], y = area[1], aw = area[2], ah = area[3];
   return aw > 0 && ah > 0 && x + aw <= w && y + ah <= h;
}

}  // namespace

bool desktop_work_rect(Display *d, AREA *area)
{
   uint32_t values[MAX_CARDINALS];
   unsigned long n = 0;
   /* x, y, width, height for each desktop. */
   if (!root_cardinals(d, "_NET_WORKAREA", values, &n) || n < 4)
      return false;
   const uint32_t *mine = values + 4 * current_desktop(d, n / 4);
   int screen = DefaultScreen(d);
   if (!fits(mine, (uint32_t)DisplayWidth(d, screen), (uint32_t)DisplayHeight(d, screen)))
      return false;
   *area = AREA{(int)mine[0], (int)mine[1], (int)mine[2], (int)mine[3]};
   return true;
}

bool desktop_work_area(int *w, int *h)
{
   Display *d = XOpenDisplay(NULL);
   if (!d)
      return false;
   AREA area;
   bool found = desktop_work_rect(d, &area);
   if (found) {
      *w = area.w;
      *h = area.h;
   }
   XCloseDisplay(d);
   return found;
}
