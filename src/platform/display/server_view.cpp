/* The library's input thread reads every event of the library's own
 * connection, so this window lives on a connection of the game's own,
 * which receives its Expose and ConfigureNotify events.  Each frame takes
 * the events that came since the last one.  While no frame comes (paused),
 * a thread of this file waits on the connection instead and repaints from
 * what the server already holds (the last frame), so a window uncovered
 * then shows its picture again.  One lock orders the two threads' use of
 * the connection.
 *
 * The window is a child of the library's top-level window, over the
 * library's own window, and takes no input (an empty input shape): the
 * pointer and keys fall through to the library's windows, which read
 * them as before.  A lost connection or a failed request meets the same
 * handlers as the library's connection (window_events.cpp): the handlers
 * belong to the process, not to one connection. */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <allegro.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <X11/extensions/shape.h>

#include "platform/display/library_view.h"
#include "platform/display/scale.h"
#include "platform/display/server_view.h"
#include "platform/display/window_events.h"
#include "platform/display/x_driver.h"
#include "platform/game_facts.h"

namespace {

Display *d = NULL;
Window top = None;            /* the library's top-level window */
Window own = None;            /* ours, filling it */
Visual *visual = NULL;
int depth = 0;
bool fit = false;
bool render = false;          /* RENDER enlarges; else the one-pass image */
int completion = -1;          /* the event type of a finished shared put */

/* 640x480 with RENDER, else the enlarged picture.  Two take turns, so
 * that a frame is written while the server may still read the one
 * before: the game never waits for the server to read a frame. */
struct BUFFER {
   XImage *image;
   XShmSegmentInfo segment;
   bool shm;                  /* in shared memory */
   bool pending;              /* sent, and the server not yet done with it */
   unsigned long serial;      /* the request that sent it last */
};
BUFFER buffers[2] = {};
int last = 0;                 /* the buffer sent last */
Pixmap frame_pixmap = None, mid_pixmap = None;
Picture frame_picture = None, mid_picture = None, window_picture = None;
int mid_scale = 0;            /* the size mid_pixmap was made for */
uint32_t lut[256];
PALETTE lut_palette;
bool have_lut = false, have_frame = false;
/* While the window is exactly 640x480 the picture needs no enlarging: the
 * library shows it in its own window, under ours, which is unmapped, and
 * the server does no work of ours.  The frame is kept here meanwhile, so
 * that the picture is there at once when the window grows (paused, no
 * frame comes). */
std::atomic<bool> through(false);
BITMAP *kept = NULL;
bool have_kept = false;
int win_w = PICTURE_W, win_h = PICTURE_H;
PLACEMENT place = {0, 0, PICTURE_W, PICTURE_H, 1};

std::mutex lock;
std::thread watcher;
std::atomic<bool> stopping(false);
std::condition_variable resting;   /* the watcher's rest while frames come */
bool frame_came = false;           /* since the watcher last looked; under the lock */

int shift_of(unsigned long mask)
{
   int s = 0;
   while (mask && !(mask & 1)) {
      mask >>= 1;
      s++;
   }
   return s;
}

/* The palette's colours as the window's pixels, each component widened
 * from 6 bits as the library widens it for the display. */
void make_lut(void)
{
   PALETTE pal;
   get_palette(pal);
   if (have_lut && memcmp(pal, lut_palette, sizeof pal) == 0)
      return;
   memcpy(lut_palette, pal, sizeof pal);
   int rs = shift_of(visual->red_mask), gs = shift_of(visual->green_mask),
       bs = shift_of(visual->blue_mask);
   for (int i = 0; i < 256; i++)
      lut[i] = ((uint32_t)getr8(i) << rs) | ((uint32_t)getg8(i) << gs) | ((uint32_t)getb8(i) << bs);
   have_lut = true;
}

/* Whether the server takes shared memory, learnt from the first attach,
 * which the main thread makes at start; a later one (a resize without
 * RENDER, on the watcher thread) then expects no refusal. */
enum { SHM_UNTRIED, SHM_TAKEN, SHM_REFUSED } shm_answer = SHM_UNTRIED;

void free_buffer(BUFFER *b)
{
   if (!b->image)
      return;
   if (b->shm) {
      XShmDetach(d, &b->segment);
      XSync(d, False);
      shmdt(b->segment.shmaddr);
   }
   XDestroyImage(b->image);   /* frees the data when not shared */
   b->image = NULL;
   b->pending = false;
}

void free_buffers(void)
{
   for (BUFFER &b : buffers)
      free_buffer(&b);
}

/* A 32-bit image of w x h, in shared memory when the server takes it
 * (marked for removal at once: Linux lets the server attach it still, and
 * nothing is left behind however the game ends). */
bool make_buffer(BUFFER *b, int w, int h)
{
   b->shm = false;
   b->pending = false;
   XShmSegmentInfo &segment = b->segment;
   if (shm_answer != SHM_REFUSED && XShmQueryExtension(d)) {
      b->image = XShmCreateImage(d, visual, depth, ZPixmap, NULL, &segment, w, h);
      if (b->image) {
         segment.shmid = shmget(IPC_PRIVATE, (size_t)b->image->bytes_per_line * h, IPC_CREAT | 0600);
         segment.shmaddr = segment.shmid < 0 ? (char *)-1 : (char *)shmat(segment.shmid, NULL, 0);
         if (segment.shmid >= 0)
            shmctl(segment.shmid, IPC_RMID, NULL);
         if (segment.shmaddr != (char *)-1) {
            b->image->data = segment.shmaddr;
            segment.readOnly = False;
            if (shm_answer == SHM_TAKEN) {
               XShmAttach(d, &segment);
               b->shm = true;
               return true;
            }
            /* A server that cannot reach this memory (another machine,
             * another IPC namespace) refuses the attach: that refusal is
             * no lost window. */
            window_events_expect_errors(d);
            XShmAttach(d, &segment);
            bool refused = window_events_errors_seen(d);
            shm_answer = refused ? SHM_REFUSED : SHM_TAKEN;
            if (!refused) {
               b->shm = true;
               return true;
            }
            shmdt(segment.shmaddr);
         }
         b->image->data = NULL;
         XDestroyImage(b->image);
         b->image = NULL;
      }
   }
   b->image = XCreateImage(d, visual, depth, ZPixmap, 0, NULL, w, h, 32, 0);
   if (!b->image)
      return false;
   b->image->data = (char *)malloc((size_t)b->image->bytes_per_line * h);
   if (!b->image->data) {
      XDestroyImage(b->image);
      b->image = NULL;
      return false;
   }
   return true;
}

bool make_buffers(int w, int h)
{
   free_buffers();
   if (make_buffer(&buffers[0], w, h) && make_buffer(&buffers[1], w, h))
      return true;
   free_buffers();
   return false;
}

/* A shared put is marked pending until the server says it is done. */
void put_image(BUFFER *b, Drawable to, int x, int y, int w, int h)
{
   GC gc = DefaultGC(d, DefaultScreen(d));
   if (b->shm) {
      b->serial = NextRequest(d);
      XShmPutImage(d, to, gc, b->image, 0, 0, x, y, w, h, True);
      b->pending = true;
   }
   else
      XPutImage(d, to, gc, b->image, 0, 0, x, y, w, h);
}

/* Rarely taken: the server has not read a frame sent a frame ago. */
void wait_until_read(BUFFER *b)
{
   if (!b->pending)
      return;
   XSync(d, False);
   for (BUFFER &each : buffers)
      each.pending = false;
}

void set_scale(Picture p, double by, const char *filter)
{
   XTransform t = {{{XDoubleToFixed(by), 0, 0},
                    {0, XDoubleToFixed(by), 0},
                    {0, 0, XDoubleToFixed(1)}}};
   XRenderSetPictureTransform(d, p, &t);
   XRenderSetPictureFilter(d, p, filter, NULL, 0);
}

/* The picture's place in a window of win_w x win_h, and what enlarging it
 * needs: with RENDER the frame's transform (and for a fractional scale
 * the pixmap it is first enlarged into); without, an image of its size. */
void settle_place(void)
{
   scale_place(fit && render, win_w, win_h, &place);
   if (!render) {
      XImage *image = buffers[0].image;
      if (!image || image->width != place.w || image->height != place.h)
         if (!make_buffers(place.w, place.h))
            place.w = 0;   /* nothing shown rather than a crash */
      return;
   }
   set_scale(frame_picture, 1.0 / place.whole, FilterNearest);
   bool fractional = place.w != PICTURE_W * place.whole;
   if (fractional && mid_scale != place.whole) {
      if (mid_picture)
         XRenderFreePicture(d, mid_picture);
      if (mid_pixmap)
         XFreePixmap(d, mid_pixmap);
      mid_scale = place.whole;
      mid_pixmap = XCreatePixmap(d, own, PICTURE_W * mid_scale, PICTURE_H * mid_scale, depth);
      mid_picture = XRenderCreatePicture(d, mid_pixmap, XRenderFindVisualFormat(d, visual), 0, NULL);
   }
   if (fractional)
      set_scale(mid_picture, (double)(PICTURE_W * place.whole) / place.w, FilterBilinear);
}

/* Shows what the server holds: the frame (or, without RENDER, the
 * enlarged image) in its place.  The border is the window's black
 * background. */
void paint(void)
{
   if (!have_frame || place.w == 0)
      return;
   if (!render) {
      put_image(&buffers[last], own, place.x, place.y, place.w, place.h);
      return;
   }
   if (place.w == PICTURE_W * place.whole) {
      XRenderComposite(d, PictOpSrc, frame_picture, None, window_picture, 0, 0, 0, 0,
                       place.x, place.y, place.w, place.h);
      return;
   }
   /* Nearest neighbour to the whole scale above, then smoothed down: each
    * shown pixel blends at most the two blocks it straddles. */
   XRenderComposite(d, PictOpSrc, frame_picture, None, mid_picture, 0, 0, 0, 0, 0, 0,
                    PICTURE_W * place.whole, PICTURE_H * place.whole);
   XRenderComposite(d, PictOpSrc, mid_picture, None, window_picture, 0, 0, 0, 0,
                    place.x, place.y, place.w, place.h);
}

/* The kept frame, sent to the server as server_view_show sends one. */
void send_kept(void)
{
   BUFFER *b = &buffers[1 - last];
   if (!have_kept || !have_lut || !b->image || place.w == 0)
      return;
   wait_until_read(b);
   scale_enlarge(kept, lut, (uint32_t *)b->image->data, b->image->bytes_per_line / 4,
                  render ? 1 : place.whole);
   last = 1 - last;
   have_frame = true;
   if (render)
      put_image(b, frame_pixmap, 0, 0, PICTURE_W, PICTURE_H);
}

void resized(int w, int h)
{
   if (w == win_w && h == win_h)
      return;
   win_w = w;
   win_h = h;
   XResizeWindow(d, own, w, h);
   XClearWindow(d, own);
   settle_place();
   bool now_through = w == PICTURE_W && h == PICTURE_H;
   if (now_through != through) {
      through = now_through;
      if (through) {
         XUnmapWindow(d, own);
         return;
      }
      send_kept();
      XMapRaised(d, own);
   }
   paint();
}

void handle(const XEvent &e)
{
   if (e.type == ConfigureNotify && e.xconfigure.window == top)
      resized(e.xconfigure.width, e.xconfigure.height);
   else if (e.type == Expose && e.xexpose.window == own && e.xexpose.count == 0)
      paint();
   else if (e.type == completion)
      /* A completion that wait_until_read's sync left queued tells of an
       * earlier put of the buffer, not of the one now pending. */
      for (BUFFER &b : buffers)
         if (b.segment.shmseg == reinterpret_cast<const XShmCompletionEvent &>(e).shmseg &&
             e.xany.serial >= b.serial)
            b.pending = false;
}

/* Everything the server sent, and what the main thread's requests read
 * into the queue. */
void take_events(void)
{
   while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      handle(e);
   }
}

