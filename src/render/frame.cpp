/* Frame rendering: walls, then the ship or the wreck with its captions,
 * then the scores on top.  Every coordinate is truncated on its own,
 * computed in double: truncate(x - 5), never truncate(x) - 5. */
#include <cstdio>

#include "game/game.h"
#include "render/frame.h"
#include "sim/world_host.h"

FRAME_TEXT frame_text = {"", false, nullptr, 0, 0, ""};

static inline int trunc_at(float v, double offset)
{
   return (int)((double)v + offset);
}

/* Centred text in the library's 8x8 font, each character on an opaque
 * box of colour 0 as the library's default text mode draws it. */
static void caption(int x, int y, int colour, const char *text)
{
   textout_centre_ex(game.buffer, font, text, x, y, colour, 0);
}

bool compose_frame(void)
{
   if (game.scores_shown) {
      draw_scores_screen();
      return false;
   }
   draw_walls();
   if (game.restart_pending)
      return true;
   if (game.mode == MODE_FLYING)
      draw_ship();
   else {
      draw_particles();
      draw_captions();
   }
   draw_scores();
   if (game.paused)
      draw_pause_caption();
   return false;
}

/* A segment slanting away from the opening as it goes down is blue. */
void draw_walls(void)
{
   const SHAFT *s = &game.shaft;
   for (int r = 0; r < SHAFT_ROWS; r++) {
      int a = (s->head + r) % SHAFT_ROWS;
      int b = (a + 1) % SHAFT_ROWS;
      int y1 = (int)((double)(ROW_HEIGHT * r) - (double)s->scroll);
      int y2 = (int)((double)(ROW_HEIGHT * r + ROW_HEIGHT) - (double)s->scroll);
      line(game.buffer, s->left[a], y1, s->left[b], y2,
           s->left[a] > s->left[b] ? game.col_blue : game.col_white);
      line(game.buffer, s->right[a], y1, s->right[b], y2,
           s->right[a] < s->right[b] ? game.col_blue : game.col_white);
   }
}

/* An arrowhead pointing down the shaft, and a flame pixel opposite each
 * arrow key held, lit for 5 ticks in every 10. */
void draw_ship(void)
{
   BITMAP *b = game.buffer;
   float x = game.ship.x, y = game.ship.y;
   int c = game.col_magenta;
   line(b, trunc_at(x, 0), trunc_at(y, 10), trunc_at(x, -5), trunc_at(y, -10), c);
   line(b, trunc_at(x, 0), trunc_at(y, 10), trunc_at(x, 5), trunc_at(y, -10), c);
   line(b, trunc_at(x, -5), trunc_at(y, -10), trunc_at(x, 0), trunc_at(y, -5), c);
   line(b, trunc_at(x, 0), trunc_at(y, -5), trunc_at(x, 5), trunc_at(y, -10), c);
   putpixel(b, trunc_at(x, 0), trunc_at(y, 0), c);

   if (game.descent_ticks % 10 >= 5)
      return;
   int g = game.col_green;
   if (world_host->key(KEY_LEFT))
      putpixel(b, trunc_at(x, 5), trunc_at(y, 0), g);
   if (world_host->key(KEY_RIGHT))
      putpixel(b, trunc_at(x, -5), trunc_at(y, 0), g);
   if (world_host->key(KEY_UP))
      putpixel(b, trunc_at(x, 0), trunc_at(y, 12), g);
   if (world_host->key(KEY_DOWN))
      putpixel(b, trunc_at(x, 0), trunc_at(y, -9), g);
}

/* Particles off the buffer are skipped, as putpixel would clip them, and
 * the rest written straight into the 8-bit buffer (a third of the cost of
 * putpixel).  The test is made on the floats, before converting: left on
 * the wreck screen for hours, a particle falls past what an int holds.
 * Truncation toward zero puts -1 < x < 0 on column 0. */
void draw_particles(void)
{
   BITMAP *b = game.buffer;
   for (int i = 0; i < PARTICLE_COUNT; i++) {
      const PARTICLE *p = &game.particles[i];
      if (p->x > -1.0f && p->x < (float)b->w && p->y > -1.0f && p->y < (float)b->h)
         b->line[(int)p->y][(int)p->x] = (unsigned char)p->colour;
   }
}

