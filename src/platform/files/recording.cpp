/* The recording file's bytes (see recording.h and docs/recording.md).
 * Numbers of fixed size are little-endian; the rest are unsigned LEB128
 * varints of at most five bytes.  The reader never allocates: a block is
 * read into fixed buffers after its lengths are checked against them. */
#include <cstdarg>
#include <cstring>

#include "platform/files/little_endian.h"
#include "platform/files/recording.h"

/* The fuzz build takes every checksum as matching, so that the fuzzer's
 * inputs reach the blocks and the loop behind them. */
#ifdef VORAGO_FUZZING
#define CRC_DIFFERS(stored, computed)  ((void)(stored), (void)(computed), false)
#else
#define CRC_DIFFERS(stored, computed)  ((stored) != (computed))
#endif

// The high-bit first byte and the \r\n make a copy that strips the eighth bit or rewrites line
// ends fail the comparison in rec_read_header.
static const unsigned char MAGIC[8] = {0x89, 'V', 'R', 'E', 'C', '\r', '\n', 0x1a};

/* The bytes of a block's head: tag, sequence number, a length per section
 * (three in format 1, four from format 2 on). */
#define BLOCK_HEAD(sections)   (1 + 4 + 4 * (sections))
// A format 1 block head is thus 1 + 4 + 12 = 17 bytes, a format 2 head 21.
#define FORMAT_1_SECTIONS      3
// Tag, sequence number, turns and ticks: 21 bytes, all under the CRC that is stored right behind
// them.
#define END_BODY     (1 + 4 + 8 + 8)

// Calls chain: the complement on entry undoes the one on exit, so passing the result for A as
// `crc` with the bytes of B gives the CRC-32 of A followed by B. Start from 0. Blocks rely on this
// to sum a head and sections that lie in separate buffers.
uint32_t rec_crc32(uint32_t crc, const unsigned char *p, size_t n)
{
   static uint32_t table[256];
   // Entry 0 is 0 even in the filled table, so entry 1 has to be the mark that the table is built.
   if (table[1] == 0)
      for (uint32_t i = 0; i < 256; i++) {
         uint32_t c = i;
         for (int k = 0; k < 8; k++)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
         table[i] = c;
      }
   crc = ~crc;
   while (n--)
      crc = table[(crc ^ *p++) & 0xff] ^ (crc >> 8);
   return ~crc;
}

/* ---- writing ---- */

static bool write_bytes(REC_WRITER *w, const void *p, size_t n)
{
   // `ok` latches: after one failure nothing more is written, so callers may ignore single results
   // and look at `ok` last. An empty section passes, as fwrite then returns the 0 asked for.
   if (w->ok && fwrite(p, 1, n, w->f) != n)
      w->ok = false;
   return w->ok;
}

// Seven bits a byte, lowest first, the top bit set while more follow: 300 becomes AC 02.
static bool put_varint(REC_WRITER *w, int section, uint64_t v)
{
   // Values above 32 bits are refused because get_varint would refuse them too. Asking for the
   // worst case of five bytes here spares the loop a test of its own.
   if (v > 0xFFFFFFFFu || w->len[section] + 5 > REC_SECTION_MAX)
      return w->ok = false;
   unsigned char *p = w->sec[section];
   // The test comes last so that 0 still takes one byte.
   do {
      unsigned char b = v & 0x7f;
      v >>= 7;
      p[w->len[section]++] = (unsigned char)(b | (v ? 0x80 : 0));
   } while (v);
   return true;
}

// Also the writer's reset, so it must come before any other call on `w`. run_ticks and
// run_requests need no clearing, since a run_count of 0 means there is no run. A version text of 5
// bytes gives a header of 8 + 2 + 1 + 5 + 4 + 4 = 24 bytes.
bool rec_write_header(REC_WRITER *w, FILE *f, const char *version, uint32_t seed)
{
   memset(w->len, 0, sizeof w->len);
   w->f = f;
   w->seq = 0;
   w->run_count = 0;
   w->ok = true;
   unsigned char h[8 + 2 + 1 + REC_VERSION_MAX + 4 + 4];
   // A longer text is cut, since `h` has no room for it and the reader refuses a length above
   // REC_VERSION_MAX.
   size_t n = strlen(version) > REC_VERSION_MAX ? REC_VERSION_MAX : strlen(version);
   size_t at = 0;
   memcpy(h, MAGIC, 8);
   at = 8;
   put_le(h + at, REC_FORMAT, 2);
   at += 2;
   h[at++] = (unsigned char)n;
   memcpy(h + at, version, n);
   at += n;
   put_le(h + at, seed, 4);
   at += 4;
   put_le(h + at, rec_crc32(0, h, at), 4);
   at += 4;
   return write_bytes(w, h, at) && fflush(f) == 0;
}

