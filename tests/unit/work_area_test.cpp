/* The work area read from the root window of the X server the tests run
 * on, with _NET_WORKAREA and _NET_CURRENT_DESKTOP set as any client may
 * set them: only a well-formed area that fits inside the screen counts,
 * and no value sends the read outside what the server sent. */
#include <cstdint>
#include <string>
#include <vector>

/* gtest first: Xlib's macros (None, Bool) would rename its own. */
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/display/desktop.h"

namespace {

/* A property to set: absent when `format` is 0.  Format-32 values are
 * handed to Xlib as longs, which it sends as their low 32 bits. */
struct PROPERTY {
   Atom type;
   int format;
   std::vector<long> values;
};

const PROPERTY ABSENT = {None, 0, {}};

void set_root(Display *d, const char *name, const PROPERTY &p)
{
   Atom atom = XInternAtom(d, name, False);
   Window root = DefaultRootWindow(d);
   if (p.format == 0) {
      XDeleteProperty(d, root, atom);
      return;
   }
   std::vector<unsigned char> bytes;
   std::vector<short> shorts;
   const unsigned char *data;
   if (p.format == 32)
      data = reinterpret_cast<const unsigned char *>(p.values.data());
   else {
      for (long v : p.values)
         shorts.push_back((short)v);
      data = reinterpret_cast<const unsigned char *>(shorts.data());
   }
   XChangeProperty(d, root, atom, p.type, p.format, PropModeReplace, data,
                   (int)p.values.size());
}

PROPERTY cardinals(std::vector<long> values)
{
   return {XA_CARDINAL, 32, values};
}

}  // namespace

TEST(WorkArea, OnlyAWellFormedAreaInsideTheScreenCounts)
{
   Display *d = XOpenDisplay(NULL);
   ASSERT_NE(d, nullptr) << "the unit tests run under an X server (xvfb-run)";
   long sw = DisplayWidth(d, DefaultScreen(d)), sh = DisplayHeight(d, DefaultScreen(d));
   struct {
      const char *what;
      PROPERTY area, current;
      bool found;
      int w, h;
   } cases[] = {
      {"no work area", ABSENT, ABSENT, false, 0, 0},
      {"one desktop", cardinals({0, 28, sw, sh - 28}), ABSENT, true, (int)sw, (int)sh - 28},
      {"the current of two", cardinals({0, 0, sw, sh, 10, 0, sw - 10, sh - 40}),
       cardinals({1}), true, (int)sw - 10, (int)sh - 40},
      {"current desktop 0xFFFFFFFF", cardinals({0, 0, sw - 4, sh - 30}), cardinals({-1}),
       true, (int)sw - 4, (int)sh - 30},
      {"current desktop 0xFFFFFFFF, unsigned", cardinals({0, 0, sw - 4, sh - 30}),
       cardinals({0xFFFFFFFFL}), true, (int)sw - 4, (int)sh - 30},
      {"current desktop past the list", cardinals({0, 0, sw - 2, sh - 2}), cardinals({2}),
       true, (int)sw - 2, (int)sh - 2},
      {"current desktop of 16 bits", cardinals({0, 0, sw, sh, 0, 0, sw - 8, sh - 8}),
       {XA_CARDINAL, 16, {1}}, true, (int)sw, (int)sh},
      {"absurd", cardinals({0, 0, 2147483647, 2147483647}), ABSENT, false, 0, 0},
      {"negative", cardinals({0, 0, -1, -1}), ABSENT, false, 0, 0},
      {"wider than the screen", cardinals({0, 0, sw + 1, sh}), ABSENT, false, 0, 0},
      {"off the screen's edge", cardinals({10, 0, sw, sh}), ABSENT, false, 0, 0},
      {"x past 2^32 with the width", cardinals({0xFFFFFFF0L, 0, 0x20, sh}), ABSENT, false, 0, 0},
      {"empty", cardinals({0, 0, 0, sh}), ABSENT, false, 0, 0},
      {"three numbers", cardinals({0, 0, sw}), ABSENT, false, 0, 0},
      {"of 16 bits", {XA_CARDINAL, 16, {0, 0, 640, 480}}, ABSENT, false, 0, 0},
      {"not CARDINAL", {XA_INTEGER, 32, {0, 0, 640, 480}}, ABSENT, false, 0, 0},
   };
   for (auto &c : cases) {
      SCOPED_TRACE(c.what);
      set_root(d, "_NET_WORKAREA", c.area);
      set_root(d, "_NET_CURRENT_DESKTOP", c.current);
      XSync(d, False);
      int w = -7, h = -7;
      EXPECT_EQ(desktop_work_area(&w, &h), c.found);
      if (c.found) {
         EXPECT_EQ(w, c.w);
         EXPECT_EQ(h, c.h);
      }
   }
   set_root(d, "_NET_WORKAREA", ABSENT);
   set_root(d, "_NET_CURRENT_DESKTOP", ABSENT);
   XCloseDisplay(d);
}
