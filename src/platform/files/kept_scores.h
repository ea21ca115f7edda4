/* The ten best descents, kept across runs with the recording that proves
 * each, in $XDG_STATE_HOME/vorago/ (~/.local/state/vorago/ when unset):
 *
 *   scores                the table: rank order, score, date, and for each
 *                         its recording's name, size and SHA-256
 *   descent-<id>.vrec     a session's recording cut after the descent ended
 *   lock                  held (flock) while the table is read and rewritten
 *   proven                the recordings already proven (kept_memory.h)
 *
 * Every file is written whole or not at all: a temporary file in the same
 * folder, flushed to the disk, then renamed over the old one.  A table or
 * recording that is damaged, foreign, from a newer game or not a regular
 * file is renamed aside (NAME.set-aside-N) with one line on stderr, and the
 * rest is kept.  Where the table is read for the player, each entry's
 * recording must also prove its score (a check the caller gives, since
 * only the game can replay a recording); one that does not is set aside
 * the same way, and the table rewritten without it. */
#ifndef VORAGO_KEPT_SCORES_H
#define VORAGO_KEPT_SCORES_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#define KEPT_MAX            10
#define KEPT_FORMAT         2     /* the format written; format 1 is still read */
#define KEPT_HASH_SIZE      32    /* SHA-256 */
#define KEPT_TABLE_MAX      (8 + 2 + 1 + KEPT_MAX * (4 + 8 + 8 + 4 + KEPT_HASH_SIZE) + 4)
#define KEPT_RECORDING_MAX  (64u << 20)   /* about two years of play */

typedef struct KEPT_ENTRY {
   uint32_t score;
   int64_t when;              /* seconds since 1970, when the descent ended */
   uint64_t id;               /* names the recording: descent-<id, 16 hex>.vrec */
   uint32_t size;             /* the recording's bytes */
   uint32_t crc;              /* format 1 tables: their CRC-32 */
   unsigned char hash[KEPT_HASH_SIZE];   /* format 2: their SHA-256 */
} KEPT_ENTRY;

typedef struct KEPT_TABLE {
   int format;                /* 1 or 2, as read; kept_table_bytes writes this
                                 format, the game rewrites in KEPT_FORMAT */
   int count;
   KEPT_ENTRY entry[KEPT_MAX]; /* best first; a tie keeps the earlier first */
} KEPT_TABLE;

/* A recording read for the player must replay to the score its entry
 * claims: NULL when it does, or what it does instead, as a phrase.  *place
 * may be set to where in the recording the descent lies (the game's own
 * number for it).  *unproven is set when the check could not be made (no
 * process for it, a replay that died): the phrase then says why, and the
 * entry is kept as one whose recording cannot be read now. */
typedef const char *(*KEPT_CHECK)(const std::vector<unsigned char> &recording, uint32_t score,
                                  int *place, bool *unproven);

/* The table's bytes read back: NULL, or what is wrong with them. */
const char *kept_table_parse(const unsigned char *p, size_t n, KEPT_TABLE *t);

/* The table as bytes, in its format; their count. */
size_t kept_table_bytes(const KEPT_TABLE *t, unsigned char out[KEPT_TABLE_MAX]);

/* The SHA-256 of a recording's bytes. */
void kept_hash(const unsigned char *p, size_t n, unsigned char out[KEPT_HASH_SIZE]);

/* The folder the files live in, or "" when no home is known (*why then
 * says why, as a phrase). */
std::string kept_dir(const char **why);

/* The name of an entry's recording in the folder. */
std::string kept_recording_name(const KEPT_ENTRY &e);

/* A descent ended with `score` at time `when`.  When it may rank among
 * the ten best, `cut` is asked for the session's recording up to here,
 * and both are kept: the table is read, changed and written under the
 * folder's lock, waited for as long as another game holds it.  The rank
 * it was kept at (from 1), 0 when it does not rank, or -1 when it cannot
 * be kept: a failure costs one line on stderr (a home that cannot be
 * written says so once per run) and nothing else.  Recordings that no
 * table names (left by a game killed between its two renames) are
 * removed on the way. */
int kept_scores_offer(int score, int64_t when, bool (*cut)(std::vector<unsigned char> *));

/* The same for the game in play: the recording is cut now, on this
 * thread, and the rest done by a keeper thread of its own, in the order
 * offered, so that the wait for the lock or the disk never holds the
 * loop.  Returns the offer's number; kept_scores_offered tells when it is
 * done.  The end of the process (a lost display) waits for the keeper. */
int kept_scores_offer_apart(int score, int64_t when, bool (*cut)(std::vector<unsigned char> *));

/* Never waiting: true once offer `id` is done, *rank then its rank as
 * kept_scores_offer returns it (0 when a later offer is done already). */
bool kept_scores_offered(int id, int *rank);

/* After kept_scores_offered gave -1: why, as a short phrase. */
const char *kept_scores_lost(void);

/* At the end: waits until every descent offered apart is kept, saying so
 * in one line when another game keeps the wait long. */
void kept_scores_settle(void);

/* Forgets that a home which cannot be written was told (a fresh start,
 * in tests). */
void kept_scores_fresh_start(void);

/* The table read for the player: every entry's recording checked by
 * `check` as well, outside the folder's lock, unless the memory of proofs
 * knows it already; those that fail are set aside and the table rewritten
 * without them.  On a terminal, a proof under way says so.  False when
 * there is no table to read (after one line). */
bool kept_scores_read(KEPT_CHECK check, KEPT_TABLE *t, std::string *dir);

/* --scores: prints the table on stdout, each entry's recording checked.
 * The exit status. */
int kept_scores_print(KEPT_CHECK check);

/* Whether every kept recording's proof is remembered, so that reading
 * the table for the player replays none (true too when the table cannot
 * be read: the reading then says why).  Says nothing. */
bool kept_scores_recalled(void);

/* --replay-best: the rank-th kept recording (from 1), after the table was
 * read as for --scores, read into memory, as a file to read; its path in
 * *name, its entry in *entry, the check's place for it in *place.  NULL
 * after one line on stderr. */
FILE *kept_recording_open(int rank, KEPT_CHECK check, std::string *name, KEPT_ENTRY *entry,
                          int *place);

#endif