// Closes the open run as three varints: count, ticks, requests. Without an open run it adds
// nothing, so a block written before any turn was put would have an empty turn section, which
// check_turns refuses.
static bool put_run(REC_WRITER *w)
{
   if (w->run_count == 0)
      return w->ok;
   put_varint(w, REC_TURNS, w->run_count);
   put_varint(w, REC_TURNS, w->run_ticks);
   put_varint(w, REC_TURNS, w->run_requests);
   w->run_count = 0;
   return w->ok;
}

// Equal turns in a row only raise run_count. Turns (1,0), (1,0), (2,0) put the varints 2 1 0 when
// the third arrives, and that one opens a new run. The last run stays in the writer until
// rec_write_block closes it.
bool rec_put_turn(REC_WRITER *w, uint32_t ticks, uint32_t requests)
{
   // The limit check_turns applies on reading; a turn beyond it stops the writer for good.
   if (ticks > REC_TURN_TICKS_MAX)
      return w->ok = false;
   if (w->run_count && (w->run_ticks != ticks || w->run_requests != requests))
      put_run(w);
   w->run_ticks = ticks;
   w->run_requests = requests;
   w->run_count++;
   return w->ok;
}

bool rec_put_check(REC_WRITER *w, uint64_t ticks, uint32_t hash)
{
   // check_check accepts exactly one varint and four bytes, so a second check would spoil the
   // block.
   if (w->len[REC_CHECK] != 0)
      return w->ok = false;
   if (!put_varint(w, REC_CHECK, ticks))
      return false;
   // No test for room: the section was empty, and a check takes at most 5 + 4 bytes.
   put_le(w->sec[REC_CHECK] + w->len[REC_CHECK], hash, 4);
   w->len[REC_CHECK] += 4;
   return true;
}

// Each change is the varint `skip` and one byte, the code in its low seven bits and `down` in the
// top one: skip 3, code 127, down gives 03 FF. `code` must lie in 0 to 127, or it would spill into
// the `down` bit.
bool rec_put_key(REC_WRITER *w, int section, uint64_t skip, int code, bool down)
{
   /* The varint's five bytes at most, and the key's. */
   if (w->len[section] + 6 > REC_SECTION_MAX)
      return w->ok = false;
   if (!put_varint(w, section, skip))
      return false;
   w->sec[section][w->len[section]++] = (unsigned char)(code | (down ? 0x80 : 0));
   return true;
}

/* A turn's key changes: at most a few per key read, and a tick reads a
 * dozen keys; a turn of many ticks with keys changing all along is the
 * only way to fill a block, and the game stops recording then. */
bool rec_has_room(const REC_WRITER *w)
{
   // A change takes at most six bytes, so a section no more than half full has room for at least
   // 5461 more.
   for (int s = 0; s < REC_SECTIONS; s++)
      if (w->len[s] > REC_SECTION_MAX / 2)
         return false;
   return w->ok;
}

// Block numbers go on from `from`, but nothing it wrote earlier is copied to `f`: that file must
// already hold the header and the blocks before `seq`, or the reader finds the next block out of
// order. The open run comes along, so each writer closes its own.
void rec_copy_writer(REC_WRITER *to, const REC_WRITER *from, FILE *f)
{
   to->f = f;
   to->seq = from->seq;
   for (int s = 0; s < REC_SECTIONS; s++) {
      to->len[s] = from->len[s];
      memcpy(to->sec[s], from->sec[s], from->len[s]);
   }
   to->run_count = from->run_count;
   to->run_ticks = from->run_ticks;
   to->run_requests = from->run_requests;
   to->ok = from->ok;
}

// Afterwards the sections are empty and the next block number is due, even when the write failed;
// `ok` then stays false.
bool rec_write_block(REC_WRITER *w)
{
   // Must precede the head, whose lengths have to count the last run.
   if (!put_run(w))
      return false;
   unsigned char head[BLOCK_HEAD(REC_SECTIONS)];
   head[0] = 'B';
   put_le(head + 1, w->seq, 4);
   for (int s = 0; s < REC_SECTIONS; s++)
      put_le(head + 5 + 4 * s, w->len[s], 4);
   // Summed in file order, head first, so that a damaged length or sequence number shows as well.
   uint32_t crc = rec_crc32(0, head, sizeof head);
   for (int s = 0; s < REC_SECTIONS; s++)
      crc = rec_crc32(crc, w->sec[s], w->len[s]);
   unsigned char tail[4];
   put_le(tail, crc, 4);
   write_bytes(w, head, sizeof head);
   for (int s = 0; s < REC_SECTIONS; s++)
      write_bytes(w, w->sec[s], w->len[s]);
   write_bytes(w, tail, 4);
   memset(w->len, 0, sizeof w->len);
   w->seq++;
   // stdio may hold the bytes back until now, so a full disk can first show here.
   if (w->ok && fflush(w->f) != 0)
      w->ok = false;
   return w->ok;
}

