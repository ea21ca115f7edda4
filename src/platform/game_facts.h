/* What the machine's edge knows of the game, and all it knows: the size of
 * the picture it shows, the rate of the ticks it counts, and the counter
 * that the timer shares with the loop.  The game's record (game/game.h)
 * builds on these; the edge includes this header instead of the record. */
#ifndef VORAGO_GAME_FACTS_H
#define VORAGO_GAME_FACTS_H

#include <atomic>

#define TICK_RATE       100

/* The size of the game's picture.  The game plays and draws at 640x480
 * whatever the display shows it at (a larger window scales the picture,
 * and a replay checked without a display has none), so the walls, the
 * ship's bounds and the captions never depend on the display. */
#define PICTURE_W       640
#define PICTURE_H       480
static inline int W(void) { return PICTURE_W; }
static inline int H(void) { return PICTURE_H; }

/* Ticks the timer has produced that the main loop has not run yet.  The
 * timer thread adds, the main loop subtracts; both atomically. */
extern std::atomic<int> tick_count;

#endif
