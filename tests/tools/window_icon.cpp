/* Writes the icon a window offers the window manager (the pixmap named by
 * its WM_HINTS) as a binary PPM, to compare with the game's icon files;
 * with a SIZE, the SIZE x SIZE icon of its _NET_WM_ICON instead, which
 * must be opaque.
 *
 * Usage: window_icon WINDOW_ID OUT.ppm [SIZE]
 * Exit status 1, with a line on stderr, when the window has no such icon. */
#include <cstdio>
#include <cstdlib>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

/* The SIZE x SIZE entry of _NET_WM_ICON (width, height, then ARGB pixels,
 * entry after entry). */
static int net_wm_icon(Display *d, Window win, const char *path, long size)
{
   Atom type = None;
   int format = 0;
   unsigned long n = 0, after = 0;
   unsigned char *data = NULL;
   if (XGetWindowProperty(d, win, XInternAtom(d, "_NET_WM_ICON", False), 0, 1 << 20, False,
                          XA_CARDINAL, &type, &format, &n, &after, &data) != Success ||
       !data || format != 32) {
      fprintf(stderr, "window_icon: the window has no _NET_WM_ICON\n");
      return 1;
   }
   const long *v = reinterpret_cast<const long *>(data);
   unsigned long at = 0;
   while (at + 2 <= n && !(v[at] == size && v[at + 1] == size))
      at += 2 + (unsigned long)(v[at] * v[at + 1]);
   if (at + 2 + (unsigned long)(size * size) > n) {
      fprintf(stderr, "window_icon: _NET_WM_ICON holds no %ldx%ld icon\n", size, size);
      return 1;
   }
   FILE *out = fopen(path, "wb");
   if (!out) {
      fprintf(stderr, "window_icon: cannot write %s\n", path);
      return 1;
   }
   fprintf(out, "P6\n%ld %ld\n255\n", size, size);
   int status = 0;
   for (long i = 0; i < size * size; i++) {
      unsigned long p = (unsigned long)v[at + 2 + i];
      if ((p >> 24 & 0xff) != 0xff)
         status = 1;
      fputc((int)(p >> 16 & 0xff), out);
      fputc((int)(p >> 8 & 0xff), out);
      fputc((int)(p & 0xff), out);
   }
   fclose(out);
   XFree(data);
   if (status)
      fprintf(stderr, "window_icon: the %ldx%ld icon is not opaque\n", size, size);
   return status;
}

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
   if (argc != 3 && argc != 4) {
      fprintf(stderr, "usage: window_icon WINDOW_ID OUT.ppm [SIZE]\n");
      return 2;
   }
   Display *d = XOpenDisplay(NULL);
   if (!d) {
      fprintf(stderr, "window_icon: no X display\n");
      return 1;
   }
   Window win = strtoul(argv[1], NULL, 0);
   if (argc == 4)
      return net_wm_icon(d, win, argv[2], strtol(argv[3], NULL, 10));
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
