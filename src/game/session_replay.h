/* A recording read back, turn by turn and key by key.  For the session's
 * own files only. */
#ifndef VORAGO_SESSION_REPLAY_H
#define VORAGO_SESSION_REPLAY_H

#include <cstdio>

#include "game/session_state.h"

bool replay_start(FILE *f, const char *name);
void replay_turn_begins(void);
bool replay_key(int kind, int code);
bool replay_close(void);           /* the end checked, --verify's report printed */
bool replay_pause_turn(void);      /* P in a replay; true while it is paused */
void replay_release(void);         /* the still picture a pause shows */

#endif
