/* The ten best descents, kept across runs with the recording that proves
 * each, in $XDG_STATE_HOME/vorago/ (~/.local/state/vorago/ when unset):
 *
 *   scores                the table: rank order, score, date, and for each
 *                         its recording's name, size and CRC-32
 *   descent-<id>.vrec     a session's recording cut after the descent ended
 *   lock                  held (flock) while the table is read and rewritten
 *
 * Every file is written whole or not at all: a temporary file in the same
 * folder, flushed to the disk, then renamed over the old one.  A table or
 * recording that is damaged, foreign, from a newer game or not a regular
 * file is renamed aside (NAME.set-aside-N) with one line on stderr, and the
 * rest is kept.  Nothing here is read for the game's own screens. */
#ifndef VORAGO_KEPT_SCORES_H
#define VORAGO_KEPT_SCORES_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#define KEPT_MAX            10
#define KEPT_FORMAT         1
#define KEPT_TABLE_MAX      (8 + 2 + 1 + KEPT_MAX * 28 + 4)
#define KEPT_RECORDING_MAX  (64u << 20)   /* about two years of play */

typedef struct KEPT_ENTRY {
   uint32_t score;
   int64_t when;              /* seconds since 1970, when the descent ended */
   uint64_t id;               /* names the recording: descent-<id, 16 hex>.vrec */
   uint32_t size, crc;        /* the recording's bytes and their CRC-32 */
} KEPT_ENTRY;

typedef struct KEPT_TABLE {
   int count;
   KEPT_ENTRY entry[KEPT_MAX]; /* best first; a tie keeps the earlier first */
} KEPT_TABLE;

/* The table's bytes read back: NULL, or what is wrong with them. */
const char *kept_table_parse(const unsigned char *p, size_t n, KEPT_TABLE *t);

/* The table as bytes; their count. */
size_t kept_table_bytes(const KEPT_TABLE *t, unsigned char out[KEPT_TABLE_MAX]);

/* The folder the files live in, or "" when no home is known. */
std::string kept_dir(void);

/* A descent ended with `score` at time `when`.  When it ranks among the
 * ten best, `cut` is asked for the session's recording up to here and both
 * are kept.  Any failure costs one line on stderr (a home that cannot be
 * written says so once per run) and nothing else. */
void kept_scores_offer(int score, int64_t when, bool (*cut)(std::vector<unsigned char> *));

/* --scores: prints the table on stdout.  The exit status. */
int kept_scores_print(void);

/* --replay-best: the rank-th kept recording (from 1), checked against the
 * table and read into memory, as a file to read; its path in *name.  NULL
 * after one line on stderr. */
FILE *kept_recording_open(int rank, std::string *name);

#endif
