/* Any X client may set the root window's and a window's properties to
 * anything, so each is checked for type, format and count before it is
 * read, and each value for range before it is used.
 *
 * The connection stays open between questions: the game asks again on
 * each F, and follows a scaled window's frame, place and monitors every
 * frame.  Sizes are asked of the server each time, never taken from
 * Xlib's copy made when the connection opened. */
#include <algorithm>
#include <cstdint>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include "platform/display/desktop.h"
#include "platform/display/window_events.h"
#include "platform/display/x_driver.h"
#include "platform/game_facts.h"

namespace {

Display *d = NULL;
Window top = None;            /* the window followed */
int randr_events = -1;        /* RandR's first event code */
Atom frame_atom = None;
bool full = false;
bool full_by_manager = false; /* full screen was asked of a window manager */
AREA saved = {0, 0, 0, 0};    /* the window before full screen */

/* At most this many values are read of a property: 4 per desktop in the
 * work area, and far more desktops than any desktop has. */
const unsigned long MAX_VALUES = 1024;

/* The format-32 values of w's property `name` of `type`, at most `max`, as
 * the server holds them: Xlib hands them over as longs, sign-extended
 * where long is wider, so each is taken as its low 32 bits.  Returns how
 * many were read: 0 when there is none, or of another type or format. */
unsigned long read_property(Window w, const char *name, Atom type, uint32_t *values,
                            unsigned long max)
{
   Atom atom = XInternAtom(d, name, True), got = None;
   int format = 0;
   unsigned long n = 0, after = 0;
   unsigned char *data = NULL;
   if (atom == None || XGetWindowProperty(d, w, atom, 0, (long)max, False, type, &got, &format,
                                          &n, &after, &data) != Success)
      return 0;
   if (!data || got != type || format != 32)
      n = 0;
   n = std::min(n, max);
   const long *longs = reinterpret_cast<const long *>(data);
   for (unsigned long i = 0; i < n; i++)
      values[i] = (uint32_t)(unsigned long)longs[i];
   if (data)
      XFree(data);
   return n;
}

bool screen_size(int *w, int *h)
{
   Window root;
   int x, y;
   unsigned int rw, rh, border, depth;
   if (!XGetGeometry(d, DefaultRootWindow(d), &root, &x, &y, &rw, &rh, &border, &depth))
      return false;
   *w = (int)rw;
   *h = (int)rh;
   return true;
}

/* The current desktop's number when it names one of the `desktops` the
 * work area lists, or else the first desktop. */
unsigned long current_desktop(unsigned long desktops)
{
   uint32_t current = 0;
   if (read_property(DefaultRootWindow(d), "_NET_CURRENT_DESKTOP", XA_CARDINAL, &current, 1) &&
       current < desktops)
      return current;
   return 0;
}

/* x, y, width and height inside a screen of w x h. */
bool fits(const uint32_t *area, uint32_t w, uint32_t h)
{
   uint64_t x = area[0], y = area[1], aw = area[2], ah = area[3];
   return aw > 0 && ah > 0 && x + aw <= w && y + ah <= h;
}

/* The current desktop's work area, with its place on the screen. */
bool work_rect(AREA *area)
{
   uint32_t values[MAX_VALUES];
   /* x, y, width, height for each desktop. */
   unsigned long n = read_property(DefaultRootWindow(d), "_NET_WORKAREA", XA_CARDINAL, values,
                                   MAX_VALUES);
   int sw, sh;
   if (n < 4 || !screen_size(&sw, &sh))
      return false;
   const uint32_t *mine = values + 4 * current_desktop(n / 4);
   if (!fits(mine, (uint32_t)sw, (uint32_t)sh))
      return false;
   *area = AREA{(int)mine[0], (int)mine[1], (int)mine[2], (int)mine[3]};
   return true;
}

AREA overlap(const AREA &a, const AREA &b)
{
   int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
   int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
   return AREA{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

/* The part of the work area on `monitor`; false when there is no work
 * area or it leaves nothing of that monitor. */
bool work_area_on(const AREA &monitor, AREA *area)
{
   AREA work;
   if (!work_rect(&work))
      return false;
   *area = overlap(work, monitor);
   return area->w > 0 && area->h > 0;
}

bool holds(const AREA &m, int x, int y)
{
   return x >= m.x && y >= m.y && x < m.x + m.w && y < m.y + m.h;
}

bool has_monitors(void)
{
   int event_base, error_base, major = 0, minor = 0;
   return XRRQueryExtension(d, &event_base, &error_base) && XRRQueryVersion(d, &major, &minor) &&
          (major > 1 || (major == 1 && minor >= 5));
}

/* Of RandR's monitors, the one holding the centre of `window`, or the one
 * that shares most of it when none does; with window NULL, the primary
 * (the first listed when none is primary).  -1 when none is usable. */
int choose_monitor(const XRRMonitorInfo *list, int n, const AREA *window)
{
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
      if (holds(m, window->x + window->w / 2, window->y + window->h / 2))
         return i;
      AREA o = overlap(m, *window);
      if ((long)o.w * o.h > best) {
         best = (long)o.w * o.h;
         chosen = i;
      }
   }
   return chosen;
}

/* The monitor of `window` (choose_monitor); without RandR monitors, the
 * whole screen. */
void monitor_of(const AREA *window, AREA *monitor)
{
   *monitor = AREA{0, 0, 0, 0};
   screen_size(&monitor->w, &monitor->h);
   int n = 0;
   XRRMonitorInfo *list = has_monitors() ? XRRGetMonitors(d, DefaultRootWindow(d), True, &n)
                                         : NULL;
   if (!list)
      return;
   int chosen = choose_monitor(list, n, window);
   if (chosen >= 0)
      *monitor = AREA{list[chosen].x, list[chosen].y, list[chosen].width, list[chosen].height};
   XRRFreeMonitors(list);
}

/* The one window a _NET_SUPPORTING_WM_CHECK property on w names, or None. */
Window check_window(Window w)
{
   uint32_t named = None;
   if (read_property(w, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, &named, 1) != 1)
      return None;
   return (Window)named;
}

/* A window manager that follows the EWMH names a window of its own on the
 * root, and that window names itself.  One that ended (openbox, killed or
 * not) leaves the root's property behind, naming a window that is gone,
 * or by now another client's: only a window that is there and names
 * itself tells of a manager that is there. */
bool window_manager(void)
{
   Window named = check_window(DefaultRootWindow(d));
   if (named == None)
      return false;
   window_events_expect_errors(d);
   Window itself = check_window(named);
   bool gone = window_events_errors_seen(d);
   return !gone && itself == named;
}

/* _NET_FRAME_EXTENTS: left, right, top and bottom, each within reason. */
bool frame_extents(int frame[4])
{
   uint32_t v[4];
   if (read_property(top, "_NET_FRAME_EXTENTS", XA_CARDINAL, v, 4) != 4)
      return false;
   for (int i = 0; i < 4; i++) {
      if (v[i] >= 1024)
         return false;
      frame[i] = (int)v[i];
   }
   return true;
}

}  // namespace

/* Asked of the server: a size just asked for is not yet known here from
 * its ConfigureNotify. */
AREA desktop_window(void)
{
   int x = 0, y = 0;
   Window child;
   XWindowAttributes wa;
   XGetWindowAttributes(d, top, &wa);
   XTranslateCoordinates(d, top, DefaultRootWindow(d), 0, 0, &x, &y, &child);
   return AREA{x, y, wa.width, wa.height};
}

namespace {

/* Full screen, asked of the window manager: `on` adds the state, else
 * removes it. */
void ask_fullscreen(bool on)
{
   XEvent e = {};
   e.xclient.type = ClientMessage;
   e.xclient.window = top;
   e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
   e.xclient.format = 32;
   e.xclient.data.l[0] = on ? 1 : 0;   /* add or remove */
   e.xclient.data.l[1] = (long)XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
   e.xclient.data.l[3] = 1;            /* from an application */
   XSendEvent(d, DefaultRootWindow(d), False,
              SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

/* The window's _NET_WM_STATE less FULLSCREEN: a window manager that
 * made it full screen and ended has no say any more, and one that comes
 * later must not take the window for full screen. */
void drop_fullscreen_state(void)
{
   uint32_t atoms[64];
   unsigned long n = read_property(top, "_NET_WM_STATE", XA_ATOM, atoms, 64);
   Atom fullscreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
   long kept[64];
   int k = 0;
   for (unsigned long i = 0; i < n; i++)
      if (atoms[i] != fullscreen)
         kept[k++] = (long)atoms[i];
   if (n > 0)
      XChangeProperty(d, top, XInternAtom(d, "_NET_WM_STATE", False), XA_ATOM, 32,
                      PropModeReplace, reinterpret_cast<unsigned char *>(kept), k);
}

/* Where the window goes on: full screen through the manager. */
void enter_fullscreen_state(void)
{
   /* A window manager still taking the window up reads its state from
    * this property and drops a message about a window it does not yet
    * manage; one that manages it already acts on the message. */
   Atom fullscreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
   XChangeProperty(d, top, XInternAtom(d, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeAppend,
                   reinterpret_cast<unsigned char *>(&fullscreen), 1);
   ask_fullscreen(true);
}

/* The window's frame and place, and any size from the picture's up (the
 * library made its window exactly 640x480), or the whole screen when it
 * is smaller. */
void follow_window(void)
{
   XSelectInput(d, top, StructureNotifyMask | PropertyChangeMask);
   frame_atom = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
   int sw = PICTURE_W, sh = PICTURE_H;
   screen_size(&sw, &sh);
   XSizeHints hints = {};
   hints.flags = PMinSize;
   hints.min_width = std::min(sw, PICTURE_W);
   hints.min_height = std::min(sh, PICTURE_H);
   XSetWMNormalHints(d, top, &hints);
}

/* Monitors plugged, unplugged or changed: RandR tells of outputs and
 * CRTCs, and the server reconfigures the root window when its monitors
 * change (as xrandr --setmonitor and --delmonitor do). */
void follow_monitors(bool on)
{
   XSelectInput(d, DefaultRootWindow(d), on ? StructureNotifyMask : NoEventMask);
   int error_base;
   if (!XRRQueryExtension(d, &randr_events, &error_base)) {
      randr_events = -1;
      return;
   }
   XRRSelectInput(d, DefaultRootWindow(d), on ? RRScreenChangeNotifyMask |
                  RRCrtcChangeNotifyMask | RROutputChangeNotifyMask : 0);
}

}  // namespace

Display *desktop_connection(void)
{
   if (!d) {
      Display *library = x_driver_connection();
      d = XOpenDisplay(library ? XDisplayString(library) : NULL);
   }
   return d;
}

void desktop_close(void)
{
   if (!d)
      return;
   XCloseDisplay(d);
   d = NULL;
   top = None;
   full = false;
}

bool desktop_screen_size(int *w, int *h)
{
   return desktop_connection() && screen_size(w, h);
}

bool desktop_work_area(int *w, int *h)
{
   AREA area;
   if (!desktop_connection() || !work_rect(&area))
      return false;
   *w = area.w;
   *h = area.h;
   return true;
}

bool desktop_primary_monitor(AREA *monitor)
{
   if (!desktop_connection())
      return false;
   monitor_of(NULL, monitor);
   return true;
}

void desktop_follow(XID window)
{
   /* The window left is not told: the library may have destroyed it. */
   if ((!d && window == None) || !desktop_connection())
      return;
   top = window;
   full = false;
   if (window != None)
      follow_window();
   follow_monitors(window != None);
   XSync(d, True);   /* nothing from before counts as news */
}

int desktop_news(void)
{
   int news = 0;
   while (d && top != None && XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == PropertyNotify && e.xproperty.window == top && e.xproperty.atom == frame_atom)
         news |= NEWS_FRAME;
      else if ((e.type == ConfigureNotify && e.xconfigure.window == DefaultRootWindow(d)) ||
               (randr_events >= 0 && (e.type == randr_events + RRScreenChangeNotify ||
                                      e.type == randr_events + RRNotify))) {
         news |= NEWS_MONITORS;
      }
      else if (e.type == ConfigureNotify && e.xconfigure.window == top)
         news |= NEWS_CONFIGURED;
   }
   return news;
}

void desktop_desk(DESK *desk, bool by_window)
{
   desk->managed = window_manager();
   AREA at = desktop_window();
   if (!desk->managed && !by_window) {
      /* Placed nowhere yet: the pointer's monitor. */
      Window root, child;
      int x, y, wx, wy;
      unsigned int mask;
      at = XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask)
           ? AREA{x, y, 1, 1} : AREA{0, 0, 1, 1};
   }
   monitor_of(&at, &desk->monitor);
   desk->has_work_area = work_area_on(desk->monitor, &desk->work);
   desk->has_frame = desk->managed && frame_extents(desk->frame);
}

void desktop_window_monitor(AREA *monitor)
{
   AREA now = desktop_window();
   monitor_of(&now, monitor);
}

void desktop_place(int x, int y, int w, int h)
{
   XMoveResizeWindow(d, top, x, y, w, h);
   XFlush(d);
}

void desktop_refit(void)
{
   if (!full)
      return;
   AREA now = desktop_window(), m;
   monitor_of(&now, &m);
   if (now.x == m.x && now.y == m.y && now.w == m.w && now.h == m.h)
      return;
   if (full_by_manager) {
      /* Asked again: the manager covers the monitor as it is now. */
      ask_fullscreen(false);
      ask_fullscreen(true);
   }
   else
      XMoveResizeWindow(d, top, m.x, m.y, m.w, m.h);
   XFlush(d);
}

/* Left the way it was entered while the window manager that took it
 * there is there; one gone since leaves it to the game. */
void desktop_fullscreen(bool on)
{
   if (on == full)
      return;
   full = on;
   if (on) {
      saved = desktop_window();
      full_by_manager = window_manager();
   }
   if (full_by_manager && (on || window_manager())) {
      if (on)
         enter_fullscreen_state();
      else
         ask_fullscreen(false);
   }
   else if (on) {
      AREA m;
      monitor_of(&saved, &m);
      XMoveResizeWindow(d, top, m.x, m.y, m.w, m.h);
   }
   else {
      if (full_by_manager)
         drop_fullscreen_state();
      if (saved.w > 0)
         XMoveResizeWindow(d, top, saved.x, saved.y, saved.w, saved.h);
   }
   XFlush(d);
}
