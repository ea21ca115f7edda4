/* Close button, focus loss and the X connection.  Xlib's default handler
 * for a lost connection calls exit() on the thread that met it, which runs
 * the library's exit routine there while the main thread goes on using the
 * library: two teardowns at once, or a thread waiting for good on a lock
 * the other holds.  Here the first thread to meet it says so and ends the
 * process with _exit, tearing nothing down; the process's shared segments
 * are marked for removal first, so the system frees them.  A request that
 * fails because another client destroyed the window ends it the same way.
 * The handlers stand before the library opens the display, so that a
 * display lost while the window opens meets them too. */
#include <atomic>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <allegro.h>
#include <X11/Xlib.h>
#include <X11/Xmd.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/shmproto.h>

#include "platform/display/window_events.h"
#include "platform/display/x_driver.h"
#include "platform/process/exit_hold.h"
#include "platform/process/requests.h"

namespace {

/* Errors expected on one connection from one request on. */
std::atomic<Display *> expecting(nullptr);
std::atomic<unsigned long> expected_from(0);
std::atomic<bool> expected_came(false);

/* MIT-SHM's major opcode on the library's connection, 0 when unknown. */
std::atomic<int> shm_opcode(0);
/* The segment of the mode whose attach the server refused: this process
 * alone is attached to it, and the library never detaches it. */
void *refused_segment = nullptr;

void on_close_button(void)
{
   request_raise(REQUEST_CLOSE);
}

void on_focus_lost(void)
{
   request_raise(REQUEST_FOCUS_LOST);
}

/* Both the X server and this process are attached by now (the library
 * waits for the server's attach); Linux keeps a segment marked for
 * removal alive until the last one detaches.  Every private segment this
 * process made is marked, not only the one the display uses now: one that
 * a failed or interrupted mode change made and forgot would otherwise
 * stay until reboot.  Keyed segments (the sound library's shared mixing
 * buffers) are other processes' too, and are left alone. */
void release_shared_segments(void)
{
#if defined(ALLEGRO_XWINDOWS_WITH_SHM) && defined(__linux__)
   struct shm_info info;
   int last = shmctl(0, SHM_INFO, reinterpret_cast<struct shmid_ds *>(&info));
   for (int i = 0; i <= last; i++) {
      struct shmid_ds ds;
      int id = shmctl(i, SHM_STAT, &ds);
      if (id >= 0 && ds.shm_cpid == getpid() && ds.shm_perm.__key == IPC_PRIVATE &&
          !(ds.shm_perm.mode & SHM_DEST))
         shmctl(id, IPC_RMID, nullptr);
   }
#elif defined(ALLEGRO_XWINDOWS_WITH_SHM)
   if (x_driver_image_shared())
      shmctl(x_driver_image_segment(), IPC_RMID, nullptr);
#endif
}

/* The first thread here says why and ends the process, once a kept
 * descent being written is whole; any other waits for that.  A display
 * lost while the library made its window may have left a segment not yet
 * marked.  Never returns. */
[[noreturn]] void end_display_lost(const char *line, size_t length)
{
   static std::atomic<bool> said(false);
   if (!said.exchange(true)) {
      ssize_t ignored = write(STDERR_FILENO, line, length);
      (void)ignored;
      exit_hold_wait();
      release_shared_segments();
      _exit(1);
   }
   for (;;)
      pause();
}

/* Xlib exits if this returns. */
int on_connection_lost(Display *)
{
   static const char line[] = "vorago: lost the connection to the display\n";
   end_display_lost(line, sizeof line - 1);
}

/* The library attaches its window's image to shared memory whenever the
 * display's name is local; a server that cannot reach this process's
 * memory refuses, and the library would send that image by a segment the
 * server does not have.  Met inside the library's own sync after the
 * attach, before anything is drawn: the library is told to send the
 * image's pixels over the connection instead, as it does for a remote
 * display.  Its image stays in the segment, which this process alone is
 * attached to. */
bool library_attach_refused(Display *d, const XErrorEvent *e)
{
#ifdef ALLEGRO_XWINDOWS_WITH_SHM
   int opcode = shm_opcode.load();
   if (d != x_driver_connection() || opcode == 0 || e->request_code != opcode ||
       e->minor_code != X_ShmAttach)
      return false;
   x_driver_image_unshared();
   /* The mode before, closed by now, may have had one too. */
   void *earlier = refused_segment;
   refused_segment = x_driver_image_memory();
   if (earlier && earlier != refused_segment)
      shmdt(earlier);
   return true;
#else
   (void)d;
   (void)e;
   return false;
#endif
}

/* Xlib's default handler for a failed request exits too, with the same
 * two teardowns; beside the requests that are expected to fail, the game
 * makes none that may, so one that does means the window was taken away
 * (another client destroyed it). */
int on_request_failed(Display *d, XErrorEvent *e)
{
   if (d == expecting.load() && e->serial >= expected_from.load()) {
      expected_came = true;
      return 0;
   }
   if (library_attach_refused(d, e))
      return 0;
   static const char line[] = "vorago: lost the window on the display\n";
   end_display_lost(line, sizeof line - 1);
}

}  // namespace

void window_events_guard(void)
{
   XSetIOErrorHandler(on_connection_lost);
   XSetErrorHandler(on_request_failed);
}

void window_events_before_mode(void)
{
#ifdef ALLEGRO_XWINDOWS_WITH_SHM
   int opcode = 0, event_base = 0, error_base = 0;
   Display *d = x_driver_connection();
   if (shm_opcode.load() == 0 && d && XQueryExtension(d, "MIT-SHM", &opcode, &event_base, &error_base))
      shm_opcode = opcode;
#endif
}

void window_events_attach(void)
{
#ifdef ALLEGRO_XWINDOWS_WITH_SHM
   /* A refused mode's segment, once a mode the server shares replaced it. */
   if (refused_segment && x_driver_image_shared()) {
      shmdt(refused_segment);
      refused_segment = nullptr;
   }
#endif
   release_shared_segments();
   window_events_guard();
   set_close_button_callback(on_close_button);
   /* Registering again after a reopening must not call it twice. */
   remove_display_switch_callback(on_focus_lost);
   set_display_switch_callback(SWITCH_OUT, on_focus_lost);
}

void window_events_expect_errors(Display *d)
{
   expected_came = false;
   expected_from = NextRequest(d);
   expecting = d;
}

bool window_events_errors_seen(Display *d)
{
   XSync(d, False);
   expecting = nullptr;
   return expected_came.exchange(false);
}
