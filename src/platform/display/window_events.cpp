/* Close button, focus loss and the X connection.  Xlib's default handler
 * for a lost connection calls exit() on the thread that met it, which runs
 * the library's exit routine there while the main thread goes on using the
 * library: two teardowns at once.  Here the first thread to meet it says
 * so and ends the process with _exit, tearing nothing down; the segment
 * was already marked for removal, so the system frees it.  A request that
 * fails because another client destroyed the window ends it the same way. */
#include <atomic>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <allegro.h>
#include <xalleg.h>

#include "platform/display/window_events.h"
#include "platform/process/exit_hold.h"
#include "platform/process/requests.h"

static void on_close_button(void)
{
   request_raise(REQUEST_CLOSE);
}

static void on_focus_lost(void)
{
   request_raise(REQUEST_FOCUS_LOST);
}

/* The first thread here says why and ends the process, once a kept
 * descent being written is whole; any other waits for that.  Never
 * returns. */
[[noreturn]] static void end_display_lost(const char *line, size_t length)
{
   static std::atomic<bool> said(false);
   if (!said.exchange(true)) {
      ssize_t ignored = write(STDERR_FILENO, line, length);
      (void)ignored;
      exit_hold_wait();
      _exit(1);
   }
   for (;;)
      pause();
}

/* Xlib exits if this returns. */
static int on_connection_lost(Display *)
{
   static const char line[] = "vorago: lost the connection to the display\n";
   end_display_lost(line, sizeof line - 1);
}

/* Xlib's default handler for a failed request exits too, with the same
 * two teardowns; the game makes no request that may fail, so one that
 * does means the window was taken away (another client destroyed it). */
static int on_request_failed(Display *, XErrorEvent *)
{
   static const char line[] = "vorago: lost the window on the display\n";
   end_display_lost(line, sizeof line - 1);
}

/* Both the X server and this process are attached by now (the library
 * waits for the server's attach); Linux keeps a segment marked for
 * removal alive until the last one detaches.  Every private segment this
 * process made is marked, not only the one the display uses now: one that
 * a failed or interrupted mode change made and forgot would otherwise
 * stay until reboot.  Keyed segments (the sound library's shared mixing
 * buffers) are other processes' too, and are left alone. */
static void release_shared_segments(void)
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
   if (_xwin.use_shm)
      shmctl(_xwin.shminfo.shmid, IPC_RMID, nullptr);
#endif
}

void window_events_attach(void)
{
   release_shared_segments();
   XSetIOErrorHandler(on_connection_lost);
   XSetErrorHandler(on_request_failed);
   set_close_button_callback(on_close_button);
   /* Registering again after a reopening must not call it twice. */
   remove_display_switch_callback(on_focus_lost);
   set_display_switch_callback(SWITCH_OUT, on_focus_lost);
}
