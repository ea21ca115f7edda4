/* The whole state of the game: one record, GAME, plus the tick counter that
 * the timer thread shares with the main loop.
 *
 * Numeric rules that every file follows: float fields, arithmetic done in
 * double and rounded once when stored, conversions to int truncate toward
 * zero.  Constants marked "single" below enter arithmetic as the float value
 * nearest to them (they are written with an f suffix and widened to double);
 * the others are plain doubles.
 */
#ifndef VORAGO_GAME_H
#define VORAGO_GAME_H

#include <allegro.h>

/* TICK_RATE, the picture's size W() x H() and tick_count. */
#include "platform/game_facts.h"

#define SHAFT_ROWS      12
#define ROW_HEIGHT      48
#define PARTICLE_COUNT  750

#define MODE_FLYING     0
#define MODE_TITLE      1
#define MODE_WRECKED    2

typedef struct SHIP {
   float x, y;          /* centre, screen pixels; y stays within 48 .. H-48 */
   float vx, vy;        /* pixels per tick, right and down positive */
} SHIP;

typedef struct SHAFT {
   int left[SHAFT_ROWS];   /* wall x at each ring row boundary */
   int right[SHAFT_ROWS];
   int head;               /* slot drawn at the top; the next one rebuilt */
   float scroll;           /* how far the rows have moved up, pixels */
   float scroll_speed;     /* pixels per tick */
   float gap_centre;       /* x around which new rows are built */
   int gap_width;          /* nominal width of new rows */
   float drift_speed;      /* pixels per tick that gap_centre moves */
   int drift_right;        /* 1 drifting right, 0 left; kept across descents */
} SHAFT;

typedef struct PARTICLE {
   float x, y;
   float vx, vy;
   int colour;
} PARTICLE;

typedef struct GAME {
   int mode;
   int score;              /* flying ticks of this descent, crash tick included */
   int high_score;         /* best score of the descents already ended */
   int descent_ticks;      /* ticks since this descent began, any mode */
   bool restart_pending;   /* ENTER accepted: descent ends at the next frame */
   bool paused;            /* loop state: flight halted, no tick runs (pause.h) */
   bool quit_requested;    /* ESC seen */
   bool frame_dirty;       /* a tick has run since the last frame */
   bool f_was_down;        /* F at the previous tick, in any mode */
   bool w_was_down;        /* W likewise: both act on the press */
   bool scores_shown;      /* loop state: the kept descents' screen (scores_screen.h) */
   int kept_rank;          /* this descent was kept at this rank (from 1), 0: not, -1: cannot be */
   SHIP ship;
   SHAFT shaft;
   PARTICLE particles[PARTICLE_COUNT];
   BITMAP *buffer;         /* 640x480 memory back buffer */
   int col_black, col_white, col_magenta, col_green, col_blue;
   SAMPLE *snd_hum, *snd_jet, *snd_explode;   /* NULL when a file was refused */
} GAME;

extern GAME game;

/* Program-start values of everything but the resources. */
void game_reset(void);

#endif
