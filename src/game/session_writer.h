/* The session kept in memory from its start (and, with --record, copied
 * to the file block by block).  For the session's own files only. */
#ifndef VORAGO_SESSION_WRITER_H
#define VORAGO_SESSION_WRITER_H

#include <vector>

#include "game/session_state.h"

bool writer_start(SESSION_MODE mode, const char *name);
bool writer_on(void);              /* the memory sink is there */
void writer_turn_begins(void);
void writer_key(int kind, int code, bool down);
void writer_close(void);
void writer_release(void);
bool writer_cut(std::vector<unsigned char> *out);

#endif
