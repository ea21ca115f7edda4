/* Choosing a whole scale for the 640x480 picture, and placing it. */
#include <gtest/gtest.h>

#include "platform/scale.h"

namespace {

TEST(Scale, LargestWholeScaleThatFits)
{
   struct { int w, h, want; } cases[] = {
      {640, 480, 1},   {1279, 960, 1},  {1280, 959, 1},  {1280, 960, 2},
      {1920, 1080, 2}, {1920, 1440, 3}, {2048, 1536, 3}, {2560, 1440, 3},
      {3840, 2160, 4}, {3840, 2880, 6}, {7680, 4320, 6},            /* 6 at most */
      {639, 480, 1},   {0, 0, 1},       {-5, 100, 1},               /* 1 at least */
   };
   for (auto c : cases)
      EXPECT_EQ(scale_to_fit(c.w, c.h), c.want) << c.w << "x" << c.h;
}

/* A window manager's work area loses room for the frame; with none, the
 * desktop counts whole. */
TEST(Scale, AutoChoice)
{
   struct { bool area; int aw, ah, dw, dh, want; } cases[] = {
      {false, 0, 0, 1920, 1080, 2},
      {false, 0, 0, 1024, 768, 1},
      {false, 0, 0, 2560, 1600, 3},
      {true, 1920 - 4, 1040, 1920, 1080, 2},
      {true, 1280 + FRAME_ROOM_W, 960 + FRAME_ROOM_H, 9999, 9999, 2},
      {true, 1280 + FRAME_ROOM_W, 959 + FRAME_ROOM_H, 9999, 9999, 1},
      {true, 1279 + FRAME_ROOM_W, 960 + FRAME_ROOM_H, 9999, 9999, 1},
      {true, 2560, 1400, 2560, 1440, 2},
      {true, 10, 10, 1920, 1080, 1},
   };
   for (auto c : cases)
      EXPECT_EQ(scale_auto_choice(c.area, c.aw, c.ah, c.dw, c.dh), c.want)
         << c.area << " " << c.aw << "x" << c.ah << " " << c.dw << "x" << c.dh;
}

TEST(Scale, PictureCentred)
{
   struct { int scale, w, h, x, y; } cases[] = {
      {1, 640, 480, 0, 0},     {2, 1280, 960, 0, 0},
      {1, 1024, 768, 192, 144}, {3, 2048, 1536, 64, 48},
      {2, 1920, 1080, 320, 60}, {1, 641, 481, 0, 0},
      {1, 600, 400, -20, -40},
   };
   for (auto c : cases) {
      int x = -99, y = -99;
      scale_centre(c.scale, c.w, c.h, &x, &y);
      EXPECT_EQ(x, c.x) << c.scale << " in " << c.w << "x" << c.h;
      EXPECT_EQ(y, c.y) << c.scale << " in " << c.w << "x" << c.h;
   }
}

/* Every pixel becomes an n x n block of its own value, for every scale;
 * an odd-sized picture with every value 0..255 in it. */
TEST(Scale, EnlargedPictureRepeatsEachPixel)
{
   BITMAP *src = create_bitmap_ex(8, 37, 23);
   ASSERT_NE(src, nullptr);
   for (int y = 0; y < src->h; y++)
      for (int x = 0; x < src->w; x++)
         src->line[y][x] = (unsigned char)(x * 7 + y * 37);
   for (int n = 1; n <= 6; n++) {
      BITMAP *dst = create_bitmap_ex(8, src->w * n, src->h * n);
      ASSERT_NE(dst, nullptr);
      clear_to_color(dst, 1);
      enlarge_picture(src, dst, n);
      int wrong = 0;
      for (int y = 0; y < dst->h; y++)
         for (int x = 0; x < dst->w; x++)
            wrong += dst->line[y][x] != src->line[y / n][x / n];
      EXPECT_EQ(wrong, 0) << "scale " << n;
      destroy_bitmap(dst);
   }
   destroy_bitmap(src);
}

}  // namespace
