/* The session read back from a recording, for --replay and --verify: each
 * turn's ticks and requests, and each key read's value, given to the loop
 * in the order it asks; a paced replay waits for the real clock before
 * each turn.  A recording that does not match what the game asks is
 * refused where it stops matching (see docs/recording.md). */
#include <cstring>

#include "game/game.h"
#include "game/input.h"
#include "game/session.h"
#include "game/session_replay.h"
#include "game/session_state.h"
#include "game/state_check.h"
#include "platform/display/display.h"
#include "platform/files/recording.h"
#include "platform/process/requests.h"
#include "platform/process/std_streams.h"
#include "platform/process/tick_clock.h"
#include "render/frame.h"

namespace {

const int SECTION_OF[2] = {REC_TICK_KEYS, REC_FRAME_KEYS};

REC_READER reader;
BITMAP *still;                     /* a replay's last picture, for its pause */
BITMAP *still_shown;               /* that picture with the captions over it */
bool has_next[2];                  /* the next change is loaded, per kind */
uint64_t next_skip[2];
int next_code[2];
bool next_down[2];
bool parted;                       /* a state check differed */

/* A replay that cannot go on stops where it is: no tick is pending, every
 * key is up, and the loop ends. */
void fail(const char *text)
{
   if (!session.failed)
      snprintf(session.message, sizeof session.message, "%s", text);
   session.failed = true;
   session.stream_over = true;
   game.quit_requested = true;
}

/* The block just replayed left the state its check holds (a block
 * without one passes). */
bool state_agrees(void)
{
   uint64_t ticks;
   uint32_t hash;
   char text[120];
   if (!rec_block_check(&reader, &ticks, &hash))
      return true;
   if (ticks != session.ticks_total) {
      snprintf(text, sizeof text, "inconsistent: block %u checks the state after tick %llu, "
               "not %llu", reader.seq - 1, (unsigned long long)ticks,
               (unsigned long long)session.ticks_total);
      fail(text);
      return false;
   }
   if (hash == state_check())
      return true;
   snprintf(text, sizeof text, "parts from the recording at tick %llu (block %u's state check)",
            (unsigned long long)ticks, reader.seq - 1);
   fail(text);
   parted = true;
   return false;
}

/* Makes a recorded turn ready to take, reading the next block when this
 * one is spent.  False when there is none (the stream is then over). */
bool turn_ready(void)
{
   uint32_t n;
   if (session.failed || session.stream_over)
      return false;
   if (rec_peek_turn(&reader, &n))
      return true;
   /* A key change loaded but not yet due is one the game never read. */
   if (!rec_block_done(&reader) || has_next[KEY_READS_TICKS] || has_next[KEY_READS_FRAMES]) {
      char text[120];
      snprintf(text, sizeof text, "inconsistent: block %u holds key reads the game never made",
               reader.seq - 1);
      fail(text);
      return false;
   }
   if (!state_agrees())
      return false;
   int got = rec_read_block(&reader);
   if (got < 0) {
      fail(reader.error);
      return false;
   }
   has_next[KEY_READS_TICKS] = has_next[KEY_READS_FRAMES] = false;
   if (got == 0) {
      if (reader.end_turns != session.turns_total || reader.end_ticks != session.ticks_total)
         fail("inconsistent: the end block's totals differ from the turns replayed");
      session.stream_over = true;
      game.quit_requested = true;
      return false;
   }
   return true;
}

/* Held, or tapped since the last tick. */
bool escape_down(void)
{
   return input_live_esc();
}

/* ESC or P on the keyboard: the wait for the clock gives way to either. */
bool escape_or_pause(void)
{
   return escape_down() || input_replay_pause_pending();
}

/* ESC on the keyboard ends a replay, P pauses it; no other key reaches
 * it.  A paced replay starts each recorded turn, the first one too, once
 * the real clock has produced its ticks, and looks at ESC and P all
 * through that wait.  The play before a kept descent is not paced. */
bool replay_goes_on(void)
{
   uint32_t n;
   if (session_mode != SESSION_REPLAY)
      return true;
   bool paced = session.paced && !session.unseen;
   if (paced && !escape_or_pause() && rec_peek_turn(&reader, &n))
      tick_wait_for((int)n, escape_or_pause);
   if (escape_down()) {
      session.stream_over = true;
      game.quit_requested = true;
      return false;
   }
   /* P came during the wait: the turn waits until the pause has ended,
    * not taken before its time. */
   return !(paced && input_replay_pause_pending());
}

/* A reading session that ended by the game's own ESC has read all there
 * is only if the end block comes next. */
void check_the_end(void)
{
   if (session.stream_over || session.failed)
      return;
   if (turn_ready())
      fail("inconsistent: the recording goes on after the session ended");
}

/* The last picture again (black before the first), the captions over it:
 * the replay's own pause, which reads nothing from the recording.  It is
 * composed in a picture of its own: the play's buffer may hold the walls
 * a restart left there for the next frame. */
void show_still(void)
{
   if (!still_shown)
      still_shown = create_bitmap(game.buffer->w, game.buffer->h);
   if (!still_shown)
      return;
   if (still)
      blit(still, still_shown, 0, 0, 0, 0, still->w, still->h);
   else
      clear_to_color(still_shown, game.col_black);
   BITMAP *play_buffer = game.buffer;
   game.buffer = still_shown;
   session_hand_captions();
   draw_session_captions();
   game.buffer = play_buffer;
   display_show(still_shown);
}

}  // namespace

