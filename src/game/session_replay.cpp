/* The session read back from a recording, for --replay and --verify: each
 * turn's ticks and requests, and each key read's value, given to the loop
 * in the order it asks; a paced replay waits for the real clock before
 * each turn.  A recording that does not match what the game asks is
 * refused where it stops matching (see docs/recording.md). */
#include <cstring>

#include "game/game.h"
#include "game/input.h"
#include "game/session_state.h"
#include "platform/files/recording.h"
#include "platform/process/requests.h"
#include "platform/process/std_streams.h"
#include "platform/process/tick_clock.h"

namespace {

const int SECTION_OF[2] = {REC_TICK_KEYS, REC_FRAME_KEYS};

REC_READER reader;
bool has_next[2];                  /* the next change is loaded, per kind */
uint64_t next_skip[2];
int next_code[2];
bool next_down[2];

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

/* ESC on the keyboard ends a replay; no other key reaches it.  A paced
 * replay starts each recorded turn, the first one too, once the real
 * clock has produced its ticks, and looks at ESC all through that wait. */
bool replay_goes_on(void)
{
   uint32_t n;
   if (session_mode != SESSION_REPLAY)
      return true;
   if (session.paced && !escape_down() && rec_peek_turn(&reader, &n))
      tick_wait_for((int)n, escape_down);
   if (!escape_down())
      return true;
   session.stream_over = true;
   game.quit_requested = true;
   return false;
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

}  // namespace

bool replay_start(FILE *f, const char *name)
{
   has_next[KEY_READS_TICKS] = has_next[KEY_READS_FRAMES] = false;
   if (rec_read_header(&reader, f)) {
      session.seed = reader.seed;
      return true;
   }
   fprintf(stderr, "vorago: %s: %s\n", name, reader.error);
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
   if (!turn_ready() || !replay_goes_on())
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
   if (session_mode == SESSION_VERIFY && (!session.failed || reader.cut_short)) {
      session.report += "best: " + std::to_string(session.best) + "\n";
      fputs(session.report.c_str(), stdout);
      ok = stdout_finish();
   }
   if (session.failed)
      fprintf(stderr, "vorago: %s: %s\n", session.file_name, session.message);
   return ok && !session.failed;
}
