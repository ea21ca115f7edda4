/* Keyboard reads for the ticks and the frames: the live keyboard with the
 * gamepad folded in, or the session standing in for them.
 *
 * key[] is the keyboard's state: a press and release between two reads (a
 * quick tap, or any tap while late ticks run back to back) never shows in
 * it.  The library's low-level callback sees every event, so presses of
 * the keys read for their press are kept there, as bits, until the next
 * tick takes them; that tick reads them as held.  Keys read as held (the
 * arrows, SHIFT) are the keyboard's state alone. */
#include <atomic>

#include <allegro.h>

#include "game/input.h"
#include "game/session.h"
#include "platform/files/recording.h"
#include "platform/pad/gamepad.h"
#include "platform/process/tick_trace.h"

namespace {

const int TAPPED_KEYS[] = {KEY_ESC, KEY_ENTER, KEY_F, KEY_W, KEY_P, KEY_PAUSE};
const int TAPPED_COUNT = sizeof TAPPED_KEYS / sizeof TAPPED_KEYS[0];

/* Written by the library's input thread, taken by the main one. */
std::atomic<unsigned> caught(0);
/* The presses the current tick reads as held; main thread only. */
unsigned this_tick = 0;
/* A press of M since the last turn took it (the mute is read per turn). */
std::atomic<bool> mute_caught(false);

unsigned bit_of(int k)
{
   for (int i = 0; i < TAPPED_COUNT; i++)
      if (TAPPED_KEYS[i] == k)
         return 1u << i;
   return 0;
}

void on_key_event(int scancode)
{
   trace_key_event(scancode);
   input_key_event(scancode);
}

/* The keyboard's state, or a press kept for this tick. */
bool keyboard_key(int k)
{
   return key[k] != 0 || (this_tick & bit_of(k)) != 0;
}

}  // namespace

/* The library stores -1 for a key that is down: test for non-zero.  The
 * session sees every read: play keeps its recording in memory too. */
bool input_key(int k)
{
   return session_key(k, keyboard_key(k) || gamepad_key(k));
}

bool input_shift(void)
{
   return session_key(REC_KEY_SHIFT, (key_shifts & KB_SHIFT_FLAG) != 0 || gamepad_shift());
}

void input_catch_taps(void)
{
   keyboard_lowlevel_callback = on_key_event;
}

void input_key_event(int scancode)
{
   if (scancode & 0x80)
      return;
   caught.fetch_or(bit_of(scancode & 0x7f));
   if (scancode == KEY_M)
      mute_caught.store(true);
}

bool input_mute_pressed(void)
{
   return mute_caught.exchange(false);
}

void input_tick_begins(void)
{
   this_tick = caught.exchange(0);
}

bool input_live_esc(void)
{
   unsigned esc = bit_of(KEY_ESC);
   return key[KEY_ESC] != 0 || (this_tick & esc) != 0 || (caught.load() & esc) != 0;
}

void input_drop_taps(void)
{
   caught.store(0);
   this_tick = 0;
   mute_caught.store(false);
}