// Turns still open in the writer are not written here; rec_write_block must have taken them first.
// The end block carries the next number in line: after blocks 0, 1 and 2 it is 3.
bool rec_write_end(REC_WRITER *w, uint64_t turns, uint64_t ticks)
{
   unsigned char e[END_BODY + 4];
   e[0] = 'E';
   put_le(e + 1, w->seq, 4);
   put_le(e + 5, turns, 8);
   put_le(e + 13, ticks, 8);
   put_le(e + END_BODY, rec_crc32(0, e, END_BODY), 4);
   write_bytes(w, e, sizeof e);
   if (w->ok && fflush(w->f) != 0)
      w->ok = false;
   return w->ok;
}

/* ---- reading ---- */

static bool fail(REC_READER *r, bool cut_short, const char *format, ...)
{
   // The result is always false, so a bool caller can return it directly; those that return int
   // add -1 with a comma.
   va_list ap;
   va_start(ap, format);
   vsnprintf(r->error, sizeof r->error, format, ap);
   va_end(ap);
   r->cut_short = cut_short;
   return false;
}

/* Exactly n bytes, or false: cut short when the file ends first. */
static bool read_exact(REC_READER *r, void *p, size_t n, const char *what)
{
   size_t got = fread(p, 1, n, r->f);
   r->offset += (long)got;
   if (got == n)
      return true;
   // A short count means either a read error or the file's end; only the end counts as cut short.
   if (ferror(r->f))
      return fail(r, false, "cannot be read");
   return fail(r, true, "cut short inside %s at byte %ld", what, r->offset);
}

// Moves *pos past what it read, even on failure. False when the bytes run out, when a fifth byte
// still asks for more, or when the value exceeds 32 bits.
static bool get_varint(const unsigned char *p, size_t len, size_t *pos, uint64_t *v)
{
   *v = 0;
   for (int i = 0; i < 5; i++) {
      if (*pos >= len)
         return false;
      unsigned char b = p[(*pos)++];
      *v |= (uint64_t)(b & 0x7f) << (7 * i);
      // Five bytes can carry 35 bits, hence the range test: FF FF FF FF 0F is the largest value
      // accepted, FF FF FF FF 1F is refused.
      if (!(b & 0x80))
         return *v <= 0xFFFFFFFFu;
   }
   return false;
}

bool rec_read_header(REC_READER *r, FILE *f)
{
   memset(r->len, 0, sizeof r->len);
   memset(r->pos, 0, sizeof r->pos);
   r->f = f;
   r->offset = 0;
   r->seq = 0;
   r->run_count = 0;
   r->ended = false;
   r->error[0] = '\0';
   r->cut_short = false;

   unsigned char h[8 + 2 + 1 + REC_VERSION_MAX + 4 + 4];
   // The fixed 11 bytes come first, because the last of them tells how long the version text is.
   size_t got = fread(h, 1, 11, f);
   r->offset = (long)got;
   if (got < 8 || memcmp(h, MAGIC, 8) != 0)
      return fail(r, false, "not a recording");
   if (got < 11)
      return fail(r, true, "cut short inside the header");
   unsigned format = (unsigned)get_le(h + 8, 2);
   // Judged before the checksum, so that a newer game's file is named as such however the rest of
   // its header is laid out.
   if (format > REC_FORMAT)
      return fail(r, false, "made by a newer game (recording format %u; this game reads %d)",
                  format, REC_FORMAT);
   if (format == 0)
      return fail(r, false, "inconsistent: recording format 0");
   r->format = format;
   size_t n = h[10];
   // Must precede the read below: the length byte can say 255, while `h` holds a text of 32.
   if (n > REC_VERSION_MAX)
      return fail(r, false, "inconsistent: a version text of %zu bytes", n);
   if (!read_exact(r, h + 11, n + 8, "the header"))
      return false;
   if (CRC_DIFFERS(get_le(h + 11 + n + 4, 4), rec_crc32(0, h, 11 + n + 4)))
      return fail(r, false, "the header's checksum does not match");
   memcpy(r->version, h + 11, n);
   r->version[n] = '\0';
   r->seed = (uint32_t)get_le(h + 11 + n, 4);
   return true;
}

