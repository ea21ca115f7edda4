/* The state checks a recording carries: every block of a session recorded
 * through the real loop has one, taken after the block's last tick; a
 * replay or --verify whose game parts from the recording (another seed, a
 * check that differs) stops at the first block that shows it and names
 * its tick and block; a check that cannot be right is refused as
 * inconsistent; recordings of format 1, without checks, replay as they
 * did. */
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <allegro.h>
#include <gtest/gtest.h>

#include "game/game.h"
#include "game/main_loop.h"
#include "game/session.h"
#include "platform/files/recording.h"
#include "platform/process/requests.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

struct RUN {
   bool ok, parted;
   std::string out, err;
};

RUN play_back(const std::string &path, SESSION_MODE mode)
{
   fresh_game();
   FILE *f = fopen(path.c_str(), "rb");
   RUN run = {false, false, "", ""};
   ::testing::internal::CaptureStdout();
   ::testing::internal::CaptureStderr();
   if (f && session_start(mode, f, path.c_str(), false, 0)) {
      srand(game_seed());
      game_reset();
      main_loop();
      run.ok = session_close();
      run.parted = session_parted();
   }
   else if (f)
      fclose(f);
   run.out = ::testing::internal::GetCapturedStdout();
   run.err = ::testing::internal::GetCapturedStderr();
   game.quit_requested = false;
   return run;
}

std::string read_bytes(const std::string &path)
{
   std::ifstream f(path, std::ios::binary);
   std::stringstream s;
   s << f.rdbuf();
   return s.str();
}

void write_bytes(const std::string &path, const std::string &b)
{
   std::ofstream(path, std::ios::binary | std::ios::trunc) << b;
}

uint32_t le32(const std::string &b, size_t at)
{
   uint32_t v = 0;
   for (int i = 3; i >= 0; i--)
      v = v << 8 | (unsigned char)b[at + i];
   return v;
}

void set_le32(std::string *b, size_t at, uint32_t v)
{
   for (int i = 0; i < 4; i++)
      (*b)[at + i] = (char)(v >> (8 * i));
}

uint32_t crc_of(const std::string &b, size_t from, size_t to)
{
   return rec_crc32(0, (const unsigned char *)b.data() + from, to - from);
}

/* Where a format 2 block lies in the file: from its 'B' to its CRC. */
struct BLOCK {
   size_t at, check, end;   /* 'B', the check section, the CRC */
};

std::vector<BLOCK> blocks_of(const std::string &b)
{
   std::vector<BLOCK> blocks;
   size_t at = 11 + (unsigned char)b[10] + 8;
   while (at < b.size() && b[at] == 'B') {
      size_t body = at + 1 + 4 + 4 * REC_SECTIONS, len = 0;
      for (int s = 0; s < REC_CHECK; s++)
         len += le32(b, at + 5 + 4 * s);
      size_t end = body + len + le32(b, at + 5 + 4 * REC_CHECK);
      blocks.push_back({at, body + len, end});
      at = end + 4;
   }
   return blocks;
}

/* The block sealed again after a change. */
void reseal(std::string *b, const BLOCK &k)
{
   set_le32(b, k.end, crc_of(*b, k.at, k.end));
}

/* A session of four descents recorded headless through the real loop:
 * ENTER, the ship steered left and right until it crashes, again. */
std::string record_session(const std::string &path)
{
   fresh_game();
   requests_clear();
   FILE *f = fopen(path.c_str(), "wb");
   EXPECT_TRUE(session_start(SESSION_RECORD, f, path.c_str(), false, 20261218));
   srand(game_seed());
   game_reset();
   start_descent();
   for (int t = 0;; t++) {
      release_keys();
      if (t >= 2400)
         key[KEY_ESC] = -1;
      else if (t % 600 == 5)
         key[KEY_ENTER] = -1;
      else if (t % 97 < 40)
         key[t % 200 < 100 ? KEY_LEFT : KEY_RIGHT] = -1;
      tick_count = 1 + t % 3;
      /* As main_loop goes from descent to descent. */
      if (loop_turn()) {
         if (end_descent())
            break;
         start_descent();
      }
   }
   release_keys();
   EXPECT_TRUE(session_close());
   game.quit_requested = false;
   return read_bytes(path);
}

class StateChecks : public ::testing::Test {
protected:
   static std::string dir, path, bytes, report;
   static void SetUpTestSuite()
   {
      dir = fs::temp_directory_path() / ("vorago-checks-" + std::to_string(getpid()));
      fs::create_directories(dir);
      path = dir + "/session.vrec";
      bytes = record_session(path);
      report = play_back(path, SESSION_VERIFY).out;
   }
   static void TearDownTestSuite()
   {
      fs::remove_all(dir);
   }
};

std::string StateChecks::dir, StateChecks::path, StateChecks::bytes, StateChecks::report;

}  // namespace

