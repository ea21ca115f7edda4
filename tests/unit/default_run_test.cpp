/* The default run (no option, keeping off: a state folder that cannot be
 * made, no S pressed) through the real loop, with keys scripted turn by
 * turn: the title, a flight into the left wall, the wreck screen, ENTER,
 * a second flight steered, paused and resumed with P, ESC.  What it
 * shows and sounds is a fixture, like the golden runs': the test log (each
 * frame's picture and every sound call) and every picture that reached the
 * screen hash to the figures the game gave before the kept descents were
 * shown in the game, replayed or proven.  Keeping off costs one line. */
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/input.h"
#include "game/main_loop.h"
#include "game/session.h"
#include "platform/files/kept_scores.h"
#include "platform/process/requests.h"
#include "platform/process/test_log.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

uint64_t fnv_bytes(uint64_t h, const unsigned char *p, size_t n)
{
   for (size_t i = 0; i < n; i++)
      h = (h ^ p[i]) * 1099511628211ull;
   return h;
}

/* What the screen shows after each turn, folded into one hash. */
uint64_t screen_hash = 14695981039346656037ull;

void fold_screen(void)
{
   BITMAP *shown = create_bitmap(640, 480);
   blit(screen, shown, 0, 0, 0, 0, 640, 480);
   for (int y = 0; y < 480; y++)
      screen_hash = fnv_bytes(screen_hash, shown->line[y], 640);
   destroy_bitmap(shown);
}

/* One turn with `ticks` pending and only `held` down (0: none), SHIFT as
 * given. */
bool turn(int ticks, int held, bool shift = false)
{
   release_keys();
   if (held)
      key[held] = -1;
   if (shift)
      key_shifts = KB_SHIFT_FLAG;
   tick_count = ticks;
   bool ended = loop_turn();
   fold_screen();
   return ended;
}

std::string read_file(const std::string &path)
{
   std::string bytes;
   FILE *f = fopen(path.c_str(), "rb");
   if (!f)
      return bytes;
   int c;
   while ((c = fgetc(f)) != EOF)
      bytes += (char)c;
   fclose(f);
   return bytes;
}

/* The scripted session, from the title to ESC in the second flight. */
void play(void)
{
   start_descent();
   for (int i = 0; i < 30; i++)
      ASSERT_FALSE(turn(i % 3 ? 1 : 2, 0));
   EXPECT_FALSE(turn(1, KEY_ENTER));
   ASSERT_TRUE(turn(1, 0));                   /* the title ends */
   EXPECT_FALSE(end_descent());

   start_descent();
   for (int i = 0; i < 400 && game.mode == MODE_FLYING; i++)
      ASSERT_FALSE(turn(i % 5 ? 1 : 3, KEY_LEFT));
   ASSERT_EQ(game.mode, MODE_WRECKED);
   for (int i = 0; i < 120; i++)
      ASSERT_FALSE(turn(i % 4 ? 1 : 2, 0));
   EXPECT_FALSE(turn(1, KEY_ENTER));
   ASSERT_TRUE(turn(1, 0));                   /* the wreck screen ends */
   EXPECT_FALSE(end_descent());

   start_descent();
   for (int i = 0; i < 20; i++)
      ASSERT_FALSE(turn(1, KEY_RIGHT));
   for (int i = 0; i < 15; i++)
      ASSERT_FALSE(turn(2, KEY_UP, true));
   turn(1, KEY_P);
   EXPECT_TRUE(game.paused);
   for (int i = 0; i < 5; i++)
      turn(2, 0);
   turn(1, KEY_P);
   EXPECT_FALSE(game.paused);
   for (int i = 0; i < 10; i++)
      ASSERT_FALSE(turn(1, KEY_LEFT));
   ASSERT_EQ(game.mode, MODE_FLYING);
   ASSERT_TRUE(turn(1, KEY_ESC));
   EXPECT_TRUE(end_descent());
}

}  // namespace

TEST(DefaultRun, ShowsAndSoundsAsItAlwaysHas)
{
   const char *state = getenv("XDG_STATE_HOME");
   std::string saved = state ? state : "";
   setenv("XDG_STATE_HOME", "/dev/null/state", 1);
   /* Of this process alone: two runs of the tests side by side share /tmp. */
   std::string log = (fs::temp_directory_path() /
                      ("vorago-default-run-" + std::to_string(getpid()) + ".log")).string();

   fresh_game();
   requests_clear();
   kept_scores_fresh_start();
   ::testing::internal::CaptureStderr();
   bool opened = session_open();
   srand(20261217);
   game_reset();
   test_log_start(log.c_str());
   screen_hash = 14695981039346656037ull;
   if (opened)
      play();
   EXPECT_TRUE(session_close());
   test_log_stop();
   std::string said = ::testing::internal::GetCapturedStderr();
   if (state)
      setenv("XDG_STATE_HOME", saved.c_str(), 1);
   else
      unsetenv("XDG_STATE_HOME");
   release_keys();
   requests_clear();
   game.quit_requested = false;
   ASSERT_TRUE(opened);
   EXPECT_EQ(said, "vorago: /dev/null/state/vorago: cannot keep the descent (Not a directory)\n");

   std::string lines = read_file(log);
   fs::remove(log);
   size_t n = 0;
   for (char c : lines)
      n += c == '\n';
   uint64_t log_hash = fnv_bytes(14695981039346656037ull,
                                 (const unsigned char *)lines.data(), lines.size());
   EXPECT_EQ(n, 376u);
   EXPECT_EQ(log_hash, 0x44afe584f5d28f22ull) << std::hex << log_hash;
   EXPECT_EQ(screen_hash, 0xe3b8147686108aefull) << std::hex << screen_hash;
}
