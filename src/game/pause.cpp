/* The pause.  Time that passes while paused is dropped, never caught up:
 * on resuming, the first frame follows exactly one tick. */
#include "game/game.h"
#include "game/input.h"
#include "game/pause.h"
#include "game/session.h"
#include "platform/sound/sound.h"
#include "render/frame.h"

static bool p_down = false, pause_down = false;

bool pause_possible(void)
{
   return game.mode == MODE_FLYING && !game.restart_pending && !game.paused;
}

/* The library's X driver gets no release of the Pause key: each press
 * flips key[KEY_PAUSE], so every change of it is a press. */
bool pause_key_pressed(void)
{
   bool p_was = p_down, pause_was = pause_down;
   p_down = input_key(KEY_P);
   pause_down = input_key(KEY_PAUSE);
   return (p_down && !p_was) || pause_down != pause_was;
}

/* The library lets go of every key when the focus goes, before it reports
 * the loss: that is no press. */
void pause_keys_resync(void)
{
   p_down = input_key(KEY_P);
   pause_down = input_key(KEY_PAUSE);
}

void pause_begin(void)
{
   game.paused = true;
   sound_hold_loops(true);
   tick_count = 0;
   game.frame_dirty = true;
}

static void pause_end(void)
{
   game.paused = false;
   tick_count = 0;
   sound_hold_loops(false);
}

/* Keys are read once for each tick the clock brings, so that a press is
 * seen as in flight; the ticks themselves run nothing. */
bool paused_turn(void)
{
   if (session_tick_pending()) {
      tick_count = 0;
      if (input_key(KEY_ESC))
         game.quit_requested = true;
      else if (pause_key_pressed())
         pause_end();
   }
   if (game.frame_dirty)
      session_frame();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
   yield_timeslice();
#pragma GCC diagnostic pop
   return game.quit_requested;
}