/* While frames come, each takes the events and the watcher only looks
 * every 100 ms whether they still come: waiting on the connection, it
 * would wake for each frame's completion, 100 times a second.  Once they
 * stop, events as they come, and at least every 50 ms a look at the
 * queue. */
void watch(void)
{
   std::unique_lock<std::mutex> hold(lock);
   while (!stopping) {
      take_events();
      XFlush(d);
      if (frame_came) {
         frame_came = false;
         resting.wait_for(hold, std::chrono::milliseconds(100), [] { return stopping.load(); });
         continue;
      }
      hold.unlock();
      struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
      poll(&p, 1, 50);
      hold.lock();
   }
}

/* Whether the 32-bit pixels this file writes suit the window's visual. */
bool visual_fits(void)
{
   if (visual->c_class != TrueColor || (depth != 24 && depth != 32))
      return false;
   int n = 0;
   XPixmapFormatValues *formats = XListPixmapFormats(d, &n);
   bool ok = false;
   for (int i = 0; i < n; i++)
      if (formats[i].depth == depth)
         ok = formats[i].bits_per_pixel == 32;
   if (formats)
      XFree(formats);
   return ok;
}

void close_connection(void)
{
   if (kept)
      destroy_bitmap(kept);
   kept = NULL;
   have_kept = false;
   through = false;
   free_buffers();
   XCloseDisplay(d);   /* frees the window, pixmaps and pictures */
   d = NULL;
   own = None;
   frame_pixmap = mid_pixmap = None;
   frame_picture = mid_picture = window_picture = None;
   mid_scale = 0;
   last = 0;
   completion = -1;
   have_frame = have_lut = false;
   shm_answer = SHM_UNTRIED;
}

}  // namespace

