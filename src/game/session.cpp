/* The session: live input, live input written down, or a recording played
 * back (see session.h and docs/recording.md).  This file answers the loop
 * and sends each answer where the session's mode wants it: to the writer
 * (session_writer.cpp) in play and with --record, from the reader
 * (session_replay.cpp) with --replay and --verify.
 *
 * What is written is every answer the loop got from outside, in the order
 * it asked: per turn, how many ticks ran (each "is a tick pending?" that
 * said yes) and the requests taken; per key read, its value.  Key reads are
 * kept as changes: for ticks and for frames apart, the number of reads that
 * returned what that key last returned, then the read that differed.  So a
 * key that changes between two reads inside one tick replays exactly, and
 * a check without a display skips the frames' reads with their drawing. */
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <unistd.h>

#include "game/game.h"
#include "game/input.h"
#include "game/kept_proof.h"
#include "game/main_loop.h"
#include "game/session.h"
#include "game/session_replay.h"
#include "game/session_state.h"
#include "game/session_writer.h"
#include "platform/files/file_kind.h"
#include "platform/files/kept_scores.h"
#include "platform/files/recording.h"
#include "platform/process/options.h"
#include "platform/process/requests.h"
#include "platform/process/test_log.h"
#include "platform/process/tick_clock.h"
#include "platform/sound/sound.h"
#include "render/frame.h"

SESSION_MODE session_mode = SESSION_PLAY;
SESSION session;

static bool silent_sessions;
/* --replay-best: the play before the kept descent composes its frames here,
 * where nothing is shown and clipping leaves almost nothing to draw. */
static BITMAP *unseen_buffer;

static bool reading(void)
{
   return session_mode == SESSION_REPLAY || session_mode == SESSION_VERIFY;
}

static bool writing(void)
{
   return writer_on() && (session_mode == SESSION_RECORD || session_mode == SESSION_PLAY);
}

/* Only regular files, for reading and for writing alike: a pipe or a
 * device could block or never end. */
static FILE *open_recording(const char *name, bool to_write)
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

bool session_start(SESSION_MODE mode, FILE *f, const char *name, bool pace, unsigned record_seed)
{
   session_mode = mode;
   session.file = f;
   session.file_name = name;
   session.paced = pace;
   session.in_frame = false;
   memset(session.held, 0, sizeof session.held);
   session.since[0] = session.since[1] = 0;
   session.turn_open = false;
   session.turns_total = session.ticks_total = 0;
   session.stream_over = session.failed = false;
   session.ended_from_outside = false;
   session.message[0] = '\0';
   session.descent = 0;
   session.best = 0;
   session.report.clear();
   session.silent = silent_sessions;
   session.proven_descent = session.proven_score = 0;
   session.offer_pending = false;
   session.show_from = 0;
   session.unseen = false;
   /* A replay starts going on: a P pressed in an earlier session of the
    * process (a test's) is no pause of its. */
   session.replay_paused = false;
   input_replay_pause_pressed();
   session.caption[0] = '\0';
   writer_release();
   session.keeping = false;

   bool ok;
   if (mode == SESSION_RECORD || mode == SESSION_PLAY) {
      session.seed = record_seed;
      ok = writer_start(mode, name);
   }
   else {
      ok = replay_start(f, name);
      if (mode == SESSION_REPLAY)
         snprintf(session.caption, sizeof session.caption, "REPLAY");
   }
   if (!ok) {
      session_mode = SESSION_PLAY;
      session.file = NULL;
   }
   return ok;
}

static bool replay_best(void);
/* --replay-best: the kept descents are being proven apart. */
static bool proving;

bool session_open(void)
{
   /* The proofs of the kept descents, in child processes, log nothing:
    * the log starts after them. */
   if (options.replay_best) {
      bool ok = kept_scores_recalled() ? replay_best()
                                       : (proving = kept_prover_start(options.replay_best));
      test_log_start(getenv("VORAGO_TEST_LOG"));
      return ok;
   }
   test_log_start(getenv("VORAGO_TEST_LOG"));
   const char *name = options.record ? options.record : options.replay ? options.replay
                                                       : options.verify;
   if (!name) {
      bool ok = session_start(SESSION_PLAY, NULL, "", false, (unsigned)time(NULL));
      session.keeping = writer_on();
      return ok;
   }
   FILE *f = open_recording(name, options.record != NULL);
   if (!f)
      return false;
   SESSION_MODE mode = options.record ? SESSION_RECORD
                       : options.replay ? SESSION_REPLAY : SESSION_VERIFY;
   if (session_start(mode, f, name, mode == SESSION_REPLAY, (unsigned)time(NULL))) {
      session.keeping = mode == SESSION_RECORD;
      return true;
   }
   fclose(f);
   return false;
}

