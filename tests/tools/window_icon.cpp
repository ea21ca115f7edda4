/* Writes the icon a window offers the window manager (the pixmap named by
 * its WM_HINTS) as a binary PPM, to compare with the game's icon files.
 *
 * Usage: window_icon WINDOW_ID OUT.ppm
 * Exit status 1, with a line on stderr, when the window has no icon. */
#include <cstdio>
#include <cstdlib>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

/* One channel of a pixel, from the visual's mask, as 0..255. */
static int channel(unsigned long pixel, unsigned long mask)
{
   int shift = 0;
   while (mask && !(mask & 1)) {
      mask >>= 1;
      shift++;
   }
   return mask ? (int)(((pixel >> shift) & mask) * 255 / mask) : 0;
}

int main(int argc, char **argv)
{
   if (argc != 3) {
      fprintf(stderr, "usage: window_icon WINDOW_ID OUT.ppm\n");
      return 2;
   }
   Display *d = XOpenDisplay(NULL);
   if (!d) {
      fprintf(stderr, "window_icon: no X display\n");
      return 1;
   }
   Window win = strtoul(argv[1], NULL, 0);
   XWMHints *hints = XGetWMHints(d, win);
   if (!hints || !(hints->flags & IconPixmapHint)) {
      fprintf(stderr, "window_icon: the window has no icon pixmap\n");
      return 1;
   }
   Window root;
   int x, y;
   unsigned int w, h, border, depth;
   XGetGeometry(d, hints->icon_pixmap, &root, &x, &y, &w, &h, &border, &depth);
   XImage *img = XGetImage(d, hints->icon_pixmap, 0, 0, w, h, AllPlanes, ZPixmap);
   Visual *v = DefaultVisual(d, DefaultScreen(d));
   if (!img || depth != (unsigned)DefaultDepth(d, DefaultScreen(d))) {
      fprintf(stderr, "window_icon: cannot read a %ux%u icon of depth %u\n", w, h, depth);
      return 1;
   }
   FILE *out = fopen(argv[2], "wb");
   if (!out) {
      fprintf(stderr, "window_icon: cannot write %s\n", argv[2]);
      return 1;
   }
   fprintf(out, "P6\n%u %u\n255\n", w, h);
   for (unsigned int j = 0; j < h; j++)
      for (unsigned int i = 0; i < w; i++) {
         unsigned long p = XGetPixel(img, i, j);
         fputc(channel(p, v->red_mask), out);
         fputc(channel(p, v->green_mask), out);
         fputc(channel(p, v->blue_mask), out);
      }
   fclose(out);
   XDestroyImage(img);
   XFree(hints);
   XCloseDisplay(d);
   return 0;
}