/* P pauses a replay where it is and goes on: no recorded turn is taken
 * meanwhile, and the clock's ticks are dropped, so that it goes on at its
 * pace.  ESC still ends it. */
bool replay_pause_turn(void)
{
   if (session_mode != SESSION_REPLAY || session.unseen)
      return false;
   if (input_replay_pause_pressed()) {
      session.replay_paused = !session.replay_paused;
      tick_count = 0;
      show_still();
   }
   if (session.replay_paused && escape_down()) {
      session.stream_over = true;
      game.quit_requested = true;
   }
   if (session.replay_paused)
      tick_count = 0;
   return session.replay_paused;
}

void replay_release(void)
{
   if (still)
      destroy_bitmap(still);
   if (still_shown)
      destroy_bitmap(still_shown);
   still = still_shown = nullptr;
}

void session_picture(BITMAP *picture)
{
   if (session_mode != SESSION_REPLAY)
      return;
   if (!still)
      still = create_bitmap(picture->w, picture->h);
   if (still)
      blit(picture, still, 0, 0, 0, 0, picture->w, picture->h);
}

bool replay_start(FILE *f, const char *name)
{
   has_next[KEY_READS_TICKS] = has_next[KEY_READS_FRAMES] = false;
   parted = false;
   if (rec_read_header(&reader, f)) {
      session.seed = reader.seed;
      return true;
   }
   if (!session.silent)
      fprintf(stderr, "vorago: %s: %s\n", name, reader.error);
   snprintf(session.message, sizeof session.message, "%s", reader.error);
   return false;
}

void replay_turn_begins(void)
{
   char text[120];
   if (session.turn_open && session.turn_given != session.turn_ticks) {
      snprintf(text, sizeof text, "inconsistent: turn %llu ran %u ticks where the recording has %u",
               (unsigned long long)session.turns_total, session.turn_given, session.turn_ticks);
      fail(text);
   }
   session.turn_open = false;
   if (replay_pause_turn() || !turn_ready() || !replay_goes_on())
      return;
   rec_next_turn(&reader, &session.turn_ticks, &session.turn_requests);
   if (session.turn_requests & ~REQUESTS_ALL) {
      snprintf(text, sizeof text, "inconsistent: turn %llu takes requests the game never "
               "makes (%#x)", (unsigned long long)session.turns_total + 1, session.turn_requests);
      fail(text);
      return;
   }
   session.turn_given = 0;
   session.turn_open = true;
   session.turns_total++;
   session.ticks_total += session.turn_ticks;
}

bool replay_key(int kind, int code)
{
   if (session.failed)
      return false;
   if (!has_next[kind]) {
      int got = rec_next_key(&reader, SECTION_OF[kind], &next_skip[kind], &next_code[kind],
                             &next_down[kind]);
      if (got < 0) {
         fail(reader.error);
         return false;
      }
      has_next[kind] = got == 1;
   }
   bool *held = session.held[kind];
   if (!has_next[kind] || session.since[kind] < next_skip[kind]) {
      session.since[kind]++;
      return held[code];
   }
   char text[120];
   if (next_code[kind] != code) {
      snprintf(text, sizeof text, "inconsistent: the game read key %d where the recording "
               "changes key %d", code, next_code[kind]);
      fail(text);
      return false;
   }
   if (next_down[kind] == held[code]) {
      snprintf(text, sizeof text, "inconsistent: key %d changes to the value it had", code);
      fail(text);
      return false;
   }
   held[code] = next_down[kind];
   session.since[kind] = 0;
   has_next[kind] = false;
   return held[code];
}

/* The end checked; --verify prints its report, descent by descent, unless
 * the recording failed before it was cut short.  False when the recording
 * was refused, after its line, or the report could not be written. */
bool replay_close(void)
{
   bool ok = true;
   check_the_end();
   if (session_mode == SESSION_VERIFY && !session.silent && (!session.failed || reader.cut_short)) {
      session.report += "best: " + std::to_string(session.best) + "\n";
      fputs(session.report.c_str(), stdout);
      ok = stdout_finish();
   }
   if (session.failed && !session.silent)
      fprintf(stderr, "vorago: %s: %s\n", session.file_name, session.message);
   return ok && !session.failed;
}

bool session_parted(void)
{
   return parted;
}
