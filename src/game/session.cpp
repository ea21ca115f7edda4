/* The session: live input, live input written down, or a recording played
 * back (see session.h and docs/recording.md).
 *
 * What is written is every answer the loop got from outside, in the order
 * it asked: per turn, how many ticks ran (each "is a tick pending?" that
 * said yes) and the requests taken; per key read, its value.  Key reads are
 * kept as changes: for ticks and for frames apart, the number of reads that
 * returned what that key last returned, then the read that differed.  So a
 * key that changes between two reads inside one tick replays exactly, and
 * a check without a display skips the frames' reads with their drawing. */
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include <unistd.h>

#include "game/game.h"
#include "game/input.h"
#include "game/session.h"
#include "platform/files/file_kind.h"
#include "platform/files/kept_scores.h"
#include "platform/files/recording.h"
#include "platform/process/options.h"
#include "platform/process/requests.h"
#include "platform/process/std_streams.h"
#include "platform/process/test_log.h"
#include "platform/process/tick_clock.h"
#include "render/frame.h"

SESSION_MODE session_mode = SESSION_PLAY;

namespace {

const int TICKS = 0, FRAMES = 1;           /* the two kinds of key read */
const int SECTION_OF[2] = {REC_TICK_KEYS, REC_FRAME_KEYS};

REC_WRITER writer;
REC_READER reader;
FILE *file;
const char *file_name = "";
bool paced;
unsigned seed;

bool in_frame;
bool held[2][128];                 /* each key's last value, per kind */
uint64_t since[2];                 /* reads since the last change, per kind */
bool has_next[2];                  /* replay: the next change is loaded */
uint64_t next_skip[2];
int next_code[2];
bool next_down[2];

bool turn_open;
uint32_t turn_ticks, turn_given, turn_requests;
uint64_t turns_total, ticks_total;
uint32_t block_turns, block_ticks;

bool stream_over;                  /* replay: no turn left, or stopped */
bool ended_from_outside;           /* a quit signal or the close button was taken */
bool failed;
char message[200];
int descent;                       /* 0: the title screen */
int best;
std::string report;

/* The memory sink: the session's recording kept whole in memory from its
 * start, in play as with --record, so that a descent worth keeping is kept
 * with the recording that proves it.  The writer writes here; with
 * --record each block is then copied to the file as it is flushed. */
FILE *memory;
char *memory_bytes;
size_t memory_size;        /* what the writer has flushed to it */
size_t copied;             /* --record: the bytes already in the file */
bool keeping;              /* ended descents are offered to the kept table */

bool reading(void)
{
   return session_mode == SESSION_REPLAY || session_mode == SESSION_VERIFY;
}

bool writing(void)
{
   return memory && (session_mode == SESSION_RECORD || session_mode == SESSION_PLAY);
}

/* A replay that cannot go on stops where it is: no tick is pending, every
 * key is up, and the loop ends. */
void fail(const char *text)
{
   if (!failed)
      snprintf(message, sizeof message, "%s", text);
   failed = true;
   stream_over = true;
   game.quit_requested = true;
}

void stop_recording(void)
{
   fprintf(stderr, "vorago: %s: cannot write the recording (%s); recording stopped\n",
           file_name, strerror(errno));
   failed = true;
   session_mode = SESSION_PLAY;
}

void memory_release(void)
{
   if (memory)
      fclose(memory);
   free(memory_bytes);
   memory = NULL;
   memory_bytes = NULL;
   memory_size = copied = 0;
}

/* The writer failed (out of memory, or a turn longer than a recording
 * holds): the recording, in memory and in any file, ends there. */
void memory_failed(void)
{
   if (session_mode == SESSION_RECORD)
      stop_recording();
   else if (keeping)
      fprintf(stderr, "vorago: the session's recording stopped (%s); its descents are no longer kept\n",
              strerror(errno));
   memory_release();
}

/* --record: what the writer flushed since the last copy goes to the file. */
void to_file(void)
{
   if (session_mode != SESSION_RECORD)
      return;
   size_t n = memory_size - copied;
   if (fwrite(memory_bytes + copied, 1, n, file) != n || fflush(file) != 0) {
      stop_recording();
      return;
   }
   copied = memory_size;
}

/* The recording as it would be had the session ended here: the blocks
 * flushed so far, then the turns since, this open one included, in a block
 * of their own, then the end block.  The writer goes on untouched. */
bool cut_here(std::vector<unsigned char> *out)
{
   static REC_WRITER cut;
   char *bytes = NULL;
   size_t size = 0;
   FILE *f = open_memstream(&bytes, &size);
   if (!f)
      return false;
   bool ok = fwrite(memory_bytes, 1, memory_size, f) == memory_size;
   rec_copy_writer(&cut, &writer, f);
   if (turn_open)
      rec_put_turn(&cut, turn_given, turn_requests);
   if (block_turns || turn_open)
      rec_write_block(&cut);
   ok = rec_write_end(&cut, turns_total + (turn_open ? 1 : 0),
                      ticks_total + (turn_open ? turn_given : 0)) && ok;
   ok = fclose(f) == 0 && ok;
   if (ok)
      out->assign(bytes, bytes + size);
   free(bytes);
   return ok;
}

void close_turn(void)
{
   rec_put_turn(&writer, turn_given, turn_requests);
   turns_total++;
   ticks_total += turn_given;
   block_turns++;
   block_ticks += turn_given;
   if (block_turns >= REC_BLOCK_TURNS || block_ticks >= REC_BLOCK_TICKS || !rec_has_room(&writer)) {
      rec_write_block(&writer);
      block_turns = block_ticks = 0;
      to_file();
   }
   if (!writer.ok)
      memory_failed();
}

/* Makes a recorded turn ready to take, reading the next block when this
 * one is spent.  False when there is none (the stream is then over). */
bool turn_ready(void)
{
   uint32_t n;
   if (failed || stream_over)
      return false;
   if (rec_peek_turn(&reader, &n))
      return true;
   /* A key change loaded but not yet due is one the game never read. */
   if (!rec_block_done(&reader) || has_next[TICKS] || has_next[FRAMES]) {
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
   has_next[TICKS] = has_next[FRAMES] = false;
   if (got == 0) {
      if (reader.end_turns != turns_total || reader.end_ticks != ticks_total)
         fail("inconsistent: the end block's totals differ from the turns replayed");
      stream_over = true;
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
   if (paced && !escape_down() && rec_peek_turn(&reader, &n))
      tick_wait_for((int)n, escape_down);
   if (!escape_down())
      return true;
   stream_over = true;
   game.quit_requested = true;
   return false;
}

void take_turn(void)
{
   char text[120];
   if (turn_open && turn_given != turn_ticks) {
      snprintf(text, sizeof text, "inconsistent: turn %llu ran %u ticks where the recording has %u",
               (unsigned long long)turns_total, turn_given, turn_ticks);
      fail(text);
   }
   turn_open = false;
   if (!turn_ready() || !replay_goes_on())
      return;
   rec_next_turn(&reader, &turn_ticks, &turn_requests);
   if (turn_requests & ~REQUESTS_ALL) {
      snprintf(text, sizeof text, "inconsistent: turn %llu takes requests the game never "
               "makes (%#x)", (unsigned long long)turns_total + 1, turn_requests);
      fail(text);
      return;
   }
   turn_given = 0;
   turn_open = true;
   turns_total++;
   ticks_total += turn_ticks;
}

bool recorded_key(int kind, int code)
{
   if (failed)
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
   if (!has_next[kind] || since[kind] < next_skip[kind]) {
      since[kind]++;
      return held[kind][code];
   }
   char text[120];
   if (next_code[kind] != code) {
      snprintf(text, sizeof text, "inconsistent: the game read key %d where the recording "
               "changes key %d", code, next_code[kind]);
      fail(text);
      return false;
   }
   if (next_down[kind] == held[kind][code]) {
      snprintf(text, sizeof text, "inconsistent: key %d changes to the value it had", code);
      fail(text);
      return false;
   }
   held[kind][code] = next_down[kind];
   since[kind] = 0;
   has_next[kind] = false;
   return held[kind][code];
}

void written_key(int kind, int code, bool down)
{
   if (down == held[kind][code]) {
      since[kind]++;
      return;
   }
   rec_put_key(&writer, SECTION_OF[kind], since[kind], code, down);
   held[kind][code] = down;
   since[kind] = 0;
}

/* Only regular files, for reading and for writing alike: a pipe or a
 * device could block or never end. */
FILE *open_recording(const char *name, bool to_write)
{
   const char *why;
   int fd = to_write ? open_regular_to_write(name, &why) : open_regular_to_read(name, &why);
   if (fd < 0) {
      fprintf(stderr, "vorago: %s: %s%s\n", name, to_write ? "cannot create: " : "", why);
      return NULL;
   }
   FILE *f = fdopen(fd, to_write ? "wb" : "rb");
   if (!f)
      close(fd);
   return f;
}

}  // namespace

bool session_start(SESSION_MODE mode, FILE *f, const char *name, bool pace, unsigned record_seed)
{
   session_mode = mode;
   file = f;
   file_name = name;
   paced = pace;
   in_frame = false;
   memset(held, 0, sizeof held);
   since[0] = since[1] = 0;
   has_next[0] = has_next[1] = false;
   turn_open = false;
   turns_total = ticks_total = 0;
   block_turns = block_ticks = 0;
   stream_over = failed = false;
   ended_from_outside = false;
   message[0] = '\0';
   descent = 0;
   best = 0;
   report.clear();
   memory_release();
   keeping = false;

   if (mode == SESSION_RECORD || mode == SESSION_PLAY) {
      seed = record_seed;
      memory = open_memstream(&memory_bytes, &memory_size);
      if (memory && rec_write_header(&writer, memory, VORAGO_VERSION, seed)) {
         to_file();
         if (session_mode == mode)
            return true;
      }
      else if (mode == SESSION_PLAY) {
         memory_release();
         return true;      /* plays on, nothing kept */
      }
      if (!failed)
         fprintf(stderr, "vorago: %s: cannot write the recording: %s\n", name, strerror(errno));
      memory_release();
      session_mode = SESSION_PLAY;
      file = NULL;
      return false;
   }
   if (rec_read_header(&reader, f)) {
      seed = reader.seed;
      return true;
   }
   fprintf(stderr, "vorago: %s: %s\n", name, reader.error);
   session_mode = SESSION_PLAY;
   file = NULL;
   return false;
}

static bool replay_best(void);

bool session_open(void)
{
   test_log_start(getenv("VORAGO_TEST_LOG"));
   const char *name = options.record ? options.record : options.replay ? options.replay
                                                       : options.verify;
   if (options.replay_best)
      return replay_best();
   if (!name) {
      bool ok = session_start(SESSION_PLAY, NULL, "", false, (unsigned)time(NULL));
      keeping = memory != NULL;
      return ok;
   }
   FILE *f = open_recording(name, options.record != NULL);
   if (!f)
      return false;
   SESSION_MODE mode = options.record ? SESSION_RECORD
                       : options.replay ? SESSION_REPLAY : SESSION_VERIFY;
   if (session_start(mode, f, name, mode == SESSION_REPLAY, (unsigned)time(NULL))) {
      keeping = mode == SESSION_RECORD;
      return true;
   }
   fclose(f);
   return false;
}

/* --replay-best N: the kept recording, checked and read into memory, is
 * replayed as --replay replays a file. */
static bool replay_best(void)
{
   static std::string name;
   FILE *f = kept_recording_open(options.replay_best, &name);
   if (!f)
      return false;
   if (session_start(SESSION_REPLAY, f, name.c_str(), true, 0))
      return true;
   fclose(f);
   return false;
}

/* A reading session that ended by the game's own ESC has read all there
 * is only if the end block comes next. */
static void check_the_end(void)
{
   if (stream_over || failed)
      return;
   if (turn_ready())
      fail("inconsistent: the recording goes on after the session ended");
}

bool session_close(void)
{
   bool ok = true;
   if (session_mode == SESSION_RECORD) {
      if (turn_open)
         close_turn();
      if (session_mode == SESSION_RECORD) {
         if (block_turns)
            rec_write_block(&writer);
         rec_write_end(&writer, turns_total, ticks_total);
         if (!writer.ok)
            memory_failed();
         else
            to_file();
      }
      ok = !failed;
   }
   else if (reading()) {
      check_the_end();
      if (session_mode == SESSION_VERIFY && (!failed || reader.cut_short)) {
         report += "best: " + std::to_string(best) + "\n";
         fputs(report.c_str(), stdout);
         ok = stdout_finish();
      }
      if (failed)
         fprintf(stderr, "vorago: %s: %s\n", file_name, message);
      ok = ok && !failed;
   }
   else
      ok = !failed;
   if (file && fclose(file) != 0 && session_mode == SESSION_RECORD)
      ok = false;
   file = NULL;
   memory_release();
   keeping = false;
   session_mode = SESSION_PLAY;
   return ok;
}

unsigned game_seed(void)
{
   return session_mode == SESSION_PLAY && !memory ? (unsigned)time(NULL) : seed;
}

void session_turn_begins(void)
{
   if (writing()) {
      if (turn_open)
         close_turn();
      turn_open = true;
      turn_given = 0;
      turn_requests = 0;
   }
   else if (session_mode == SESSION_PLAY)
      turn_given = 0;      /* play without its memory sink */
   else
      take_turn();
}

/* A turn runs at most REC_TURN_TICKS_MAX ticks, in play as in a
 * recording; a longer backlog goes on in the next turn, after a frame. */
static bool tick_answer(void)
{
   switch (session_mode) {
   case SESSION_PLAY:
   case SESSION_RECORD:
      if (tick_count > 0 && turn_given < REC_TURN_TICKS_MAX) {
         turn_given++;
         return true;
      }
      return false;
   default:
      if (!turn_open || failed || turn_given >= turn_ticks)
         return false;
      turn_given++;
      return true;
   }
}

/* Each yes begins a tick: the key presses kept since the last one are
 * taken for it (input.cpp), so they are read, and recorded, in that tick. */
bool tick_pending(void)
{
   if (!tick_answer())
      return false;
   input_tick_begins();
   return true;
}

/* --verify composes the frame, reading the keys a replay's frame reads,
 * but shows it nowhere (its buffer is a single pixel). */
bool session_frame(void)
{
   in_frame = true;
   bool restart;
   if (session_mode == SESSION_VERIFY) {
      game.frame_dirty = false;
      restart = compose_frame();
   }
   else
      restart = draw_frame();
   in_frame = false;
   return restart;
}

/* A replay waits for the clock before each turn, in take_turn. */
void session_wait(void)
{
   if (!reading())
      tick_wait();
}

void session_descent_ends(void)
{
   int n = descent++;
   if (n == 0)
      return;       /* the title screen */
   char line[80];
   bool unfinished = stream_over || ended_from_outside;
   bool new_best = !unfinished && game.score > best;
   snprintf(line, sizeof line, "descent %d: score %d%s", n, game.score,
            unfinished ? ", unfinished" : new_best ? ", new best" : "");
   if (new_best)
      best = game.score;
   if (session_mode == SESSION_VERIFY)
      report += std::string(line) + "\n";
   test_log_line(line);
   /* A descent ended from outside is not one the player finished. */
   if (keeping && writing() && !unfinished)
      kept_scores_offer(game.score, (int64_t)time(NULL), cut_here);
}

/* A descent that a quit signal or the close button ended, live or in the
 * recording, is unfinished. */
unsigned session_requests(unsigned live)
{
   if (writing()) {
      turn_requests = live;
   }
   unsigned r = live;
   if (reading()) {
      /* A signal or the close button ends a replay where it is, as ESC does. */
      unsigned ending = live & (REQUEST_QUIT | REQUEST_CLOSE);
      if (ending)
         stream_over = true;
      r = (turn_open ? turn_requests : 0) | ending;
   }
   if (r & (REQUEST_QUIT | REQUEST_CLOSE))
      ended_from_outside = true;
   return r;
}

bool session_key(int code, bool live)
{
   int kind = in_frame ? FRAMES : TICKS;
   if (writing()) {
      written_key(kind, code, live);
      return live;
   }
   if (reading())
      return recorded_key(kind, code);
   return live;
}

const std::string &session_report(void)
{
   return report;
}