/* The turn section: runs that hold whole numbers, no more turns than a
 * block ends at, and the ticks of all turns but the last short of the
 * count that ends a block (so a few bytes never stand for endless work). */
static bool check_turns(REC_READER *r)
{
   const unsigned char *p = r->sec[REC_TURNS];
   size_t len = r->len[REC_TURNS], pos = 0;
   uint64_t turns = 0, ticks = 0, last = 0;
   while (pos < len) {
      uint64_t count, n, req;
      if (!get_varint(p, len, &pos, &count) || !get_varint(p, len, &pos, &n) ||
          !get_varint(p, len, &pos, &req))
         return fail(r, false, "inconsistent: a turn that is not whole in block %u", r->seq);
      if (count == 0)
         return fail(r, false, "inconsistent: a run of 0 turns in block %u", r->seq);
      if (n > REC_TURN_TICKS_MAX)
         return fail(r, false, "inconsistent: a turn of %llu ticks in block %u, more than "
                     "the %d a turn runs", (unsigned long long)n, r->seq, REC_TURN_TICKS_MAX);
      // Turns are limited before the ticks are added, which keeps the sum at 100 * 1000 or less.
      turns += count;
      if (turns > REC_BLOCK_TURNS)
         return fail(r, false, "inconsistent: more than %d turns in block %u",
                     REC_BLOCK_TURNS, r->seq);
      ticks += count * n;
      last = n;
   }
   if (turns == 0)
      return fail(r, false, "inconsistent: block %u holds no turn", r->seq);
   // The last turn may overshoot: 99 turns of 1 tick and one of 1000 leave 99 and pass, while two
   // turns of 100 leave 100 and are refused.
   if (ticks - last >= REC_BLOCK_TICKS)
      return fail(r, false, "inconsistent: block %u runs on past a second", r->seq);
   return true;
}

/* The check section: empty, or the ticks so far and a hash, exactly. */
static bool check_check(REC_READER *r)
{
   size_t pos = 0;
   uint64_t ticks;
   if (r->len[REC_CHECK] == 0)
      return true;
   // Ticks of 300 take two bytes, so the section must then be exactly six long.
   if (!get_varint(r->sec[REC_CHECK], r->len[REC_CHECK], &pos, &ticks) ||
       pos + 4 != r->len[REC_CHECK])
      return fail(r, false, "inconsistent: a state check that is not whole in block %u", r->seq);
   return true;
}

// Lengths are checked before the sections are read, the checksum before their contents are
// interpreted. Only a block that passes everything raises `seq`.
int rec_read_block(REC_READER *r)
{
   int sections = r->format >= 2 ? REC_SECTIONS : FORMAT_1_SECTIONS;
   unsigned char head[BLOCK_HEAD(REC_SECTIONS)];
   size_t got = fread(head, 1, 1, r->f);
   r->offset += (long)got;
   // The file stopped exactly between blocks; without an end block that still counts as cut short.
   if (got == 0)
      return ferror(r->f) ? (fail(r, false, "cannot be read"), -1)
                          : (fail(r, true, "cut short after %u blocks: the session's end is missing",
                                  r->seq), -1);
   if (head[0] == 'E') {
      unsigned char e[END_BODY + 4];
      e[0] = 'E';
      // The tag is already taken, so 20 bytes of body and 4 of CRC remain.
      if (!read_exact(r, e + 1, END_BODY + 3, "the end block"))
         return -1;
      if (CRC_DIFFERS(get_le(e + END_BODY, 4), rec_crc32(0, e, END_BODY)))
         return fail(r, false, "the end block's checksum does not match"), -1;
      if (get_le(e + 1, 4) != r->seq)
         return fail(r, false, "inconsistent: the end block comes out of order"), -1;
      unsigned char extra;
      if (fread(&extra, 1, 1, r->f) != 0)
         return fail(r, false, "inconsistent: bytes after the end block"), -1;
      r->end_turns = get_le(e + 5, 8);
      r->end_ticks = get_le(e + 13, 8);
      r->ended = true;
      return 0;
   }
   if (head[0] != 'B')
      return fail(r, false, "inconsistent: no block at byte %ld", r->offset - 1), -1;
   if (!read_exact(r, head + 1, BLOCK_HEAD(sections) - 1, "a block"))
      return -1;
   if (get_le(head + 1, 4) != r->seq)
      return fail(r, false, "inconsistent: block %u comes where block %u should",
                  (unsigned)get_le(head + 1, 4), r->seq), -1;
   uint32_t crc = rec_crc32(0, head, BLOCK_HEAD(sections));
   for (int s = 0; s < REC_SECTIONS; s++) {
      // Format 1 has no check section; its length of 0 makes rec_block_check report none.
      r->len[s] = s < sections ? (size_t)get_le(head + 5 + 4 * s, 4) : 0;
      r->pos[s] = 0;
      if (r->len[s] > REC_SECTION_MAX)
         return fail(r, false, "inconsistent: block %u is larger than a recording makes", r->seq), -1;
   }
   for (int s = 0; s < sections; s++) {
      if (!read_exact(r, r->sec[s], r->len[s], "a block"))
         return -1;
      crc = rec_crc32(crc, r->sec[s], r->len[s]);
   }
   unsigned char tail[4];
   if (!read_exact(r, tail, 4, "a block"))
      return -1;
   if (CRC_DIFFERS(get_le(tail, 4), crc))
      return fail(r, false, "block %u's checksum does not match", r->seq), -1;
   // take_run, rec_peek_turn and rec_block_check ignore get_varint's result, relying on these two
   // checks.
   if (!check_turns(r) || !check_check(r))
      return -1;
   // Turns left over from the block before must not run on into this one.
   r->run_count = 0;
   r->seq++;
   return 1;
}

