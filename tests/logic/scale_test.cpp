/* Choosing a scale for the 640x480 picture, and placing it. */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/display/scale.h"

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

/* Every pixel becomes an n x n block of its looked-up value, for every
 * scale; an odd-sized picture with every value 0..255 in it, written into
 * rows wider than the picture (the pixels past it stay as they were). */
TEST(Scale, EnlargedPixelsRepeatEachLookedUpPixel)
{
   BITMAP *src = create_bitmap_ex(8, 37, 23);
   ASSERT_NE(src, nullptr);
   for (int y = 0; y < src->h; y++)
      for (int x = 0; x < src->w; x++)
         src->line[y][x] = (unsigned char)(x * 7 + y * 37);
   uint32_t lut[256];
   for (int i = 0; i < 256; i++)
      lut[i] = 0x01000000u * (uint32_t)i + 0x10203u;
   for (int n = 1; n <= 6; n++) {
      int pitch = src->w * n + 5;
      std::vector<uint32_t> dst((size_t)pitch * src->h * n, 0xDEADBEEFu);
      scale_enlarge(src, lut, dst.data(), pitch, n);
      int wrong = 0;
      for (int y = 0; y < src->h * n; y++)
         for (int x = 0; x < pitch; x++) {
            uint32_t want = x < src->w * n ? lut[src->line[y / n][x / n]] : 0xDEADBEEFu;
            wrong += dst[(size_t)y * pitch + x] != want;
         }
      EXPECT_EQ(wrong, 0) << "scale " << n;
   }
   destroy_bitmap(src);
}

/* Whole scales: the largest that fits, centred.  Fit: the largest 4:3
 * area, centred, first enlarged to the whole scale just above it; never
 * above the largest whole scale, and below 640x480 only in a window (a
 * full screen) smaller than that, the whole picture made smaller. */
TEST(Scale, PlacedInAnyWindow)
{
   struct { bool fit; int w, h; PLACEMENT want; } cases[] = {
      {false, 640, 480, {0, 0, 640, 480, 1}},
      {false, 1280, 960, {0, 0, 1280, 960, 2}},
      {false, 1919, 1200, {319, 120, 1280, 960, 2}},
      {false, 1920, 1440, {0, 0, 1920, 1440, 3}},
      {false, 1366, 745, {363, 132, 640, 480, 1}},
      {false, 3840, 2160, {640, 120, 2560, 1920, 4}},
      {true, 640, 480, {0, 0, 640, 480, 1}},
      {true, 1280, 960, {0, 0, 1280, 960, 2}},
      {true, 1366, 768, {171, 0, 1024, 768, 2}},
      {true, 1920, 1080, {240, 0, 1440, 1080, 3}},
      {true, 1000, 2000, {0, 625, 1000, 750, 2}},
      {true, 3840, 2160, {480, 0, 2880, 2160, 5}},
      {true, 641, 483, {0, 1, 640, 480, 1}},
      {true, 16000, 12000, {6080, 4560, 3840, 2880, 6}},
      {true, 20000, 3000, {8080, 60, 3840, 2880, 6}},
      {true, 600, 400, {34, 0, 532, 399, 1}},
      {true, 639, 480, {1, 1, 636, 477, 1}},
      {true, 800, 300, {200, 0, 400, 300, 1}},
      {true, 320, 240, {0, 0, 320, 240, 1}},
   };
   for (auto c : cases) {
      PLACEMENT p = {-9, -9, -9, -9, -9};
      scale_place(c.fit, c.w, c.h, &p);
      EXPECT_EQ(p.x, c.want.x) << c.fit << " " << c.w << "x" << c.h;
      EXPECT_EQ(p.y, c.want.y) << c.fit << " " << c.w << "x" << c.h;
      EXPECT_EQ(p.w, c.want.w) << c.fit << " " << c.w << "x" << c.h;
      EXPECT_EQ(p.h, c.want.h) << c.fit << " " << c.w << "x" << c.h;
      EXPECT_EQ(p.whole, c.want.whole) << c.fit << " " << c.w << "x" << c.h;
   }
}

}  // namespace
