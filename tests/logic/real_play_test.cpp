/* Real play as the regression suite: every session of tests/play/, played
 * by tools/play_session.sh in a real window with real keys and a virtual
 * pad, verifies to what --verify printed when it was made, block by block
 * through its state checks.  A change that alters play stops a session at
 * the first block where it parts from its recording. */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/main_loop.h"
#include "game/session.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path &path)
{
   std::ifstream f(path, std::ios::binary);
   std::stringstream s;
   s << f.rdbuf();
   return s.str();
}

}  // namespace

TEST(RealPlay, EverySessionVerifiesToWhatItPrintedWhenItWasPlayed)
{
   std::set<fs::path> sessions;
   for (const fs::directory_entry &e : fs::directory_iterator(source_path("tests/play")))
      if (e.path().extension() == ".vrec")
         sessions.insert(e.path());
   EXPECT_GE(sessions.size(), 8u);
   for (const fs::path &path : sessions) {
      SCOPED_TRACE(path.string());
      fs::path expected = path;
      expected.replace_extension(".verify");
      ASSERT_TRUE(fs::exists(expected)) << "each session has its --verify output beside it";
      fresh_game();
      FILE *f = fopen(path.c_str(), "rb");
      ASSERT_NE(f, nullptr);
      ::testing::internal::CaptureStdout();
      ::testing::internal::CaptureStderr();
      bool ok = false;
      if (session_start(SESSION_VERIFY, f, path.c_str(), false, 0)) {
         srand(game_seed());
         game_reset();
         main_loop();
         ok = session_close();
      }
      std::string out = ::testing::internal::GetCapturedStdout();
      std::string err = ::testing::internal::GetCapturedStderr();
      game.quit_requested = false;
      EXPECT_TRUE(ok);
      EXPECT_EQ(err, "");
      EXPECT_EQ(out, read_text(expected));
   }
}
