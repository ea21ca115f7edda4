/* The library creates its one X window inside install_allegro and reads
 * the class and the icon only then; the title can change at any time. */
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <unistd.h>

#include <allegro.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "platform/display/desktop.h"
#include "platform/display/window_identity.h"
#include "platform/display/x_driver.h"

/* The icons make_icons draws (packaging/icons): XPM is C source. */
#include "vorago.xpm"
#include "vorago-32.xpm"
#include "vorago-64.xpm"
#include "vorago-128.xpm"

void window_identity_prepare(void)
{
   x_driver_prepare_window(WINDOW_RES_NAME, WINDOW_RES_CLASS, vorago_xpm);
}

/* One of make_icons' XPMs appended to `out` as _NET_WM_ICON wants it:
 * width, height, then each pixel as opaque ARGB.  Only the form make_icons
 * writes is read: one character per pixel, colours as #rrggbb. */
static void append_icon(const char *const *xpm, std::vector<long> &out)
{
   int w = 0, h = 0, colours = 0, per_pixel = 0;
   if (sscanf(xpm[0], "%d %d %d %d", &w, &h, &colours, &per_pixel) != 4 || per_pixel != 1)
      return;
   unsigned long argb[256] = {};
   for (int i = 0; i < colours; i++) {
      const char *line = xpm[1 + i];
      unsigned long rgb = strtoul(line + 5, NULL, 16);   /* "k c #rrggbb" */
      argb[(unsigned char)line[0]] = 0xff000000ul | rgb;
   }
   out.push_back(w);
   out.push_back(h);
   for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
         out.push_back((long)argb[(unsigned char)xpm[1 + colours + y][x]]);
}

/* What a desktop looks for beyond the library's own: the process and
 * machine the window belongs to (_NET_WM_PID, WM_CLIENT_MACHINE), so that
 * it can be told apart and ended, and the icon at every size drawn
 * (_NET_WM_ICON), which panels and task switchers read rather than the old
 * icon pixmap.  Set over the desktop's connection: the library's
 * belongs to its input thread. */
static void mark_window(void)
{
   Window w = x_driver_top_window();
   Display *d = w == None ? NULL : desktop_connection();
   if (!d)
      return;
   long pid = (long)getpid();
   XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32,
                   PropModeReplace, reinterpret_cast<unsigned char *>(&pid), 1);
   char host[256] = "";
   if (gethostname(host, sizeof host - 1) == 0 && host[0]) {
      char *name = host;
      XTextProperty text;
      if (XStringListToTextProperty(&name, 1, &text)) {
         XSetWMClientMachine(d, w, &text);
         XFree(text.value);
      }
   }
   std::vector<long> icons;
   for (const char *const *xpm : {vorago_32_xpm, vorago_xpm, vorago_64_xpm, vorago_128_xpm})
      append_icon(xpm, icons);
   XChangeProperty(d, w, XInternAtom(d, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                   PropModeReplace, reinterpret_cast<unsigned char *>(icons.data()),
                   (int)icons.size());
   XFlush(d);
}

void window_identity_title(const char *what)
{
   if (what && what[0]) {
      char title[120];
      snprintf(title, sizeof title, "%s - %s", WINDOW_TITLE, what);
      set_window_title(title);
   }
   else
      set_window_title(WINDOW_TITLE);
   mark_window();
}