/* --replay-best N: the table read as --scores reads it, each recording
 * proven; then the N-th recording, read into memory, is replayed as
 * --replay replays a file, showing only the kept descent. */
static std::string best_name;

static bool replay_kept(FILE *f, const KEPT_ENTRY &e, int descent)
{
   if (session_start(SESSION_REPLAY, f, best_name.c_str(), true, 0)) {
      session_show_from(descent, options.replay_best, (int)e.score);
      return true;
   }
   fclose(f);
   return false;
}

static bool replay_best(void)
{
   KEPT_ENTRY e;
   int descent = 0;
   FILE *f = kept_recording_open(options.replay_best, kept_proof_apart, &best_name, &e, &descent);
   return f && replay_kept(f, e, descent);
}

bool session_proving(void)
{
   return proving;
}

int session_proofs_done(void)
{
   KEPT_ENTRY e;
   int descent = 0;
   FILE *f = nullptr;
   int done = kept_prover_poll(&f, &best_name, &e, &descent);
   if (done == 0)
      return 0;
   proving = false;
   return done > 0 && replay_kept(f, e, descent) ? 1 : -1;
}

void session_proofs_stop(void)
{
   kept_prover_stop();
   proving = false;
}

bool session_close(void)
{
   /* Every descent offered is kept before the game ends. */
   kept_scores_settle();
   bool ok;
   if (session_mode == SESSION_RECORD) {
      writer_close();
      ok = !session.failed;
   }
   else if (reading())
      ok = replay_close();
   else
      ok = !session.failed;
   if (session.file && fclose(session.file) != 0 && session_mode == SESSION_RECORD)
      ok = false;
   session.file = NULL;
   writer_release();
   replay_release();
   if (unseen_buffer)
      destroy_bitmap(unseen_buffer);
   unseen_buffer = NULL;
   sound_quiet(false);
   session.keeping = false;
   session_mode = SESSION_PLAY;
   return ok;
}

unsigned game_seed(void)
{
   return session_mode == SESSION_PLAY && !writer_on() ? (unsigned)time(NULL) : session.seed;
}

void session_turn_begins(void)
{
   if (writing())
      writer_turn_begins();
   else if (session_mode == SESSION_PLAY)
      session.turn_given = 0;      /* play without its memory sink */
   else {
      /* The sound loops start as in play; what the play before a kept
       * descent asks of them is not heard. */
      if (session.unseen)
         sound_quiet(true);
      replay_turn_begins();
   }
}

/* A turn runs at most REC_TURN_TICKS_MAX ticks, in play as in a
 * recording; a longer backlog goes on in the next turn, after a frame. */
static bool tick_answer(void)
{
   switch (session_mode) {
   case SESSION_PLAY:
   case SESSION_RECORD:
      if (tick_count > 0 && session.turn_given < REC_TURN_TICKS_MAX) {
         session.turn_given++;
         return true;
      }
      return false;
   default:
      if (!session.turn_open || session.failed || session.turn_given >= session.turn_ticks)
         return false;
      session.turn_given++;
      return true;
   }
}

/* Each yes begins a tick: the key presses kept since the last one are
 * taken for it (input.cpp), so they are read, and recorded, in that tick. */
bool session_tick_pending(void)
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
   session.in_frame = true;
   bool restart;
   if (session_mode == SESSION_VERIFY) {
      game.frame_dirty = false;
      restart = compose_frame();
   }
   else if (session.unseen) {
      game.frame_dirty = false;
      if (!unseen_buffer)
         unseen_buffer = create_bitmap(1, 1);
      BITMAP *shown = game.buffer;
      game.buffer = unseen_buffer ? unseen_buffer : shown;
      restart = compose_frame();
      game.buffer = shown;
      if (!unseen_buffer)
         clear_to_color(game.buffer, game.col_black);
   }
   else
      restart = draw_frame();
   session.in_frame = false;
   return restart;
}

/* A replay waits for the clock before each turn, in replay_turn_begins,
 * and while paused for the next tick. */
