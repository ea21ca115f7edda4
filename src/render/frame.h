/* Composing a frame in the back buffer, showing it and clearing the
 * buffer for the next one. */
#ifndef VORAGO_FRAME_H
#define VORAGO_FRAME_H

/* Returns true when it stopped after the walls because a restart is
 * pending: nothing is shown and the buffer keeps those walls. */
bool draw_frame(void);

/* Everything draw_frame draws, into the buffer, without showing or
 * clearing it.  Returns true when it stopped after the walls because a
 * restart is pending. */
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
