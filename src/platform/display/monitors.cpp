/* RandR monitors, read over the caller's connection. */
#include <algorithm>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "platform/display/monitors.h"

// Picks one monitor's rectangle out of the X screen and cuts the desktop's work area down to a
// monitor. monitor_of starts from the whole screen and replaces that only when RandR 1.5 lists a
// usable monitor. area_overlap serves both jobs: it ranks monitors by the area they share with a
// window, and it clips the work area.
AREA area_overlap(const AREA &a, const AREA &b)
{
   int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
   int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
   return AREA{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

static bool holds(const AREA &m, int x, int y)
{
   // The right and bottom edges lie outside, so a point on the seam of two adjoining monitors
   // belongs to one alone.
   return x >= m.x && y >= m.y && x < m.x + m.w && y < m.y + m.h;
}

void monitor_of(Display *d, const AREA *window, AREA *monitor)
{
   int screen = DefaultScreen(d);
   *monitor = AREA{0, 0, DisplayWidth(d, screen), DisplayHeight(d, screen)};
   int event_base, error_base, major = 0, minor = 0;
   if (!XRRQueryExtension(d, &event_base, &error_base) || !XRRQueryVersion(d, &major, &minor) ||
       (major == 1 && minor < 5) || major < 1)
      return;
   int n = 0;
   XRRMonitorInfo *list = XRRGetMonitors(d, RootWindow(d, screen), True, &n);
   if (!list)
      return;
   int chosen = -1;
   long best = -1;
   for (int i = 0; i < n; i++) {
      AREA m = {list[i].x, list[i].y, list[i].width, list[i].height};
      if (m.w <= 0 || m.h <= 0)
         continue;
      if (!window) {
         if (chosen < 0 || list[i].primary)
            chosen = i;
         if (list[i].primary)
            break;
         continue;
      }
      if (holds(m, window->x + window->w / 2, window->y + window->h / 2)) {
         chosen = i;
         break;
      }
      AREA o = area_overlap(m, *window);
      // best starts at -1, so a monitor sharing nothing with the window can still be chosen; on a
      // tie the one listed earlier stays.
      if ((long)o.w * o.h > best) {
         best = (long)o.w * o.h;
         chosen = i;
      }
   }
   if (chosen >= 0)
      *monitor = AREA{list[chosen].x, list[chosen].y, list[chosen].width, list[chosen].height};
   XRRFreeMonitors(list);
}

bool work_area_on(Display *d, const AREA &monitor, AREA *area)
{
   AREA work;
   if (!desktop_work_rect(d, &work))
      return false;
   *area = area_overlap(work, monitor);
   return area->w > 0 && area->h > 0;
}