// Reads through a cursor of its own, so it can be asked at any time and repeatedly.
bool rec_block_check(const REC_READER *r, uint64_t *ticks, uint32_t *hash)
{
   size_t pos = 0;
   if (r->len[REC_CHECK] == 0)
      return false;
   get_varint(r->sec[REC_CHECK], r->len[REC_CHECK], &pos, ticks);
   *hash = (uint32_t)get_le(r->sec[REC_CHECK] + pos, 4);
   return true;
}

// The check section is left out, since its cursor never moves.
bool rec_block_done(const REC_READER *r)
{
   return r->run_count == 0 && r->pos[REC_TURNS] == r->len[REC_TURNS] &&
          r->pos[REC_TICK_KEYS] == r->len[REC_TICK_KEYS] &&
          r->pos[REC_FRAME_KEYS] == r->len[REC_FRAME_KEYS];
}

/* The runs were checked when the block was read. */
static void take_run(REC_READER *r)
{
   uint64_t count, n, req;
   get_varint(r->sec[REC_TURNS], r->len[REC_TURNS], &r->pos[REC_TURNS], &count);
   get_varint(r->sec[REC_TURNS], r->len[REC_TURNS], &r->pos[REC_TURNS], &n);
   get_varint(r->sec[REC_TURNS], r->len[REC_TURNS], &r->pos[REC_TURNS], &req);
   r->run_count = (uint32_t)count;
   r->run_ticks = (uint32_t)n;
   r->run_requests = (uint32_t)req;
}

bool rec_next_turn(REC_READER *r, uint32_t *ticks, uint32_t *requests)
{
   // check_turns refused runs of 0, so a run just taken has a turn to count down.
   if (r->run_count == 0) {
      if (r->pos[REC_TURNS] >= r->len[REC_TURNS])
         return false;
      take_run(r);
   }
   r->run_count--;
   *ticks = r->run_ticks;
   *requests = r->run_requests;
   return true;
}

bool rec_peek_turn(const REC_READER *r, uint32_t *ticks)
{
   if (r->run_count > 0) {
      *ticks = r->run_ticks;
      return true;
   }
   // A local cursor, so the run is decoded again when rec_next_turn takes it.
   size_t pos = r->pos[REC_TURNS];
   uint64_t count, n;
   if (pos >= r->len[REC_TURNS])
      return false;
   get_varint(r->sec[REC_TURNS], r->len[REC_TURNS], &pos, &count);
   get_varint(r->sec[REC_TURNS], r->len[REC_TURNS], &pos, &n);
   *ticks = (uint32_t)n;
   return true;
}

// Key sections are not examined when the block is read, so a broken one shows only here, as -1.
// Each section has its own cursor and can be read independently of the other.
int rec_next_key(REC_READER *r, int section, uint64_t *skip, int *code, bool *down)
{
   size_t *pos = &r->pos[section];
   size_t len = r->len[section];
   if (*pos >= len)
      return 0;
   // The second test catches a varint that ends the section with no key byte behind it. `seq`
   // already counts this block, hence the - 1 in the message.
   if (!get_varint(r->sec[section], len, pos, skip) || *pos >= len)
      return fail(r, false, "inconsistent: a key change that is not whole in block %u",
                  r->seq - 1), -1;
   unsigned char b = r->sec[section][(*pos)++];
   *code = b & 0x7f;
   *down = (b & 0x80) != 0;
   return 1;
}
