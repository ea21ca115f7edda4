/* Pure arithmetic and memory: the library's display and the desktop are
 * asked elsewhere. */
#include <algorithm>
#include <cstring>

#include "platform/display/scale.h"
#include "platform/game_facts.h"
#include "platform/process/options.h"

int scale_to_fit(int w, int h)
{
   int n = SCALE_MAX;
   while (n > 1 && (PICTURE_W * n > w || PICTURE_H * n > h))
      n--;
   return n;
}

void scale_centre(int scale, int w, int h, int *x, int *y)
{
   *x = (w - PICTURE_W * scale) / 2;
   *y = (h - PICTURE_H * scale) / 2;
}

void scale_fit_size(int w, int h, int *fit_w, int *fit_h)
{
   /* Width a multiple of 4, so that the height is whole. */
   int fw = std::min(w, h * PICTURE_W / PICTURE_H) / 4 * 4;
   fw = std::max(fw, PICTURE_W);
   *fit_w = fw;
   *fit_h = fw / 4 * 3;
}

void scale_place(bool fit, int w, int h, PLACEMENT *p)
{
   if (fit) {
      /* No larger than the largest whole scale: a window made huge by
       * another program would otherwise ask the server for a pixmap of
       * hundreds of megabytes. */
      scale_fit_size(std::min(w, PICTURE_W * SCALE_MAX), std::min(h, PICTURE_H * SCALE_MAX),
                     &p->w, &p->h);
      /* A full screen smaller than the picture shows all of it, smaller. */
      if (w < PICTURE_W || h < PICTURE_H) {
         p->w = std::max(4, std::min(w, h * PICTURE_W / PICTURE_H) / 4 * 4);
         p->h = p->w / 4 * 3;
      }
      p->whole = (p->w + PICTURE_W - 1) / PICTURE_W;
   }
   else {
      p->whole = scale_to_fit(w, h);
      p->w = PICTURE_W * p->whole;
      p->h = PICTURE_H * p->whole;
   }
   p->x = (w - p->w) / 2;
   p->y = (h - p->h) / 2;
}

/* One row looked up and widened, then copied to the n-1 rows below it. */
template <int N> static void enlarge_by(BITMAP *src, const uint32_t *lut, uint32_t *dst, int pitch)
{
   for (int y = 0; y < src->h; y++) {
      const unsigned char *s = src->line[y];
      uint32_t *row = dst + (size_t)y * N * pitch, *d = row;
      for (int x = 0; x < src->w; x++, d += N) {
         uint32_t v = lut[s[x]];
         for (int k = 0; k < N; k++)
            d[k] = v;
      }
      for (int k = 1; k < N; k++)
         memcpy(row + (size_t)k * pitch, row, sizeof *row * src->w * N);
   }
}

void scale_enlarge(BITMAP *src, const uint32_t *lut, uint32_t *dst, int pitch, int n)
{
   switch (n) {
   case 1: enlarge_by<1>(src, lut, dst, pitch); break;
   case 2: enlarge_by<2>(src, lut, dst, pitch); break;
   case 3: enlarge_by<3>(src, lut, dst, pitch); break;
   case 4: enlarge_by<4>(src, lut, dst, pitch); break;
   case 5: enlarge_by<5>(src, lut, dst, pitch); break;
   case 6: enlarge_by<6>(src, lut, dst, pitch); break;
   }
}
