/* The main loop and the game modes.  This file decides the order of
 * everything that happens in a tick. */
#include "game/counters.h"
#include "game/game.h"
#include "game/input.h"
#include "game/main_loop.h"
#include "game/mute.h"
#include "game/pause.h"
#include "game/scores_screen.h"
#include "game/session.h"
#include "platform/display/display.h"
#include "platform/pad/gamepad.h"
#include "platform/process/requests.h"
#include "platform/process/test_log.h"
#include "platform/process/tick_clock.h"
#include "platform/process/tick_trace.h"
#include "render/frame.h"
#include "sim/explosion.h"
#include "sim/shaft.h"
#include "sim/ship.h"

void start_descent(void)
{
   game.descent_ticks = 0;
   game.restart_pending = false;
   game.paused = false;
   game.score = 0;
   game.kept_rank = 0;
   shaft_reset();
   ship_reset();
}

bool flight_tick(void)
{
   ship_steer();
   ship_move();
   shaft_scroll();
   shaft_drift();
   if (game.shaft.scroll > 48.0f)
      shaft_add_row();
   bool crashed = wall_test();
   count_score();             /* the crash tick counts */
   return crashed;
}

/* The tests' log holds the game's picture, before the captions about
 * the session: a replay's frames are logged as the play's were. */
bool draw_frame(void)
{
   game.frame_dirty = false;
   if (compose_frame())
      return true;
   test_log_frame(game.buffer);
   session_picture(game.buffer);
   session_hand_captions();
   draw_session_captions();
   display_show(game.buffer);
   clear_to_color(game.buffer, game.col_black);
   return false;
}

/* Whether key k is down now and was up at the previous tick. */
static bool pressed(int k, bool *was_down)
{
   bool down = input_key(k);
   bool press = down && !*was_down;
   *was_down = down;
   return press;
}

/* ESC in a tick that ENTER, held on while the restart waits for its
 * release, ends unread: taken from the live keyboard and raised as a
 * request, which the next turn takes (take_requests).  The tick's key
 * reads stay as recordings made before hold them, and the request, kept
 * with its turn, quits a replay where the play quit. */
static void escape_while_enter_held(void)
{
   if (input_live_esc())
      request_raise(REQUEST_ESCAPE);
}

/* ENTER, and a press of F or W, outside flight.  Returns false when ENTER
 * ends the tick: the frame is not marked dirty, and ticks still pending
 * wait.  The ENTER that asks for the restart leaves ESC unread in its
 * tick; held on, it must not swallow ESC. */
static bool menu_keys(bool press_f, bool press_w)
{
   if (input_key(KEY_ENTER)) {
      if (game.restart_pending)
         escape_while_enter_held();
      game.mode = MODE_FLYING;
      game.restart_pending = true;
      return false;
   }
   /* Both act when both are pressed, F first. */
   if (press_f)
      display_switch(true);
   if (press_w)
      display_switch(false);
   return true;
}

bool run_tick(void)
{
   tick_count--;
   trace_tick_run();
   count_descent_tick();
   /* F and W act once per press, not on every tick they are held: each
    * reopening costs the X server two pixmaps and, full screen, a change
    * of the monitor's mode.  Read in every tick, flying ones too, so that
    * a key held since before it reached this screen does nothing. */
   bool press_f = pressed(KEY_F, &game.f_was_down);
   bool press_w = pressed(KEY_W, &game.w_was_down);

   if (game.mode == MODE_FLYING && !game.restart_pending) {
      if (flight_tick()) {
         explode_ship();
         game.mode = MODE_WRECKED;
         /* The player's pads feel a crash they played, not a replayed one. */
         if (session_mode == SESSION_PLAY || session_mode == SESSION_RECORD)
            gamepad_rumble();
         /* The score is final: kept between this turn and the next. */
         session_descent_crashed();
      }
   }
   else {
      if (game.mode == MODE_WRECKED)
         particles_step();
      if (!menu_keys(press_f, press_w))
         return false;
   }

   /* P ends the batch; the frame it marks is the paused one. */
   if (pause_key_pressed() && pause_possible())
      pause_begin();
   /* With no display left to show frames on, the program ends. */
   if (input_key(KEY_ESC) || !display_is_open()) {
      game.quit_requested = true;
      return false;
   }
   game.frame_dirty = true;
   trace_tick_wants_frame();
   return !game.paused;
}

/* Everything that reached the loop from outside since the last turn,
 * taken in this one place: a stop's lost time is dropped and the clock
 * restarted, a stop or focus loss in flight pauses it, a quit signal or
 * the close button ends the program as ESC does, and so does the ESC a
 * held ENTER kept from its tick.  Returns true then. */
static bool take_requests(void)
{
   unsigned live = requests_take();
   /* A replay acts on the recorded requests; the clock it paces itself by
    * is the live one. */
   unsigned r = session_requests(live);
   if (live & REQUEST_CONTINUED)
      tick_clock_restart();
   if (r & REQUEST_FOCUS_LOST)
      pause_keys_resync();
   if ((r & (REQUEST_CONTINUED | REQUEST_FOCUS_LOST)) && pause_possible())
      pause_begin();
   if (r & (REQUEST_QUIT | REQUEST_CLOSE | REQUEST_ESCAPE))
      game.quit_requested = true;
   return game.quit_requested;
}

bool loop_turn(void)
{
   /* With a scale, the keys as the X server sent them by now. */
   display_take_input();
   /* The pad's state for this turn's key reads; M at any moment. */
   gamepad_poll();
   /* A and Start act as ENTER, and Start in flight as P, by their press,
    * kept for the next tick as a tap is: a button held, or stuck down,
    * starts one descent and leaves every key to the keyboard. */
   if (gamepad_enter_pressed())
      input_key_event(KEY_ENTER);
   if (gamepad_start_pressed())
      input_key_event(KEY_P);
   mute_key_turn();
   /* A descent that crashed in the turn before is offered to the kept
    * table now, with the recording cut after the turn of its crash. */
   session_offer_crashed();
   /* S shows the kept descents over the title or wreck screen; any key
    * takes them away. */
   scores_screen_turn();
   session_turn_begins();
   if (take_requests())
      return true;
   if (game.paused)
      return paused_turn();
   while (session_tick_pending() && run_tick())
      ;
   /* The frame that finds a restart pending shows nothing, and the descent
    * ends at once, without a yield. */
   if (game.frame_dirty) {
      if (session_frame())
         return true;
      trace_frame_shown();
   }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
   yield_timeslice();
#pragma GCC diagnostic pop
   return game.quit_requested;
}

bool end_descent(void)
{
   session_descent_ends();
   if (game.score > game.high_score)
      game.high_score = game.score;
   return game.quit_requested;
}

void main_loop(void)
{
   do {
      start_descent();
      /* Between turns, and only when no tick is pending, sleep until the
       * timer adds one; loop_turn itself never waits for the clock (with a
       * scale it may wait for the library's input round under way). */
      while (!loop_turn())
         session_wait();
   } while (!end_descent());
   scores_screen_release();
}
