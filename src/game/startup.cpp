/* Start-up and shutdown, in the order the game depends on: sounds are
 * loaded and their loops running before the clock starts, the clock is
 * counting before the display opens (so ticks spent opening it are caught
 * up), and the colours are taken once the display's palette is in force. */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include "game/counters.h"
#include "game/game.h"
#include "game/input.h"
#include "game/main_loop.h"
#include "game/session.h"
#include "game/settings.h"
#include "game/startup.h"
#include "game/verify.h"
#include "platform/display/display.h"
#include "platform/display/window_events.h"
#include "platform/display/window_identity.h"
#include "platform/pad/gamepad.h"
#include "platform/process/library_error.h"
#include "platform/process/options.h"
#include "platform/process/requests.h"
#include "platform/process/signals.h"
#include "platform/process/std_streams.h"
#include "platform/process/tick_clock.h"
#include "platform/process/tick_trace.h"
#include "platform/sound/sound.h"

void tick_handler(void)
{
   trace_callback();
   count_pending_tick();
   tick_wake();
}
END_OF_FUNCTION(tick_handler)

void take_colours(void)
{
   game.col_black = makecol(0, 0, 0);
   game.col_white = makecol(255, 255, 255);
   game.col_magenta = makecol(255, 0, 255);
   game.col_green = makecol(0, 255, 0);
   game.col_blue = makecol(64, 64, 255);
}

/* The one way out once the library is up, whatever ended the game (ESC,
 * the close button, a signal, a failed start): the game's library objects
 * go first, while the library is still there.  After a signal the library
 * goes now, while nothing else runs, and a second signal cannot cut its
 * exit short; otherwise the library's exit routine (registered with
 * atexit by install_allegro) ends it.  A lost display ends the process
 * with _exit instead, tearing nothing down (window_events.cpp). */
static int shut_down(int status)
{
   if (game.buffer)
      destroy_bitmap(game.buffer);
   game.buffer = nullptr;
   free_sounds();
   gamepad_stop();
   display_release();
   if (!requests_exit_status())
      return status;
   signals_ignore_quit();
   allegro_exit();
   return requests_exit_status();
}

/* Timer slack: how late the kernel may end a thread's timed sleep, so as
 * to serve several wake-ups at once.  A thread starts with the slack of
 * the thread that made it.
 *
 * The library's input thread, made inside install_allegro, does a round
 * of work (the X events, the frame's flush, the sound) once per 10 ms and
 * between rounds sleeps 1 ms at a time: some 1,000 wake-ups a second for
 * 100 rounds.  Made under INPUT_SLACK_NS, each of its sleeps lasts up to
 * 1 + 8.5 ms, still under a round's 10 ms with the round's own work, so it
 * wakes about once a round and still does a round per 10 ms.  The slack
 * goes back before the timer's thread is made, so the ticks keep theirs.
 *
 * The main thread yields between turns (yield_timeslice, a 1 us select)
 * just before it sleeps on the tick clock anyway.  With the default 50 us
 * slack the yield sleeps, a wake-up every turn; with LOOP_SLACK_NS its
 * timer is due by the time the thread would sleep, and it returns without
 * sleeping (on a virtual machine, 10,000 of them made no context switch).
 * A timer thread made anew by the clock's watchdog takes this slack. */
static const unsigned long INPUT_SLACK_NS = 8500000;
static const unsigned long LOOP_SLACK_NS = 1000;

#if defined(__linux__)
static unsigned long timer_slack(void)
{
   return (unsigned long)prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
}

static void set_timer_slack(unsigned long ns)
{
   prctl(PR_SET_TIMERSLACK, ns, 0, 0, 0);
}
#else
static unsigned long timer_slack(void) { return 0; }
static void set_timer_slack(unsigned long) {}
#endif

/* The X system driver is the only one: it fails without a display. */
static void no_library(void)
{
   const char *display = getenv("DISPLAY");
   if (allegro_error[0])
      fprintf(stderr, "vorago: cannot start the Allegro library: %s\n", allegro_error);
   else if (!display || !display[0])
      fprintf(stderr, "vorago: cannot open a window: DISPLAY is not set\n");
   else
      fprintf(stderr, "vorago: cannot reach the X display '%s'\n", display);
}

/* The library, the keyboard and the timer.  Without the keyboard ESC
 * would be dead, and without the timer no tick would ever come. */