bool server_view_start(bool fit_picture)
{
   Display *library = x_driver_connection();
   if (!library)
      return false;
   d = XOpenDisplay(XDisplayString(library));
   if (!d) {
      /* A server that has just gone refuses a connection too: the
       * library's own then meets the loss, which ends the game with its
       * one line, rather than this one and then that. */
      XSync(library, False);
      fprintf(stderr, "vorago: cannot open a second connection to the display; "
              "showing the picture at 640x480\n");
      return false;
   }
   top = x_driver_top_window();
   fit = fit_picture;
   XWindowAttributes wa;
   XGetWindowAttributes(d, top, &wa);
   visual = wa.visual;
   depth = wa.depth;
   if (!visual_fits()) {
      fprintf(stderr, "vorago: the display's %d-bit visual has no 32-bit pixels; "
              "showing the picture at 640x480\n", depth);
      close_connection();
      return false;
   }
   int event_base, error_base;
   if (XShmQueryExtension(d))
      completion = XShmGetEventBase(d) + ShmCompletion;
   render = XRenderQueryExtension(d, &event_base, &error_base) &&
            XRenderFindVisualFormat(d, visual) != NULL;
   if (!render)
      fprintf(stderr, "vorago: the display has no RENDER extension; "
              "the game enlarges the picture itself\n");

   win_w = wa.width;
   win_h = wa.height;
   XSetWindowAttributes a;
   a.background_pixel = BlackPixel(d, DefaultScreen(d));
   a.border_pixel = 0;
   a.colormap = wa.colormap;
   a.event_mask = ExposureMask;
   own = XCreateWindow(d, top, 0, 0, win_w, win_h, 0, depth, InputOutput, visual,
                       CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &a);
   int shape_major = 0, shape_minor = 0;
   if (XShapeQueryExtension(d, &event_base, &error_base) &&
       XShapeQueryVersion(d, &shape_major, &shape_minor) &&
       (shape_major > 1 || (shape_major == 1 && shape_minor >= 1)))
      XShapeCombineRectangles(d, own, ShapeInput, 0, 0, NULL, 0, ShapeSet, Unsorted);
   /* Its size, for ours. */
   XSelectInput(d, top, StructureNotifyMask);

   bool made = false;
   if (render) {
      XRenderPictFormat *format = XRenderFindVisualFormat(d, visual);
      frame_pixmap = XCreatePixmap(d, own, PICTURE_W, PICTURE_H, depth);
      frame_picture = XRenderCreatePicture(d, frame_pixmap, format, 0, NULL);
      window_picture = XRenderCreatePicture(d, own, format, 0, NULL);
      made = make_buffers(PICTURE_W, PICTURE_H);
   }
   settle_place();
   made = render ? made : buffers[0].image != NULL;
   if (!made) {
      fprintf(stderr, "vorago: out of memory for the scaled picture; "
              "showing the picture at 640x480\n");
      close_connection();
      return false;
   }
   kept = create_bitmap(PICTURE_W, PICTURE_H);
   through = kept && win_w == PICTURE_W && win_h == PICTURE_H;
   if (!through)
      XMapRaised(d, own);
   XSync(d, False);
   stopping = false;
   watcher = std::thread(watch);
   return true;
}

