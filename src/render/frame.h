/* Composing a frame in the back buffer: the game's picture from the
 * record, and over it the text the game hands the frame.  Showing it is
 * the game's (draw_frame, game/main_loop.h). */
#ifndef VORAGO_FRAME_H
#define VORAGO_FRAME_H

/* One line of the kept descents' screen. */
enum { SCORES_TITLE, SCORES_ENTRY, SCORES_TEXT };

typedef struct SCORES_LINE {
   int x, y;                  /* its top left */
   int colour;                /* SCORES_TITLE, SCORES_ENTRY or SCORES_TEXT */
   char text[80];
} SCORES_LINE;

/* What the frame shows beside the record, written by the game: the
 * captions about the session and the kept descents' screen. */
typedef struct FRAME_TEXT {
   const char *replay_caption;   /* top right; "" for none */
   bool replay_paused;           /* the replay's pause caption */
   const SCORES_LINE *scores;    /* the kept descents' screen's lines */
   int scores_count;
   unsigned scores_version;      /* changes whenever the lines do */
   const char *kept_lost;        /* why the descent could not be kept */
} FRAME_TEXT;

extern FRAME_TEXT frame_text;

/* Everything the game's picture holds, into the buffer, without showing
 * or clearing it.  Returns true when it stopped after the walls because
 * a restart is pending. */
bool compose_frame(void);

/* The steps, in drawing order. */
void draw_walls(void);
void draw_ship(void);
void draw_particles(void);
void draw_captions(void);
void draw_scores(void);
/* Over a paused flight: the top of its text line. */
#define PAUSE_CAPTION_Y 28
void draw_pause_caption(void);

/* The captions that tell the player about the session rather than the
 * play, drawn over the game's picture: a replay's (top right, and its
 * pause), and on the wreck screen the rank a descent was kept at. */
#define REPLAY_CAPTION_Y 16
#define KEPT_CAPTION_Y   (480 - 128)
void draw_session_captions(void);

/* The kept descents' screen, in place of the title or wreck screen; its
 * picture freed (at shutdown, while the library is up). */
void draw_scores_screen(void);
void release_scores_screen(void);

#endif
