/* Pure arithmetic and memory: the library's display and the desktop are
 * asked elsewhere. */
#include <cstring>

#include "game/game.h"
#include "platform/options.h"
#include "platform/scale.h"

// Picks a whole-number scale by counting down until both sides fit, stopping at 1 even if that is
// too big. The automatic choice only decides which space to measure. Centring and enlarging keep
// no state, so the caller must give both the same scale.
int scale_to_fit(int w, int h)
{
   int n = SCALE_MAX;
   while (n > 1 && (PICTURE_W * n > w || PICTURE_H * n > h))
      n--;
   return n;
}

int scale_auto_choice(bool has_work_area, int area_w, int area_h,
                      int desktop_w, int desktop_h)
{
   // An area 1000 high leaves 936 rows, short of the 960 that scale 2 needs, so the result is 1.
   if (has_work_area)
      return scale_to_fit(area_w - FRAME_ROOM_W, area_h - FRAME_ROOM_H);
   return scale_to_fit(desktop_w, desktop_h);
}

void scale_centre(int scale, int w, int h, int *x, int *y)
{
   *x = (w - PICTURE_W * scale) / 2;
   *y = (h - PICTURE_H * scale) / 2;
}

/* One row widened, then copied to the n-1 rows below it. */
template <int N> static void enlarge_by(BITMAP *src, BITMAP *dst)
{
   for (int y = 0; y < src->h; y++) {
      const unsigned char *s = src->line[y];
      unsigned char *d = dst->line[y * N];
      // d moves on N bytes per source pixel, so dst rows need src->w * N bytes.
      for (int x = 0; x < src->w; x++, d += N)
         for (int k = 0; k < N; k++)
            d[k] = s[x];
      for (int k = 1; k < N; k++)
         memcpy(dst->line[y * N + k], dst->line[y * N], (size_t)src->w * N);
   }
}

void enlarge_picture(BITMAP *src, BITMAP *dst, int n)
{
   // The template needs N at compile time, hence one case per scale; any other n leaves dst
   // untouched, so a larger SCALE_MAX needs its own case here.
   switch (n) {
   case 1: enlarge_by<1>(src, dst); break;
   case 2: enlarge_by<2>(src, dst); break;
   case 3: enlarge_by<3>(src, dst); break;
   case 4: enlarge_by<4>(src, dst); break;
   case 5: enlarge_by<5>(src, dst); break;
   case 6: enlarge_by<6>(src, dst); break;
   }
}
