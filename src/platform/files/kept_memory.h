/* What the state folder remembers of the kept recordings already proven,
 * so that a recording is replayed once, not at every reading of the
 * table: each proof's SHA-256 of the recording, the score it replays to
 * and where in it that descent lies, and the game that proved it (its
 * version and build, since another build may replay otherwise).  The
 * file `proven` beside the table holds a line a proof, each sealed by its
 * CRC-32: a damaged line, or another game's, is passed over and costs
 * only a new proof.  The file's reading and writing are the table's
 * (kept_scores.cpp); this is its content. */
#ifndef VORAGO_KEPT_MEMORY_H
#define VORAGO_KEPT_MEMORY_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/kept_scores.h"

#define KEPT_MEMORY_NAME  "proven"
#define KEPT_MEMORY_MAX   (64 * 1024)    /* far more than ten lines */

typedef struct KEPT_PROOF {
   unsigned char hash[KEPT_HASH_SIZE];   /* the recording's SHA-256 */
   uint32_t score;
   int place;                 /* the descent's number in the recording, from 1 */
} KEPT_PROOF;

typedef struct KEPT_MEMORY {
   std::vector<KEPT_PROOF> proofs;
   bool changed;              /* a proof noted or forgotten since it was read */
} KEPT_MEMORY;

/* The file's bytes read back: this game's good lines, the rest passed over. */
void kept_memory_parse(const unsigned char *p, size_t n, KEPT_MEMORY *m);

/* The file's text for what is remembered. */
std::string kept_memory_text(const KEPT_MEMORY *m);

/* True when the recording of that hash was proven to `score` by this game
 * (*place then where). */
bool kept_memory_recall(const KEPT_MEMORY *m, const unsigned char hash[KEPT_HASH_SIZE],
                        uint32_t score, int *place);

/* A proof made now is remembered. */
void kept_memory_note(KEPT_MEMORY *m, const unsigned char hash[KEPT_HASH_SIZE], uint32_t score,
                      int place);

/* Proofs of recordings no longer in the table are forgotten. */
void kept_memory_keep_only(KEPT_MEMORY *m, const KEPT_TABLE *t);

/* This game as the file names it: its version and its build's id. */
const char *kept_memory_game(void);

#endif
