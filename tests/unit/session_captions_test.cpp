/* The captions about the session drawn over the game's picture: on the
 * wreck screen, the rank a descent was kept at, or why it cannot be kept,
 * changes the frame only in the caption's own box, between "NEW HIGH
 * SCORE!" and the help page, and nothing when no descent was kept. */
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/session.h"
#include "platform/files/kept_scores.h"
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
   session_hand_captions();
   draw_session_captions();
   BITMAP *b = create_bitmap(640, 480);
   blit(game.buffer, b, 0, 0, 0, 0, 640, 480);
   clear_to_color(game.buffer, game.col_black);
   return b;
}

}  // namespace

bool no_recording(std::vector<unsigned char> *out)
{
   out->assign(1, 0);
   return true;
}

/* A descent offered where the folder's lock is a directory cannot be
 * kept: the keeper says so, and why. */
std::string lost_phrase(void)
{
   namespace fs = std::filesystem;
   char name[] = "/tmp/vorago-captions-XXXXXX";
   if (!mkdtemp(name))
      return "";
   fs::create_directories(std::string(name) + "/vorago/lock");
   setenv("XDG_STATE_HOME", name, 1);
   kept_scores_fresh_start();
   ::testing::internal::CaptureStderr();
   int id = kept_scores_offer_apart(500, 1, no_recording), rank = 0;
   kept_scores_settle();
   ::testing::internal::GetCapturedStderr();
   unsetenv("XDG_STATE_HOME");
   fs::remove_all(name);
   return kept_scores_offered(id, &rank) && rank == -1 ? kept_scores_lost() : "";
}

TEST(SessionCaptions, TheKeptRankOrWhyNotChangesTheWreckOnlyInItsCaption)
{
   std::string lost = lost_phrase();
   ASSERT_EQ(lost, "Is a directory");
   const std::pair<int, std::string> CASES[] = {
      {3, "Kept among the ten best: rank 3"},
      {-1, "Cannot keep this descent: " + lost},
   };
   for (const auto &c : CASES)
      for (int ticks : {5, 15, 505}) {
         SCOPED_TRACE(c.second + " " + std::to_string(ticks));
         int half = (int)c.second.size() * 4;
         BITMAP *plain = wreck_picture(0, ticks);
         BITMAP *kept = wreck_picture(c.first, ticks);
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
