/* Pure arithmetic: the desktop is asked in desktop.cpp. */
#include <algorithm>

#include "platform/display/placement.h"
#include "platform/display/scale.h"
#include "platform/game_facts.h"
#include "platform/process/options.h"

// Turns what the desktop reported into a window size and position. placement_room fills the ROOM
// the other two read; placement_size takes the frame's sides off it to size the inside, and
// placement_centre adds them back to place the whole.
void placement_room(const DESK &desk, ROOM *room)
{
   room->area = desk.has_work_area ? desk.work : desk.monitor;
   room->left = room->right = room->top = room->bottom = 0;
   if (!desk.managed)
      return;
   if (!desk.has_work_area) {
      room->area.y += PANEL_ROOM;
      room->area.h = std::max(0, room->area.h - 2 * PANEL_ROOM);
   }
   if (desk.has_frame) {
      room->left = desk.frame[0];
      room->right = desk.frame[1];
      room->top = desk.frame[2];
      room->bottom = desk.frame[3];
   }
   else {
      room->left = room->right = FRAME_GUESS_SIDE;
      room->top = FRAME_GUESS_TOP;
      room->bottom = FRAME_GUESS_BOTTOM;
   }
}

int placement_size(int scale, const ROOM &room, int *w, int *h)
{
   // A 1920x1040 area less the guessed frame leaves 1904x976, which holds scale 2 (1280x960) but
   // not 3.
   int space_w = room.area.w - room.left - room.right;
   int space_h = room.area.h - room.top - room.bottom;
   if (scale == SCALE_FIT) {
      scale_fit_size(space_w, space_h, w, h);
      return 0;
   }
   int n = scale_to_fit(space_w, space_h);
   if (scale != SCALE_AUTO)
      n = std::min(n, scale);
   *w = PICTURE_W * n;
   *h = PICTURE_H * n;
   return n;
}

void placement_centre(const ROOM &room, int w, int h, int *x, int *y)
{
   // That 1280x960 inside is 1296x1024 with its frame, so it lands 312 right of and 8 below the
   // area's corner.
   int outer_w = w + room.left + room.right, outer_h = h + room.top + room.bottom;
   *x = room.area.x + std::max(0, (room.area.w - outer_w) / 2);
   *y = room.area.y + std::max(0, (room.area.h - outer_h) / 2);
}
