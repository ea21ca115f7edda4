/* The proof of a kept score: its recording replays to it.  The checks
 * that the kept table (platform/files/kept_scores.h) runs on each entry
 * it reads for the player. */
#ifndef VORAGO_KEPT_PROOF_H
#define VORAGO_KEPT_PROOF_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files/kept_scores.h"

/* Plays the recording through the real loop, silently, in this process:
 * the library must be up (headless will do) and the game not in play.
 * NULL when its last descent that reached its end scored `score` (*place
 * then that descent's number, from 1), or what it does instead; a KEPT_CHECK
 * (platform/files/kept_scores.h). */
const char *kept_proof(const std::vector<unsigned char> &recording, uint32_t score, int *place,
                       bool *unproven);

/* The same in a child process, so that nothing of it stays in this one:
 * for --scores and --replay-best, before the library starts here.  The
 * child dies with this process. */
const char *kept_proof_apart(const std::vector<unsigned char> &recording, uint32_t score,
                             int *place, bool *unproven);

/* --scores: the table printed, each entry proven (or its proof
 * recalled).  The exit status. */
int kept_proof_scores(void);

/* --replay-best with proofs to make: kept_recording_open, with each
 * proof apart, run in a child process started now, before the library,
 * so that the window opens meanwhile.  The child dies with this process.
 * False when it could not start (after one line). */
bool kept_prover_start(int rank);

/* Never waiting: 0 while the child runs; 1 when it ended with the
 * recording (its file, name, entry and place as kept_recording_open gives
 * them); -1 when it ended without one (it said why, or one line here). */
int kept_prover_poll(FILE **f, std::string *name, KEPT_ENTRY *entry, int *place);

/* The child ended now, with the proofs it started. */
void kept_prover_stop(void);

#endif
