/* The picture is enlarged into a memory bitmap of its shown size and
 * copied with one blit, which the library sends to the X server as one
 * update, as it does the 640x480 frame.  stretch_blit straight to the
 * screen gives the same pixels for about twice the processor time, and
 * the library sends it in pieces (several flushes a frame): a screenshot
 * in flight caught N x N blocks split between two frames. */
#include "game/game.h"
#include "platform/options.h"
#include "platform/scale.h"
#include "platform/scaled_view.h"
#include "platform/work_area.h"

static int window_scale = 0;        /* settled from options.scale below */
static int settled_from = 0;        /* the options.scale it was settled from */
static int shown_scale = 1;         /* the scale of the display now open */
static int at_x = 0, at_y = 0;      /* the picture's top left on it */
static BITMAP *enlarged = NULL;     /* the picture at shown_scale, above 1 */

void view_release(void)
{
   if (enlarged)
      destroy_bitmap(enlarged);
   enlarged = NULL;
}

/* Made when a display opens at a new scale, never per frame; released by
 * the shutdown, while the library is still up. */
static void make_enlarged(int scale)
{
   if (enlarged && enlarged->w == PICTURE_W * scale)
      return;
   view_release();
   if (scale == 1)
      return;
   enlarged = create_bitmap(PICTURE_W * scale, PICTURE_H * scale);
}

static int auto_scale(void)
{
   int dw = 0, dh = 0, aw = 0, ah = 0;
   get_desktop_resolution(&dw, &dh);
   bool has_area = desktop_work_area(&aw, &ah);
   return scale_auto_choice(has_area, aw, ah, dw, dh);
}

/* Once per --scale: auto asks the desktop only the first time. */
static void settle_scale(void)
{
   if (window_scale != 0 && settled_from == options.scale)
      return;
   settled_from = options.scale;
   window_scale = options.scale == SCALE_AUTO ? auto_scale() : options.scale;
}

void view_window_size(int *w, int *h)
{
   settle_scale();
   *w = PICTURE_W * window_scale;
   *h = PICTURE_H * window_scale;
}

bool view_fullscreen_fits(int *w, int *h)
{
   if (get_desktop_resolution(w, h) != 0)
      return true;
   return *w >= PICTURE_W && *h >= PICTURE_H;
}

bool view_open(bool fullscreen)
{
   int w, h;
   if (fullscreen) {
      if (get_desktop_resolution(&w, &h) != 0)
         view_window_size(&w, &h);
   }
   else
      view_window_size(&w, &h);
   int card = fullscreen ? GFX_AUTODETECT_FULLSCREEN : GFX_AUTODETECT_WINDOWED;
   if (set_gfx_mode(card, w, h, 0, 0) != 0)
      return false;
   shown_scale = fullscreen ? scale_to_fit(SCREEN_W, SCREEN_H) : window_scale;
   scale_centre(shown_scale, SCREEN_W, SCREEN_H, &at_x, &at_y);
   make_enlarged(shown_scale);
   /* The border around a centred picture stays black (colour 0 of the
    * default palette); frames only ever cover the picture. */
   if (at_x != 0 || at_y != 0)
      clear_bitmap(screen);
   return true;
}

/* Short of memory for the enlarged bitmap, stretch_blit still shows the
 * right pixels. */
void view_show(BITMAP *frame)
{
   int w = PICTURE_W * shown_scale, h = PICTURE_H * shown_scale;
   if (shown_scale == 1)
      blit(frame, screen, 0, 0, at_x, at_y, PICTURE_W, PICTURE_H);
   else if (enlarged) {
      enlarge_picture(frame, enlarged, shown_scale);
      blit(enlarged, screen, 0, 0, at_x, at_y, w, h);
   }
   else
      stretch_blit(frame, screen, 0, 0, PICTURE_W, PICTURE_H, at_x, at_y, w, h);
}
