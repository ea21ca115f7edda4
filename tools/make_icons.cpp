/* Draws the game's icons: the ship exactly as the game draws it, thrusting
 * down with its flame lit in the tail, in the game's palette, scaled up by
 * whole pixels on black.  Writes vorago-32.png, vorago-48.png,
 * vorago-64.png, vorago-128.png, vorago.svg and vorago.xpm (the 48x48
 * icon the game gives its own window; XPM is also C source, which the
 * game compiles in) into the folder it is given, and the other sizes as
 * vorago-32.xpm, vorago-64.xpm and vorago-128.xpm (the window's
 * _NET_WM_ICON holds every size).
 *
 * Usage: make_icons FOLDER
 *
 * The PNG files are 8-bit indexed with the library's default palette and
 * stored (uncompressed) deflate blocks, so no compression library is
 * needed and the same drawing always gives the same bytes. */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <allegro.h>

#include "game/game.h"
#include "game/startup.h"
#include "render/frame.h"

typedef std::vector<unsigned char> BYTES;

/* The glyph spans 11x21 pixels around the ship's centre: a 24-pixel cell
 * with the centre at (12, 12) holds it with a pixel to spare above. */
#define CELL 24

static const int ICON_SIZES[] = {32, 48, 64, 128};
#define WINDOW_ICON_SIZE 48

static BITMAP *draw_glyph(void)
{
   BITMAP *cell = create_bitmap(CELL, CELL);
   if (!cell)
      return nullptr;
   clear_to_color(cell, game.col_black);
   game.buffer = cell;
   game.ship.x = CELL / 2;
   game.ship.y = CELL / 2;
   game.descent_ticks = 0;       /* the lit half of the flame's blink */
   key[KEY_DOWN] = 1;            /* its flame shows between the tail tips */
   draw_ship();
   key[KEY_DOWN] = 0;
   game.buffer = nullptr;
   return cell;
}

/* The largest whole-pixel enlargement that fits, centred. */
static BITMAP *scale_icon(BITMAP *cell, int size)
{
   BITMAP *icon = create_bitmap(size, size);
   if (!icon)
      return nullptr;
   clear_to_color(icon, game.col_black);
   int k = size / CELL, side = CELL * k, at = (size - side) / 2;
   stretch_blit(cell, icon, 0, 0, CELL, CELL, at, at, side, side);
   return icon;
}

static void put_be32(BYTES &out, unsigned long v)
{
   for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back((unsigned char)(v >> shift));
}

static unsigned long crc32_of(const unsigned char *p, size_t n)
{
   unsigned long c = 0xFFFFFFFFul;
   for (size_t i = 0; i < n; i++) {
      c ^= p[i];
      for (int b = 0; b < 8; b++)
         c = (c & 1) ? 0xEDB88320ul ^ (c >> 1) : c >> 1;
   }
   return c ^ 0xFFFFFFFFul;
}

static void put_chunk(BYTES &out, const char *type, const BYTES &data)
{
   put_be32(out, data.size());
   size_t start = out.size();
   out.insert(out.end(), type, type + 4);
   out.insert(out.end(), data.begin(), data.end());
   put_be32(out, crc32_of(&out[start], out.size() - start));
}

/* A zlib stream of stored blocks, at most 65535 bytes each. */
static BYTES zlib_stored(const BYTES &raw)
{
   BYTES z = {0x78, 0x01};
   unsigned long a = 1, b = 0;
   for (unsigned char c : raw) {
      a = (a + c) % 65521;
      b = (b + a) % 65521;
   }
   size_t pos = 0;
   do {
      size_t n = raw.size() - pos < 65535 ? raw.size() - pos : 65535;
      z.push_back(pos + n == raw.size() ? 1 : 0);
      z.push_back(n & 0xFF);
      z.push_back(n >> 8);
      z.push_back(~n & 0xFF);
      z.push_back((~n >> 8) & 0xFF);
      z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
      pos += n;
   } while (pos < raw.size());
   put_be32(z, (b << 16) | a);
   return z;
}

/* One filter byte (none) before each row of palette indices. */
static BYTES png_of(BITMAP *bmp)
{
   BYTES png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
   BYTES head;
   put_be32(head, bmp->w);
   put_be32(head, bmp->h);
   head.insert(head.end(), {8, 3, 0, 0, 0});   /* 8-bit indexed, no interlace */
   put_chunk(png, "IHDR", head);

   BYTES palette;
   for (int i = 0; i < PAL_SIZE; i++)
      palette.insert(palette.end(), {(unsigned char)getr8(i), (unsigned char)getg8(i),
                                     (unsigned char)getb8(i)});
   put_chunk(png, "PLTE", palette);

   BYTES raw;
   for (int y = 0; y < bmp->h; y++) {
      raw.push_back(0);
      for (int x = 0; x < bmp->w; x++)
         raw.push_back(getpixel(bmp, x, y));
   }
   put_chunk(png, "IDAT", zlib_stored(raw));
   put_chunk(png, "IEND", BYTES());
   return png;
}

