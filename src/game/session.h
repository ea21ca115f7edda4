/* Where the loop's outside input comes from: the seed, whether a tick is
 * pending, and the keys the ticks and frames read.  In play that is the
 * clock, the keyboard and the time of day; with --record the same, each
 * answer also written to the recording; with --replay and --verify every
 * answer comes from the recording instead.  The loop asks here, and
 * nowhere else, so the flight, steering and frame code never learn which.
 *
 * What a recording holds and why it replays exactly: docs/recording.md. */
#ifndef VORAGO_SESSION_H
#define VORAGO_SESSION_H

#include <cstdio>
#include <string>

#include <allegro.h>

typedef enum SESSION_MODE {
   SESSION_PLAY,       /* live, nothing written */
   SESSION_RECORD,     /* live, every answer written */
   SESSION_REPLAY,     /* answers from a recording; frames drawn */
   SESSION_VERIFY      /* answers from a recording; frames only settled */
} SESSION_MODE;

extern SESSION_MODE session_mode;

/* Opens the session the command line asks for.  False after one line on
 * stderr (the file cannot be made or read, or is not a good recording). */
bool session_open(void);

/* The same on a file already open, for --record (`f` to write, `seed`
 * the one to play with) or a reading mode (`f` to read); `name` names it
 * in messages.  `paced` makes a replay wait for the real clock between
 * turns.  On failure the session is play again and `f` the caller's. */
bool session_start(SESSION_MODE mode, FILE *f, const char *name, bool paced, unsigned seed);

/* --replay-best, when session_open left the kept descents being proven
 * apart (none remembered): the replay's session starts once they are. */
bool session_proving(void);

/* Never waiting: 0 while the proofs run; 1 once the replay's session has
 * started; -1 when there is none to replay (after one line). */
int session_proofs_done(void);

/* The proofs end now (the game quits while they run). */
void session_proofs_stop(void);

/* Ends the session: a recording gets its last block and end block.
 * Returns false when it went wrong (the line on stderr is printed then):
 * writing failed, or the recording was cut short or inconsistent. */
bool session_close(void);

/* The value srand receives: the time of day, or the recording's seed. */
unsigned game_seed(void);

/* The loop's hooks, one per place it takes outside input. */
void session_turn_begins(void);     /* each turn of the inner cycle */
bool session_tick_pending(void);    /* before each tick of a turn */
bool session_frame(void);           /* draws the frame (draw_frame's result) */
void session_wait(void);            /* between turns */
void session_descent_ends(void);    /* before a descent's score is folded in */

/* The loop's asynchronous requests taken this turn: the live value in play,
 * written with the turn in --record, the recorded one in a replay (where a
 * live quit signal or close button still ends it). */
unsigned session_requests(unsigned live);

/* A key read by a tick or a frame, `live` its state on the keyboard; code
 * REC_KEY_SHIFT stands for SHIFT. */
bool session_key(int code, bool live);

/* --verify: what it prints, descent by descent, then the best. */
const std::string &session_report(void);

/* A proof of a kept descent (game/kept_proof.cpp) reads silently: no
 * report, no line on stderr, no test log. */
void session_set_silent(bool silent);

/* After a reading session: whether the replay parted from its recording
 * (a block's state check differed), and stopped there. */
bool session_parted(void);

/* The exit status of --verify and --replay then: the file is good, the
 * game no longer plays it the same. */
#define SESSION_PARTED_STATUS   3

/* After a reading session: the last descent that reached its end (from
 * 1; 0 when none did) and its score.  False when the recording was
 * refused; *why then says why. */
bool session_proven(int *descent, int *score, const char **why);

/* --replay-best: the replay is seen and heard, at its pace, from the start
 * of descent `descent` on; the play before it runs unseen and unheard, as
 * fast as it computes.  `rank` and `score` name it in its caption. */
void session_show_from(int descent, int rank, int score);

/* The flying tick crashed the ship: the descent's score is final. */
void session_descent_crashed(void);

/* Between turns: a descent that crashed in the turn before is offered to
 * the kept table now, with the recording cut after the turn of the crash. */
void session_offer_crashed(void);

/* What a replay says it is, for its caption and the window's title ("REPLAY
 * ..."), or "" when the session is no replay. */
const char *session_caption(void);

/* A replay paused by P: the picture stands still, with a caption. */
bool session_replay_paused(void);

/* Hands the frame the two above and why a descent could not be kept
 * (render/frame.h's frame_text), before it draws the captions about the
 * session. */
void session_hand_captions(void);

/* A frame's picture is composed (before the captions that tell about the
 * session): a replay keeps it, to show it again while paused. */
void session_picture(BITMAP *picture);

#endif
