/* Keyboard reads for the ticks and the frames: the live keyboard with the
 * gamepad folded in, or the session standing in for them.
 *
 * key[] is the keyboard's state: a press and release between two reads (a
 * quick tap, or any tap while late ticks run back to back) never shows in
 * it.  The library's low-level callback sees every event, so presses of
 * the keys read for their press are kept there, as bits, until the next
 * tick takes them; that tick reads them as held.  Keys read as held (the
 * arrows, SHIFT) are the keyboard's state alone.
 *
 * Every read names an action by its standard key (keys.h), and is
 * answered from the key the player bound to it; events are turned into
 * actions as they arrive, so the taps kept are actions too. */
#include <atomic>

#include <allegro.h>

#include "game/input.h"
#include "game/keys.h"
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
/* Presses of the volume keys since the last turn: up less down. */
std::atomic<int> volume_caught(0);
/* Presses read live, never recorded: P in a replay, S for the scores. */
std::atomic<bool> replay_pause_caught(false), scores_caught(false);
std::atomic<unsigned> presses(0);
/* The kept descents' screen holds every key; then each key down when it
 * closed is held until released (main thread only). */
bool holding = false;
bool held_back[KEY_MAX];

unsigned bit_of(int k)
{
   for (int i = 0; i < TAPPED_COUNT; i++)
      if (TAPPED_KEYS[i] == k)
         return 1u << i;
   return 0;
}

/* The library's events name keys: each becomes the action bound to it
 * (either SHIFT serves an action bound to Shift). */
void on_key_event(int scancode)
{
   trace_key_event(scancode);
   int k = scancode & 0x7f, action = keys_action_of(k);
   if ((k == KEY_LSHIFT || k == KEY_RSHIFT) && keys_action_of(KEY_CODE_SHIFT) != KEY_CODE_SHIFT &&
       keys_action_of(KEY_CODE_SHIFT) != 0)
      action = keys_action_of(KEY_CODE_SHIFT);
   if (action)
      input_key_event(action | (scancode & 0x80));
}

/* Whether the key with scancode k is held; KEY_CODE_SHIFT is either SHIFT. */
bool held(int k)
{
   if (k == KEY_CODE_SHIFT)
      return (key_shifts & KB_SHIFT_FLAG) != 0;
   return k > 0 && k < KEY_MAX && key[k] != 0;
}

/* The keyboard's state, or a press kept for this tick. */
bool keyboard_key(int k)
{
   return held(keys_bound(k)) || (this_tick & bit_of(k)) != 0;
}

}  // namespace

/* The library stores -1 for a key that is down: test for non-zero.  The
 * session sees every read: play keeps its recording in memory too. */
bool input_key(int k)
{
   bool live = keyboard_key(k) || gamepad_key(k);
   if (holding)
      live = false;
   else if (held_back[k]) {
      held_back[k] = live;
      live = false;
   }
   return session_key(k, live);
}

bool input_shift(void)
{
   return session_key(REC_KEY_SHIFT, held(keys_bound(KEY_CODE_SHIFT)) || gamepad_shift());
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
   if (scancode == KEY_MINUS || scancode == KEY_EQUALS)
      volume_caught.fetch_add(scancode == KEY_EQUALS ? 1 : -1);
   /* M and the volume keys act at any time, the scores screen up too. */
   if (scancode != KEY_M && scancode != KEY_MINUS && scancode != KEY_EQUALS)
      presses.fetch_add(1);
   if (scancode == KEY_P || scancode == KEY_PAUSE)
      replay_pause_caught.store(true);
   if (scancode == KEY_S)
      scores_caught.store(true);
}

bool input_mute_held(void)
{
   return held(keys_bound(KEY_M));
}

int input_volume_pressed(void)
{
   return volume_caught.exchange(0);
}

bool input_replay_pause_pressed(void)
{
   return replay_pause_caught.exchange(false);
}

bool input_replay_pause_pending(void)
{
   return replay_pause_caught.load();
}

bool input_scores_pressed(void)
{
   return scores_caught.exchange(false);
}

unsigned input_presses(void)
{
   return presses.load();
}

void input_hold_keys(bool hold)
{
   holding = hold;
   for (int k = 0; k < KEY_MAX; k++)
      held_back[k] = !hold && (keyboard_key(k) || gamepad_key(k));
   caught.store(0);
   this_tick = 0;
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
   return held(keys_bound(KEY_ESC)) || (this_tick & esc) != 0 || (caught.load() & esc) != 0;
}

void input_drop_taps(void)
{
   caught.store(0);
   this_tick = 0;
   mute_caught.store(false);
   volume_caught.store(0);
   replay_pause_caught.store(false);
   scores_caught.store(false);
}