bool server_view_running(void)
{
   return d != NULL;
}

void server_view_stop(void)
{
   if (!d)
      return;
   {
      std::lock_guard<std::mutex> hold(lock);
      stopping = true;
   }
   resting.notify_all();
   watcher.join();
   close_connection();
}

/* The frame's pixels go into the buffer not sent last (enlarged, without
 * RENDER), then to the server, which enlarges it while the game goes on. */
void server_view_show(BITMAP *frame)
{
   {
      std::lock_guard<std::mutex> hold(lock);
      if (through) {
         make_lut();
         blit(frame, kept, 0, 0, 0, 0, PICTURE_W, PICTURE_H);
         have_kept = true;
      }
   }
   /* The watcher may map ours over it meanwhile: this frame then goes
    * unseen, and the next one goes to the server. */
   if (through) {
      library_view.show(frame);
      return;
   }
   std::lock_guard<std::mutex> hold(lock);
   take_events();
   frame_came = true;
   BUFFER *b = &buffers[1 - last];
   if (!b->image || place.w == 0)
      return;
   make_lut();
   wait_until_read(b);
   int pitch = b->image->bytes_per_line / 4;
   scale_enlarge(frame, lut, (uint32_t *)b->image->data, pitch, render ? 1 : place.whole);
   last = 1 - last;
   have_frame = true;
   if (render)
      put_image(b, frame_pixmap, 0, 0, PICTURE_W, PICTURE_H);
   paint();
   XFlush(d);
}
