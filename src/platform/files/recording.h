/* The recording file: what a recorded session holds, as bytes.  The format
 * is described in docs/recording.md.  This file knows blocks, sections,
 * varints and checksums; what a turn or a key read means is the session's
 * business (src/game/session.cpp).
 *
 * A recording is a header (magic, format version, game version, seed) and
 * blocks.  Each block holds whole turns of the loop, at most about a second
 * of them, in three sections read by three cursors: the turns (ticks run and
 * loop requests taken), the keys read by ticks and the keys read by frames
 * (kept apart so that a check without a display can skip the frames), and
 * from format 2 on a fourth: a check of the game's state as the block's
 * last turn left it, so that a replay that parts from the recording is
 * stopped at the first block where it does.  Each block carries its own
 * CRC-32, so a file cut off by a kill is good up to its last whole block.
 * An end block closes a finished session. */
#ifndef VORAGO_RECORDING_H
#define VORAGO_RECORDING_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#define REC_FORMAT          2           /* written; format 1 (no state checks) is read too */
#define REC_VERSION_MAX     32          /* bytes of the game's version text */
#define REC_SECTIONS        4
#define REC_TURNS           0           /* section: turns */
#define REC_TICK_KEYS       1           /* section: keys read by ticks */
#define REC_FRAME_KEYS      2           /* section: keys read by frames */
#define REC_CHECK           3           /* section: the state check (format 2) */
#define REC_SECTION_MAX     (64 * 1024) /* bytes in one section of one block */
#define REC_BLOCK_TURNS     100         /* a block ends after this many turns... */
#define REC_BLOCK_TICKS     100         /* ...or once its turns ran this many ticks */
#define REC_TURN_TICKS_MAX  1000        /* ticks in one turn, live or recorded:
                                           ten seconds of catch-up */
#define REC_KEY_SHIFT       127         /* the key code that stands for SHIFT */

/* Writing.  Every function returns false once a write failed. */
typedef struct REC_WRITER {
   FILE *f;
   uint32_t seq;                        /* blocks written */
   unsigned char sec[REC_SECTIONS][REC_SECTION_MAX];
   size_t len[REC_SECTIONS];
   uint32_t run_count, run_ticks, run_requests;   /* the turns not yet put */
   bool ok;
} REC_WRITER;

bool rec_write_header(REC_WRITER *w, FILE *f, const char *version, uint32_t seed);
/* Appends a turn (kept as runs of equal turns). */
bool rec_put_turn(REC_WRITER *w, uint32_t ticks, uint32_t requests);
/* Appends a key change to a key section: `skip` reads of that section's
 * kind returned the value held before, then this read of key `code`
 * returned `down`. */
bool rec_put_key(REC_WRITER *w, int section, uint64_t skip, int code, bool down);
/* The block's state check: the session's ticks so far and a hash of the
 * game's state after them.  At most one a block. */
bool rec_put_check(REC_WRITER *w, uint64_t ticks, uint32_t hash);
/* Room for another turn's worth of key changes in every section. */
bool rec_has_room(const REC_WRITER *w);
/* A writer that goes on from where `from` is, writing to `f`: what it
 * writes next is what `from` would, and `from` is left as it was. */
void rec_copy_writer(REC_WRITER *to, const REC_WRITER *from, FILE *f);
/* Writes the block of the turns put so far and flushes it to the file. */
bool rec_write_block(REC_WRITER *w);
/* The end block, with the session's totals; then the file is flushed. */
bool rec_write_end(REC_WRITER *w, uint64_t turns, uint64_t ticks);

/* Reading.  The reader holds one block at a time, in fixed buffers. */
typedef struct REC_READER {
   FILE *f;
   long offset;                         /* bytes read so far */
   uint32_t seq;                        /* blocks read */
   unsigned char sec[REC_SECTIONS][REC_SECTION_MAX];
   size_t len[REC_SECTIONS], pos[REC_SECTIONS];
   uint32_t run_count, run_ticks, run_requests;   /* turns left of the run */
   bool ended;                          /* the end block was read */
   uint64_t end_turns, end_ticks;
   char error[160];                     /* what is wrong, when anything is */
   bool cut_short;                      /* the error is that the file ends early */
   char version[REC_VERSION_MAX + 1];
   uint32_t seed;
   unsigned format;                     /* the file's format: 1 or 2 */
} REC_READER;

/* Reads and checks the header.  False with r->error set. */
bool rec_read_header(REC_READER *r, FILE *f);
/* Reads the next block.  1: a block; 0: the end block; -1: r->error set
 * (with r->cut_short when the file just stops). */
int rec_read_block(REC_READER *r);
/* Whether the block's sections are all read. */
bool rec_block_done(const REC_READER *r);
/* The next turn of the block.  False when the block has none left. */
bool rec_next_turn(REC_READER *r, uint32_t *ticks, uint32_t *requests);
/* The block's state check, when it has one (always from format 2 on, but
 * for the last block of a kept descent's recording, cut inside a turn). */
bool rec_block_check(const REC_READER *r, uint64_t *ticks, uint32_t *hash);
/* Peeks at the next turn without taking it. */
bool rec_peek_turn(const REC_READER *r, uint32_t *ticks);
/* The next key change of a key section.  1: one; 0: none left in the
 * block; -1: r->error set. */
int rec_next_key(REC_READER *r, int section, uint64_t *skip, int *code, bool *down);

uint32_t rec_crc32(uint32_t crc, const unsigned char *p, size_t n);

#endif
