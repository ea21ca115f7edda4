/* The captions about the session drawn over the game's picture: on the
 * wreck screen, the rank a descent was kept at changes the frame only in
 * the caption's own box, between "NEW HIGH SCORE!" and the help page, and
 * nothing when no descent was kept. */
#include <cstring>

#include <gtest/gtest.h>

#include "game/game.h"
#include "render/frame.h"
#include "sim/explosion.h"
#include "support.h"

namespace {

/* The wreck screen's picture at a blink phase, with the session's
 * captions over it. */
BITMAP *wreck_picture(int kept_rank, int ticks)
{
   fresh_game();
   game.mode = MODE_WRECKED;
   game.score = 500;
   game.descent_ticks = ticks;
   game.kept_rank = kept_rank;
   srand(3);
   explode_ship();
   for (int i = 0; i < 40; i++)
      particles_step();
   clear_to_color(game.buffer, game.col_black);
   compose_frame();
   draw_session_captions();
   BITMAP *b = create_bitmap(640, 480);
   blit(game.buffer, b, 0, 0, 0, 0, 640, 480);
   clear_to_color(game.buffer, game.col_black);
   return b;
}

}  // namespace

TEST(SessionCaptions, TheKeptRankChangesTheWreckOnlyInItsCaption)
{
   const char text[] = "Kept among the ten best: rank 3";
   int half = (int)strlen(text) * 4;
   for (int ticks : {5, 15, 505}) {
      SCOPED_TRACE(ticks);
      BITMAP *plain = wreck_picture(0, ticks);
      BITMAP *kept = wreck_picture(3, ticks);
      int inside = 0, outside = 0;
      for (int y = 0; y < 480; y++)
         for (int x = 0; x < 640; x++) {
            bool in_box = y >= KEPT_CAPTION_Y && y < KEPT_CAPTION_Y + 8 &&
                          x >= 320 - half && x < 320 + half;
            if (plain->line[y][x] != kept->line[y][x])
               (in_box ? inside : outside)++;
         }
      EXPECT_EQ(outside, 0);
      EXPECT_GT(inside, 0);
      destroy_bitmap(plain);
      destroy_bitmap(kept);
   }
   fresh_game();
}