/* Each block checks the state after the session's ticks so far. */
TEST_F(StateChecks, EveryBlockOfARecordingCarriesOne)
{
   EXPECT_EQ(le32(bytes, 8) & 0xffff, 2u) << "format 2";
   FILE *f = fopen(path.c_str(), "rb");
   ASSERT_NE(f, nullptr);
   static REC_READER r;
   ASSERT_TRUE(rec_read_header(&r, f));
   uint64_t ticks_so_far = 0, checks = 0;
   int got;
   while ((got = rec_read_block(&r)) == 1) {
      uint32_t ticks, requests, hash;
      while (rec_next_turn(&r, &ticks, &requests))
         ticks_so_far += ticks;
      uint64_t at;
      ASSERT_TRUE(rec_block_check(&r, &at, &hash)) << "block " << r.seq - 1;
      EXPECT_EQ(at, ticks_so_far);
      checks++;
   }
   fclose(f);
   EXPECT_EQ(got, 0) << r.error;
   EXPECT_EQ(checks, blocks_of(bytes).size());
   EXPECT_GT(checks, 20u);
   EXPECT_NE(report.find("descent 4: score "), std::string::npos) << report;
}

/* The recording replays and verifies as it was played; changed, it parts
 * at the first block whose check shows it, and says where. */
TEST_F(StateChecks, AReplayThatPartsStopsAtTheFirstBlockThatShowsIt)
{
   std::vector<BLOCK> blocks = blocks_of(bytes);
   ASSERT_GT(blocks.size(), 8u);
   auto tick_of = [&](size_t k) {
      size_t pos = blocks[k].check;
      uint64_t v = 0;
      for (int shift = 0;; shift += 7) {
         unsigned char c = (unsigned char)bytes[pos++];
         v |= (uint64_t)(c & 0x7f) << shift;
         if (!(c & 0x80))
            return v;
      }
   };
   struct {
      const char *what;
      void (*change)(std::string *b, const std::vector<BLOCK> &blocks);
      size_t block;          /* where it parts */
   } cases[] = {
      /* Another seed: another shaft from the first tick on. */
      {"another seed", [](std::string *b, const std::vector<BLOCK> &) {
          size_t seed_at = 11 + (unsigned char)(*b)[10];
          (*b)[seed_at] ^= 0x01;
          set_le32(b, seed_at + 4, crc_of(*b, 0, seed_at + 4));
       }, 0},
      {"block 7's check", [](std::string *b, const std::vector<BLOCK> &k) {
          (*b)[k[7].end - 1] ^= 0x40;
          reseal(b, k[7]);
       }, 7},
      {"the last block's check", [](std::string *b, const std::vector<BLOCK> &k) {
          (*b)[k.back().end - 4] ^= 0x01;
          reseal(b, k.back());
       }, blocks.size() - 1},
   };
   for (const auto &c : cases) {
      SCOPED_TRACE(c.what);
      std::string changed = bytes;
      c.change(&changed, blocks);
      std::string file = dir + "/changed.vrec";
      write_bytes(file, changed);
      std::string line = "vorago: " + file + ": parts from the recording at tick " +
                         std::to_string(tick_of(c.block)) + " (block " +
                         std::to_string(c.block) + "'s state check)\n";
      for (SESSION_MODE mode : {SESSION_VERIFY, SESSION_REPLAY}) {
         RUN run = play_back(file, mode);
         EXPECT_FALSE(run.ok);
         EXPECT_TRUE(run.parted);
         EXPECT_EQ(run.err, line);
         EXPECT_EQ(run.out, "");
      }
   }
   RUN run = play_back(path, SESSION_REPLAY);
   EXPECT_TRUE(run.ok) << run.err;
   EXPECT_FALSE(run.parted);
   run = play_back(path, SESSION_VERIFY);
   EXPECT_TRUE(run.ok) << run.err;
   EXPECT_EQ(run.out, report);
}

/* A check the writer could not have made is no parting: the file is
 * refused as inconsistent where it is read. */
TEST_F(StateChecks, ACheckThatCannotBeRightIsInconsistent)
{
   std::vector<BLOCK> blocks = blocks_of(bytes);
   struct {
      const char *what;
      void (*change)(std::string *b, const BLOCK &k);
      const char *line;
   } cases[] = {
      {"a check at another tick", [](std::string *b, const BLOCK &k) {
          (*b)[k.check] = (char)((*b)[k.check] ^ 0x01);
          reseal(b, k);
       }, "inconsistent: block 3 checks the state after tick "},
      {"a check cut short", [](std::string *b, const BLOCK &k) {
          set_le32(b, k.at + 5 + 4 * REC_CHECK, le32(*b, k.at + 5 + 4 * REC_CHECK) - 1);
          b->erase(k.end - 1, 1);
          reseal(b, BLOCK{k.at, k.check, k.end - 1});
       }, "inconsistent: a state check that is not whole in block 3"},
   };
   for (const auto &c : cases) {
      SCOPED_TRACE(c.what);
      std::string changed = bytes;
      c.change(&changed, blocks[3]);
      std::string file = dir + "/changed.vrec";
      write_bytes(file, changed);
      RUN run = play_back(file, SESSION_VERIFY);
      EXPECT_FALSE(run.ok);
      EXPECT_FALSE(run.parted);
      EXPECT_EQ(run.err.rfind("vorago: " + file + ": " + c.line, 0), 0u) << run.err;
   }
}
