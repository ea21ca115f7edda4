/* Reads the score, or a line of text, off a screenshot of the game, drawn
 * in the library's 8x8 font.
 *
 * The score is the number drawn centred at (320, 16): each candidate
 * length puts the text's cells at other columns; the longest length whose
 * every cell is exactly a digit's glyph (lit pixels against dark) is the
 * score.  A shorter one can match the middle of a longer number, a longer
 * one would need glyphs where the box ends.
 *
 * A line of text is N cells from its top left (X, Y), each read as the
 * printable character whose glyph it is exactly ('?' when none is): the
 * captions and the scores screen's lines, whatever their colour, on the
 * black box the library draws behind each character.
 *
 * Usage: read_score SHOT.bmp           (prints the score; status 1 if none)
 *        read_score SHOT.bmp X Y N     (prints the N characters) */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <allegro.h>

static BITMAP *glyphs[128];

/* The score is white; a line of text may be any of the game's colours. */
static bool lit(BITMAP *b, int x, int y)
{
   int c = getpixel(b, x, y), depth = bitmap_color_depth(b);
   return getr_depth(depth, c) > 128 || getg_depth(depth, c) > 128 || getb_depth(depth, c) > 128;
}

static bool cell_is(BITMAP *shot, int x0, int y0, int ch)
{
   for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++)
         if (lit(shot, x0 + x, y0 + y) != (getpixel(glyphs[ch], x, y) == 1))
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
      while (d < 10 && !cell_is(shot, x0 + 8 * i, 16, '0' + d))
         d++;
      if (d == 10)
         return -1;
      value = value * 10 + d;
   }
   return value;
}

static int read_score(BITMAP *shot, const char *name)
{
   for (int n = 7; n >= 1; n--) {
      long v = read_length(shot, n);
      if (v >= 0) {
         printf("%ld\n", v);
         return 0;
      }
   }
   fprintf(stderr, "read_score: no score in %s\n", name);
   return 1;
}

static int read_text(BITMAP *shot, int x0, int y0, int n)
{
   std::string text;
   for (int i = 0; i < n; i++) {
      int ch = ' ';
      while (ch < 127 && !cell_is(shot, x0 + 8 * i, y0, ch))
         ch++;
      text += ch < 127 ? (char)ch : '?';
   }
   printf("%s\n", text.c_str());
   return 0;
}

int main(int argc, char **argv)
{
   if (argc != 2 && argc != 5) {
      fprintf(stderr, "usage: read_score SHOT.bmp [X Y N]\n");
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
   for (int ch = ' '; ch < 127; ch++) {
      glyphs[ch] = create_bitmap(8, 8);
      char text[2] = {(char)ch, 0};
      textout_ex(glyphs[ch], font, text, 0, 0, 1, 0);
   }
   int status = argc == 5 ? read_text(shot, atoi(argv[2]), atoi(argv[3]), atoi(argv[4]))
                          : read_score(shot, argv[1]);
   destroy_bitmap(shot);
   return status;
}
END_OF_MAIN()