void session_wait(void)
{
   if (!reading() || session.replay_paused)
      tick_wait();
}

/* The descent offered to the kept table, kept apart from the loop; the
 * rank it was kept at shows on the wreck screen once it is known (a lost
 * display waits for it to be written before it ends the process). */
static int offer_awaited;

static void offer(void)
{
   session.offer_pending = false;
   if (!session.keeping || !writing() || session.silent)
      return;
   offer_awaited = kept_scores_offer_apart(game.score, (int64_t)time(NULL), writer_cut);
}

void session_descent_crashed(void)
{
   session.offer_pending = true;
}

void session_offer_crashed(void)
{
   if (session.offer_pending)
      offer();
   int rank;
   if (offer_awaited && kept_scores_offered(offer_awaited, &rank)) {
      game.kept_rank = rank;
      offer_awaited = 0;
   }
}

/* From the end of the descent before the kept one on, the replay is seen,
 * heard and paced.  The frame that found the restart pending drew its
 * walls into the buffer, unseen: they are drawn again, as the new
 * descent's first frame shows them. */
static void begin_showing(void)
{
   session.unseen = false;
   sound_quiet(false);
   draw_walls();
   tick_count = 0;
}

void session_descent_ends(void)
{
   if (session.offer_pending)
      offer();
   offer_awaited = 0;      /* the next descent's wreck screen tells its own */
   int n = session.descent++;
   if (session.unseen && session.descent == session.show_from)
      begin_showing();
   if (n == 0)
      return;       /* the title screen */
   char line[80];
   /* A descent reached its end when the ship crashed, or when ESC ended
    * the flight; one that a quit signal, the close button or the end of
    * a recording cut short in flight did not. */
   bool in_flight = game.mode == MODE_FLYING && !game.restart_pending;
   bool unfinished = in_flight && (session.stream_over || session.ended_from_outside);
   bool new_best = !unfinished && game.score > session.best;
   snprintf(line, sizeof line, "descent %d: score %d%s", n, game.score,
            unfinished ? ", unfinished" : new_best ? ", new best" : "");
   if (new_best)
      session.best = game.score;
   if (!unfinished) {
      session.proven_descent = n;
      session.proven_score = game.score;
   }
   if (session.silent)
      return;
   if (session_mode == SESSION_VERIFY)
      session.report += std::string(line) + "\n";
   test_log_line(line);
   /* A crash was offered when it happened; ESC in flight is offered now. */
   if (in_flight && !unfinished)
      offer();
}

void session_set_silent(bool silent)
{
   silent_sessions = silent;
}

bool session_proven(int *descent, int *score, const char **why)
{
   *descent = session.proven_descent;
   *score = session.proven_score;
   *why = session.message;
   return !session.failed;
}

void session_show_from(int descent, int rank, int score)
{
   snprintf(session.caption, sizeof session.caption, "REPLAY - rank %d, score %d", rank, score);
   session.show_from = descent;
   session.unseen = descent > 0;
}

const char *session_caption(void)
{
   return session_mode == SESSION_REPLAY ? session.caption : "";
}

bool session_replay_paused(void)
{
   return session_mode == SESSION_REPLAY && session.replay_paused;
}

void session_hand_captions(void)
{
   frame_text.replay_caption = session_caption();
   frame_text.replay_paused = session_replay_paused();
   frame_text.kept_lost = game.kept_rank < 0 ? kept_scores_lost() : "";
}

/* A descent that a quit signal or the close button ended, live or in the
 * recording, is unfinished. */
unsigned session_requests(unsigned live)
{
   if (writing()) {
      session.turn_requests = live;
   }
   unsigned r = live;
   if (reading()) {
      /* A signal or the close button ends a replay where it is, as ESC does. */
      unsigned ending = live & (REQUEST_QUIT | REQUEST_CLOSE);
      if (ending)
         session.stream_over = true;
      r = (session.turn_open ? session.turn_requests : 0) | ending;
   }
   if (r & (REQUEST_QUIT | REQUEST_CLOSE))
      session.ended_from_outside = true;
   return r;
}

bool session_key(int code, bool live)
{
   int kind = session.in_frame ? KEY_READS_FRAMES : KEY_READS_TICKS;
   if (writing()) {
      writer_key(kind, code, live);
      return live;
   }
   if (reading())
      return replay_key(kind, code);
   return live;
}

const std::string &session_report(void)
{
   return session.report;
}
