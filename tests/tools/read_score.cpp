/* Reads the score off a screenshot of the game: the number drawn centred
 * at (320, 16) in the library's 8x8 font.  Each candidate length puts the
 * text's cells at other columns; the longest length whose every cell is
 * exactly a digit's glyph (lit pixels against dark) is the score.  A
 * shorter one can match the middle of a longer number, a longer one would
 * need glyphs where the box ends.
 *
 * Usage: read_score SHOT.bmp   (prints the score; status 1 if none) */
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <allegro.h>

static BITMAP *glyphs[10];

static bool lit(BITMAP *b, int x, int y)
{
   int c = getpixel(b, x, y);
   return getr_depth(bitmap_color_depth(b), c) > 128;
}

static bool cell_is(BITMAP *shot, int x0, int y0, int d)
{
   for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++)
         if (lit(shot, x0 + x, y0 + y) != (getpixel(glyphs[d], x, y) == 1))
            return false;
   return true;
}

/* The digits of an n-digit score, or -1 when some cell is no digit. */
static long read_length(BITMAP *shot, int n)
{
   long value = 0;
   int x0 = 320 - 8 * n / 2;
   for (int i = 0; i < n; i++) {
      int d = 0;
      while (d < 10 && !cell_is(shot, x0 + 8 * i, 16, d))
         d++;
      if (d == 10)
         return -1;
      value = value * 10 + d;
   }
   return value;
}

int main(int argc, char **argv)
{
   if (argc != 2) {
      fprintf(stderr, "usage: read_score SHOT.bmp\n");
      return 2;
   }
   install_allegro(SYSTEM_NONE, &errno, atexit);
   set_color_conversion(COLORCONV_NONE);
   set_color_depth(24);
   BITMAP *shot = load_bitmap(argv[1], nullptr);
   if (!shot) {
      fprintf(stderr, "read_score: cannot read %s\n", argv[1]);
      return 2;
   }
   set_color_depth(8);
   for (int d = 0; d < 10; d++) {
      glyphs[d] = create_bitmap(8, 8);
      char text[2] = {(char)('0' + d), 0};
      textout_ex(glyphs[d], font, text, 0, 0, 1, 0);
   }
   for (int n = 7; n >= 1; n--) {
      long v = read_length(shot, n);
      if (v >= 0) {
         printf("%ld\n", v);
         return 0;
      }
   }
   fprintf(stderr, "read_score: no score in %s\n", argv[1]);
   return 1;
}
END_OF_MAIN()