static bool start_library(void)
{
   signals_hold();
   /* The display lost, or a request refused, while the library opens its
    * window meets the game's handlers, not Xlib's exit(). */
   window_events_guard();
   window_identity_prepare();
   unsigned long slack = timer_slack();
   set_timer_slack(INPUT_SLACK_NS);
   int failed = install_allegro(SYSTEM_AUTODETECT, &errno, atexit);
   set_timer_slack(slack);
   if (failed != 0) {
      no_library();
      return false;
   }
   window_identity_title(session_caption());
   /* In place of the library's handlers, which tear it down from inside
    * the handler: a signal only asks the loop to end. */
   signals_install();
   library_error_clear();
   if (install_keyboard() != 0) {
      fprintf(stderr, "vorago: cannot read the keyboard: %s\n", library_error_reason());
      return false;
   }
   /* Every press of the keys the game acts on by the press reaches a
    * tick, however short (input.cpp). */
   input_catch_taps();
   library_error_clear();
   if (install_timer() != 0) {
      fprintf(stderr, "vorago: cannot start the library's timer: %s\n", library_error_reason());
      return false;
   }
   sound_install();
   return true;
}

/* The word is shown again now and then, not every tick: the proofs want
 * the processor. */
static const int WORD_SHOWN_EVERY = 10;     /* ticks */

/* --replay-best while the kept descents are proven apart: the window
 * says so, as the scores screen does, and ESC, the close button or a quit
 * signal end the game, the proofs with it.  1 once the replay's session
 * started, 0 when the game ends now, -1 when there is nothing to replay. */
static int await_proofs(void)
{
   BITMAP *word = create_bitmap(640, 480);
   if (word) {
      clear_to_color(word, game.col_black);
      textout_centre_ex(word, font, "Proving the kept descents...", 320, 120, game.col_blue, 0);
   }
   int done, ticks = 0;
   while ((done = session_proofs_done()) == 0) {
      display_take_input();
      if (word && ticks++ % WORD_SHOWN_EVERY == 0)
         display_show(word);
      int r = requests_take();
      if (r & REQUEST_CONTINUED)
         tick_clock_restart();
      if ((r & (REQUEST_QUIT | REQUEST_CLOSE | REQUEST_ESCAPE)) || input_live_esc()) {
         session_proofs_stop();
         break;
      }
      tick_wait();
      tick_count = 0;
   }
   if (word)
      destroy_bitmap(word);
   tick_count = 0;
   /* A key pressed over the word meant nothing to the replay. */
   input_drop_taps();
   if (done == 1)
      window_identity_title(session_caption());
   return done;
}

int game_main(void)
{
   /* Before anything opens a file: a closed stderr must not become the X
    * connection. */
   if (!std_streams_guard()) {
      fprintf(stderr, "vorago: cannot open /dev/null for a closed standard stream\n");
      return 1;
   }
   if (!session_open())
      return 1;
   if (session_mode == SESSION_VERIFY)
      return verify_main();
   settings_load();
   if (!start_library())
      return 1;
   start_sounds();
   settings_apply_sound();

   LOCK_VARIABLE(tick_count);
   LOCK_FUNCTION(tick_handler);
   tick_count = 0;
   /* Without the clock no tick would ever come, and the loop would wait
    * for good. */
   library_error_clear();
   if (tick_clock_start(tick_handler) != 0) {
      fprintf(stderr, "vorago: cannot start the 100 Hz timer: %s\n", library_error_reason());
      return shut_down(1);
   }

   if (!display_open())
      return shut_down(1);
   display_spare_rounds(sound_in_library_rounds());
   take_colours();
   if (session_proving()) {
      int proved = await_proofs();
      if (proved != 1)
         return shut_down(proved < 0 ? 1 : 0);
   }
   srand(game_seed());
   game.buffer = create_bitmap(640, 480);
   if (!game.buffer) {
      fprintf(stderr, "vorago: out of memory for the frame buffer\n");
      return shut_down(1);
   }
   clear_to_color(game.buffer, game.col_black);
   game_reset();
   /* The pad comes last, after every call a game without one makes, so
    * that game's calls stay as they were; a pad that is absent or fails
    * says nothing. */
   gamepad_start();

   set_timer_slack(LOOP_SLACK_NS);
   /* With a scale the X server's work on the frame keeps the other
    * processor busy, and the timer thread's wake-up of the loop would
    * take its processor from it. */
   tick_clock_sleep_apart(options.scale != 0);
   main_loop();
   trace_report();

   /* The loop also ends when F or W left no display open. */
   int status = display_is_open() ? 0 : 1;
   if (!session_close())
      status = session_parted() ? SESSION_PARTED_STATUS : 1;
   return shut_down(status);
}
