/* Where a scaled window opens and how large, on the monitor it opens on:
 * the arithmetic over what the desktop tells (the desktop itself is
 * driven in tests/e2e/placement.sh). */
#include <gtest/gtest.h>

#include "platform/display/placement.h"
#include "platform/process/options.h"

namespace {

DESK unmanaged(AREA monitor)
{
   return DESK{monitor, false, {0, 0, 0, 0}, false, false, {0, 0, 0, 0}};
}

DESK managed(AREA monitor, bool area, AREA work, bool frame, int l, int r, int t, int b)
{
   return DESK{monitor, area, work, true, frame, {l, r, t, b}};
}

/* --scale auto: a window manager's work area loses room for the frame,
 * guessed when the manager does not say; with none, the monitor counts
 * whole. */
TEST(Placement, AutoChoice)
{
   struct { DESK desk; int want; } cases[] = {
      {unmanaged({0, 0, 1920, 1080}), 2},
      {unmanaged({0, 0, 1024, 768}), 1},
      {unmanaged({0, 0, 2560, 1600}), 3},
      {managed({0, 0, 1920, 1080}, true, {0, 0, 1920 - 4, 1040}, false, 0, 0, 0, 0), 2},
      {managed({0, 0, 9999, 9999}, true, {0, 0, 1280 + 16, 960 + 64}, false, 0, 0, 0, 0), 2},
      {managed({0, 0, 9999, 9999}, true, {0, 0, 1280 + 16, 959 + 64}, false, 0, 0, 0, 0), 1},
      {managed({0, 0, 9999, 9999}, true, {0, 0, 1279 + 16, 960 + 64}, false, 0, 0, 0, 0), 1},
      {managed({0, 0, 2560, 1440}, true, {0, 0, 2560, 1400}, false, 0, 0, 0, 0), 2},
      {managed({0, 0, 1920, 1080}, true, {0, 0, 10, 10}, false, 0, 0, 0, 0), 1},
      /* The frame the manager gives, not the guess. */
      {managed({0, 0, 9999, 9999}, true, {0, 0, 1282, 985}, true, 1, 1, 20, 5), 2},
      {managed({0, 0, 9999, 9999}, true, {0, 0, 1282, 984}, true, 1, 1, 20, 5), 1},
   };
   for (auto c : cases) {
      ROOM room;
      placement_room(c.desk, &room);
      int w = 0, h = 0;
      EXPECT_EQ(placement_size(SCALE_AUTO, room, &w, &h), c.want)
         << c.desk.work.w << "x" << c.desk.work.h << " on " << c.desk.monitor.w << "x"
         << c.desk.monitor.h;
      EXPECT_EQ(w, 640 * c.want);
      EXPECT_EQ(h, 480 * c.want);
   }
}

/* Screens x scales: the window's inside, and where its frame's outer top
 * left goes, centred in the work area's part of the monitor (or, where
 * the manager publishes none, the monitor less room for panels). */
TEST(Placement, ScreensAndScales)
{
   const AREA laptop = {0, 0, 1366, 768}, hd = {0, 0, 1920, 1080}, uhd = {0, 0, 3840, 2160};
   const AREA big = {1366, 0, 2560, 1440};   /* right of the laptop's panel */
   const DESK openbox_hd = managed(hd, true, hd, true, 1, 1, 20, 5);
   const DESK no_area_hd = managed(hd, false, {}, true, 1, 1, 20, 5);
   const DESK no_area_laptop = managed(laptop, false, {}, false, 0, 0, 0, 0);
   const DESK panel_big = managed(big, true, {1366, 0, 2560, 1400}, true, 1, 1, 20, 5);
   struct { const char *name; DESK desk; int scale, w, h, x, y, whole; } cases[] = {
      {"1366x768 alone", unmanaged(laptop), SCALE_FIT, 1024, 768, 171, 0, 0},
      {"1366x768 alone", unmanaged(laptop), SCALE_AUTO, 640, 480, 363, 144, 1},
      {"1366x768 alone", unmanaged(laptop), 6, 640, 480, 363, 144, 1},
      {"1920x1080 openbox", openbox_hd, SCALE_FIT, 1404, 1053, 257, 1, 0},
      {"1920x1080 openbox", openbox_hd, SCALE_AUTO, 1280, 960, 319, 47, 2},
      {"1920x1080 openbox", openbox_hd, 6, 1280, 960, 319, 47, 2},
      {"1920x1080 openbox", openbox_hd, 1, 640, 480, 639, 287, 1},
      {"3840x2160 alone", unmanaged(uhd), SCALE_FIT, 2880, 2160, 480, 0, 0},
      {"3840x2160 alone", unmanaged(uhd), SCALE_AUTO, 2560, 1920, 640, 120, 4},
      {"3840x2160 alone", unmanaged(uhd), 6, 2560, 1920, 640, 120, 4},
      {"2560x1440 beside a panel", panel_big, SCALE_FIT, 1832, 1374, 1729, 0, 0},
      {"2560x1440 beside a panel", panel_big, SCALE_AUTO, 1280, 960, 2005, 207, 2},
      {"2560x1440 beside a panel", panel_big, 6, 1280, 960, 2005, 207, 2},
      {"1920x1080 no work area", no_area_hd, SCALE_FIT, 1320, 990, 299, 32, 0},
      {"1920x1080 no work area", no_area_hd, SCALE_AUTO, 1280, 960, 319, 47, 2},
      {"1920x1080 no work area", no_area_hd, 6, 1280, 960, 319, 47, 2},
      {"1366x768 no work area", no_area_laptop, SCALE_FIT, 852, 639, 249, 32, 0},
      {"1366x768 no work area", no_area_laptop, SCALE_AUTO, 640, 480, 355, 112, 1},
   };
   for (auto c : cases) {
      ROOM room;
      placement_room(c.desk, &room);
      int w = 0, h = 0, x = -1, y = -1;
      int whole = placement_size(c.scale, room, &w, &h);
      placement_centre(room, w, h, &x, &y);
      const char *name = c.name;
      EXPECT_EQ(whole, c.whole) << name << ", scale " << c.scale;
      EXPECT_EQ(w, c.w) << name << ", scale " << c.scale;
      EXPECT_EQ(h, c.h) << name << ", scale " << c.scale;
      EXPECT_EQ(x, c.x) << name << ", scale " << c.scale;
      EXPECT_EQ(y, c.y) << name << ", scale " << c.scale;
      /* Wholly inside the room, frame and all, whatever the case. */
      EXPECT_GE(x, room.area.x) << name;
      EXPECT_GE(y, room.area.y) << name;
      EXPECT_LE(x + w + room.left + room.right, room.area.x + room.area.w) << name;
      EXPECT_LE(y + h + room.top + room.bottom, room.area.y + room.area.h) << name;
   }
}

}  // namespace