void draw_captions(void)
{
   int cx = W() / 2, h = H(), t = game.descent_ticks;

   /* score > high_score still means "beat every earlier descent" here: the
    * score is folded into the best only when the descent ends. */
   if (game.score > game.high_score)
      caption(cx, h - 144, t % 20 < 10 ? game.col_magenta : game.col_green,
              "NEW HIGH SCORE!");

   if (t % 1000 < 500) {
      caption(cx, h - 80, game.col_blue, "ARROW keys to move");
      caption(cx, h - 64, game.col_blue, "Hold SHIFT for micro thrust");
      caption(cx, h - 48, game.col_blue, "F for fullscreen, W for windowed");
   }
   else {
      caption(cx, h - 64, game.col_blue, "Vorago... by Tamrel");
      caption(cx, h - 48, game.col_blue, "Built with Allegro " ALLEGRO_VERSION_STR);
   }

   if (t % 40 < 20)
      caption(cx, h - 16, game.col_white, "Press ENTER to play");
}

void draw_scores(void)
{
   textprintf_centre_ex(game.buffer, font, W() / 2, 16, game.col_white, 0, "%d", game.score);
   textprintf_centre_ex(game.buffer, font, 48, 16, game.col_blue, 0, "%d", game.high_score);
}

/* Just under the score and above the highest the ship's tail reaches
 * (y = 38), so it never hides the ship. */
void draw_pause_caption(void)
{
   caption(W() / 2, PAUSE_CAPTION_Y, game.col_white, "PAUSED - press P to go on");
}

/* The kept caption lies between "NEW HIGH SCORE!" (H - 144) and the help
 * page's first line (H - 80), over nothing but particles.  The replay's
 * lies right of the score at the top, where the ship never flies. */
void draw_session_captions(void)
{
   if (game.kept_rank != 0 && game.mode == MODE_WRECKED && !game.scores_shown) {
      char text[80];
      if (game.kept_rank > 0)
         snprintf(text, sizeof text, "Kept among the ten best: rank %d", game.kept_rank);
      else
         snprintf(text, sizeof text, "Cannot keep this descent: %.50s", frame_text.kept_lost);
      caption(W() / 2, KEPT_CAPTION_Y, game.kept_rank > 0 ? game.col_green : game.col_white, text);
   }
   const char *replay = frame_text.replay_caption;
   if (replay[0])
      textout_right_ex(game.buffer, font, replay, W() - 8, REPLAY_CAPTION_Y, game.col_green, 0);
   if (frame_text.replay_paused)
      draw_pause_caption();
}

/* The screen's lines are printed once into a picture of their own when
 * they change (the table read, its answer come); a frame copies that
 * picture, no dearer than the title's walls and particles.  It is freed
 * at shutdown with the buffer (release_scores_screen). */
static BITMAP *scores_picture;
static unsigned scores_drawn;

static void print_scores_screen(BITMAP *b, const SCORES_LINE *lines, int n)
{
   clear_to_color(b, game.col_black);
   for (int i = 0; i < n; i++) {
      int colour = lines[i].colour == SCORES_TITLE ? game.col_white
                   : lines[i].colour == SCORES_ENTRY ? game.col_green : game.col_blue;
      textout_ex(b, font, lines[i].text, lines[i].x, lines[i].y, colour, 0);
   }
}

void draw_scores_screen(void)
{
   int n = frame_text.scores_count;
   unsigned version = frame_text.scores_version;
   const SCORES_LINE *lines = frame_text.scores;
   if (!scores_picture)
      scores_picture = create_bitmap(game.buffer->w, game.buffer->h);
   if (!scores_picture) {
      print_scores_screen(game.buffer, lines, n);
      return;
   }
   if (scores_drawn != version + 1) {
      print_scores_screen(scores_picture, lines, n);
      scores_drawn = version + 1;
   }
   blit(scores_picture, game.buffer, 0, 0, 0, 0, scores_picture->w, scores_picture->h);
}

void release_scores_screen(void)
{
   if (scores_picture)
      destroy_bitmap(scores_picture);
   scores_picture = nullptr;
   scores_drawn = 0;
}