static char hex_digit(int v)
{
   return "0123456789abcdef"[v & 15];
}

static std::string svg_colour(int c)
{
   int rgb[3] = {getr8(c), getg8(c), getb8(c)};
   std::string s = "#";
   for (int v : rgb) {
      s += hex_digit(v >> 4);
      s += hex_digit(v);
   }
   return s;
}

/* The same cell, one square per run of like pixels in a row. */
static BYTES svg_of(BITMAP *cell)
{
   std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"128\""
                    " viewBox=\"0 0 24 24\" shape-rendering=\"crispEdges\">\n"
                    "<rect width=\"24\" height=\"24\" fill=\"" + svg_colour(game.col_black) + "\"/>\n";
   for (int y = 0; y < CELL; y++) {
      for (int x = 0; x < CELL;) {
         int c = getpixel(cell, x, y), run = 1;
         while (x + run < CELL && getpixel(cell, x + run, y) == c)
            run++;
         if (c != game.col_black)
            s += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
                 "\" width=\"" + std::to_string(run) + "\" height=\"1\" fill=\"" +
                 svg_colour(c) + "\"/>\n";
         x += run;
      }
   }
   s += "</svg>\n";
   return BYTES(s.begin(), s.end());
}

/* The XPM form: one character per colour, in the order colours first
 * appear, declared as the C array `name` the game includes. */
static BYTES xpm_of(BITMAP *bmp, const std::string &name)
{
   static const char keys[] = ".#+@*=%$&-;:o";
   std::vector<int> colours;
   std::string rows;
   for (int y = 0; y < bmp->h; y++) {
      rows += "\"";
      for (int x = 0; x < bmp->w; x++) {
         int c = getpixel(bmp, x, y);
         size_t k = 0;
         while (k < colours.size() && colours[k] != c)
            k++;
         if (k == colours.size())
            colours.push_back(c);
         rows += keys[k];
      }
      rows += y + 1 < bmp->h ? "\",\n" : "\"\n";
   }
   std::string s = "/* XPM */\n"
                   "static const char *const " + name + "[] = {\n\"" +
                   std::to_string(bmp->w) + " " + std::to_string(bmp->h) + " " +
                   std::to_string(colours.size()) + " 1\",\n";
   for (size_t k = 0; k < colours.size(); k++)
      s += std::string("\"") + keys[k] + " c " + svg_colour(colours[k]) + "\",\n";
   s += rows + "};\n";
   return BYTES(s.begin(), s.end());
}

static bool save(const std::string &path, const BYTES &data)
{
   FILE *f = fopen(path.c_str(), "wb");
   bool ok = f && fwrite(data.data(), 1, data.size(), f) == data.size();
   if (f && fclose(f) != 0)
      ok = false;
   if (!ok)
      fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
   return ok;
}

static bool save_icons(BITMAP *cell, const std::string &dir)
{
   bool ok = save(dir + "/vorago.svg", svg_of(cell));
   for (int size : ICON_SIZES) {
      BITMAP *icon = scale_icon(cell, size);
      if (!icon)
         return false;
      ok = save(dir + "/vorago-" + std::to_string(size) + ".png", png_of(icon)) && ok;
      std::string sized = "vorago-" + std::to_string(size);
      if (size == WINDOW_ICON_SIZE)
         ok = save(dir + "/vorago.xpm", xpm_of(icon, "vorago_xpm")) && ok;
      else
         ok = save(dir + "/" + sized + ".xpm",
                   xpm_of(icon, "vorago_" + std::to_string(size) + "_xpm")) && ok;
      destroy_bitmap(icon);
   }
   return ok;
}

int main(int argc, char **argv)
{
   if (argc != 2) {
      fprintf(stderr, "usage: make_icons FOLDER\n");
      return 2;
   }
   /* No display: memory bitmaps in the palette the game's window gets. */
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
      fprintf(stderr, "make_icons: cannot start the Allegro library\n");
      return 1;
   }
   set_color_depth(8);
   set_palette(default_palette);
   take_colours();

   BITMAP *cell = draw_glyph();
   if (!cell) {
      fprintf(stderr, "make_icons: out of memory\n");
      return 1;
   }
   bool ok = save_icons(cell, argv[1]);
   destroy_bitmap(cell);
   return ok ? 0 : 1;
}
END_OF_MAIN()
