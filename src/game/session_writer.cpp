/* The session written down: every answer the loop got from outside, kept
 * whole in memory from the session's start, in play as with --record, so
 * that a descent worth keeping is kept with the recording that proves it.
 * The writer writes to the memory sink; with --record each block is then
 * copied to the file as it is flushed (see session.cpp for what is
 * written, and docs/recording.md for the bytes). */
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "game/session_state.h"
#include "game/session_writer.h"
#include "game/state_check.h"
#include "platform/files/recording.h"

namespace {

const int SECTION_OF[2] = {REC_TICK_KEYS, REC_FRAME_KEYS};

REC_WRITER writer;
FILE *memory;
char *memory_bytes;
size_t memory_size;        /* what the writer has flushed to it */
size_t copied;             /* --record: the bytes already in the file */
uint32_t block_turns, block_ticks;

void stop_recording(void)
{
   fprintf(stderr, "vorago: %s: cannot write the recording (%s); recording stopped\n",
           session.file_name, strerror(errno));
   session.failed = true;
   session_mode = SESSION_PLAY;
}

/* The writer failed (out of memory, or a turn longer than a recording
 * holds): the recording, in memory and in any file, ends there. */
void memory_failed(void)
{
   if (session_mode == SESSION_RECORD)
      stop_recording();
   else if (session.keeping)
      fprintf(stderr, "vorago: the session's recording stopped (%s); its descents are no longer kept\n",
              strerror(errno));
   writer_release();
}

/* --record: what the writer flushed since the last copy goes to the file. */
void to_file(void)
{
   if (session_mode != SESSION_RECORD)
      return;
   size_t n = memory_size - copied;
   if (fwrite(memory_bytes + copied, 1, n, session.file) != n || fflush(session.file) != 0) {
      stop_recording();
      return;
   }
   copied = memory_size;
}

/* A block ends with a check of the state its last turn left. */
void close_block(void)
{
   rec_put_check(&writer, session.ticks_total, state_check());
   rec_write_block(&writer);
   block_turns = block_ticks = 0;
}

void close_turn(void)
{
   rec_put_turn(&writer, session.turn_given, session.turn_requests);
   session.turns_total++;
   session.ticks_total += session.turn_given;
   block_turns++;
   block_ticks += session.turn_given;
   if (block_turns >= REC_BLOCK_TURNS || block_ticks >= REC_BLOCK_TICKS || !rec_has_room(&writer)) {
      close_block();
      to_file();
   }
   if (!writer.ok)
      memory_failed();
}

}  // namespace

/* Opens the memory sink and writes the header, for play or --record.
 * Play without a sink plays on, nothing kept; --record without one has
 * failed, after one line. */
bool writer_start(SESSION_MODE mode, const char *name)
{
   writer_release();
   block_turns = block_ticks = 0;
   memory = open_memstream(&memory_bytes, &memory_size);
   if (memory && rec_write_header(&writer, memory, VORAGO_VERSION, session.seed)) {
      to_file();
      if (session_mode == mode)
         return true;
   }
   else if (mode == SESSION_PLAY) {
      writer_release();
      return true;
   }
   if (!session.failed)
      fprintf(stderr, "vorago: %s: cannot write the recording: %s\n", name, strerror(errno));
   writer_release();
   return false;
}

bool writer_on(void)
{
   return memory != NULL;
}

void writer_release(void)
{
   if (memory)
      fclose(memory);
   free(memory_bytes);
   memory = NULL;
   memory_bytes = NULL;
   memory_size = copied = 0;
}

void writer_turn_begins(void)
{
   if (session.turn_open)
      close_turn();
   session.turn_open = true;
   session.turn_given = 0;
   session.turn_requests = 0;
}

/* Key reads are kept as changes: the reads that returned the key's last
 * value, then the one that differed. */
void writer_key(int kind, int code, bool down)
{
   if (down == session.held[kind][code]) {
      session.since[kind]++;
      return;
   }
   rec_put_key(&writer, SECTION_OF[kind], session.since[kind], code, down);
   session.held[kind][code] = down;
   session.since[kind] = 0;
}

/* --record's end: the open turn, the last block and the end block. */
void writer_close(void)
{
   if (session.turn_open)
      close_turn();
   if (session_mode != SESSION_RECORD)
      return;
   if (block_turns)
      close_block();
   rec_write_end(&writer, session.turns_total, session.ticks_total);
   if (!writer.ok)
      memory_failed();
   else
      to_file();
}

/* The recording as it would be had the session ended here: the blocks
 * flushed so far, then the turns since, this open one included, in a block
 * of their own, then the end block.  The writer goes on untouched.  The
 * last block has no state check: the turn it ends may not be over. */
bool writer_cut(std::vector<unsigned char> *out)
{
   static REC_WRITER cut;
   char *bytes = NULL;
   size_t size = 0;
   FILE *f = open_memstream(&bytes, &size);
   if (!f)
      return false;
   bool ok = fwrite(memory_bytes, 1, memory_size, f) == memory_size;
   rec_copy_writer(&cut, &writer, f);
   if (session.turn_open)
      rec_put_turn(&cut, session.turn_given, session.turn_requests);
   if (block_turns || session.turn_open)
      rec_write_block(&cut);
   ok = rec_write_end(&cut, session.turns_total + (session.turn_open ? 1 : 0),
                      session.ticks_total + (session.turn_open ? session.turn_given : 0)) && ok;
   ok = fclose(f) == 0 && ok;
   if (ok)
      out->assign(bytes, bytes + size);
   free(bytes);
   return ok;
}
