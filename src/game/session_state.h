/* What the session's three files share: session.cpp asks and answers for
 * the loop, session_writer.cpp writes the answers down, session_replay.cpp
 * reads them back.  Only those three include this, and the headers of the
 * two others. */
#ifndef VORAGO_SESSION_STATE_H
#define VORAGO_SESSION_STATE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/session.h"

enum { KEY_READS_TICKS = 0, KEY_READS_FRAMES = 1 };   /* the two kinds of key read */

typedef struct SESSION {
   FILE *file;                     /* --record's file, or the one read */
   const char *file_name;
   bool paced;                     /* a replay waits for the clock */
   unsigned seed;
   bool in_frame;                  /* key reads now are a frame's */
   bool held[2][128];              /* each key's last value, per kind */
   uint64_t since[2];              /* reads since the last change, per kind */
   bool turn_open;
   uint32_t turn_ticks;            /* replay: the ticks the recorded turn ran */
   uint32_t turn_given;            /* the ticks this turn has run so far */
   uint32_t turn_requests;
   uint64_t turns_total, ticks_total;
   bool stream_over;               /* replay: no turn left, or stopped */
   bool ended_from_outside;        /* a quit signal or the close button was taken */
   bool failed;
   bool keeping;                   /* ended descents are offered to the kept table */
   char message[200];              /* a replay's failure */
   int descent;                    /* 0: the title screen */
   int best;
   bool silent;                    /* a proof: nothing printed, logged or kept */
   int proven_descent, proven_score;   /* the last descent that reached its end */
   bool offer_pending;             /* a crash to offer to the kept table */
   int show_from;                  /* --replay-best: the first descent seen */
   bool unseen;                    /* the play before it, run unseen and unheard */
   bool replay_paused;             /* P in a replay */
   char caption[80];               /* a replay's: "REPLAY ..." */
   std::string report;
} SESSION;

extern SESSION session;

#endif
