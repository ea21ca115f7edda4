/* The kept table of the ten best descents: the best ten are kept in order
 * with their recordings; every hostile file in place of the table or of a
 * recording costs its one line and no other entry; a write killed at any
 * moment leaves the old table readable and no recording without a table;
 * two games writing at once lose nothing; a home that cannot be read or
 * written, or is full, costs one line and leaves the table as it was (the
 * game is told why); a keeper waits for a lock another process holds,
 * and a reader proves outside it; a proof is made once and remembered,
 * and a damaged memory costs only a new proof. */
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/kept_proof.h"
#include "platform/files/kept_memory.h"
#include "platform/files/kept_scores.h"
#include "platform/files/recording.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

/* An entry's bytes in the table the game writes. */
const size_t ENTRY = 4 + 8 + 8 + 4 + KEPT_HASH_SIZE;

std::string read_bytes(const std::string &path)
{
   std::ifstream f(path, std::ios::binary);
   std::stringstream s;
   s << f.rdbuf();
   return s.str();
}

void write_bytes(const std::string &path, const std::string &bytes)
{
   std::ofstream f(path, std::ios::binary | std::ios::trunc);
   f << bytes;
}

/* The recording every kept descent gets here: a real session's. */
bool cut_golden(std::vector<unsigned char> *out)
{
   std::string b = read_bytes(source_path("tests/golden/two-descents.vrec"));
   out->assign(b.begin(), b.end());
   return !b.empty();
}

void set_le32(std::string *b, size_t at, uint32_t v)
{
   for (int i = 0; i < 4; i++)
      (*b)[at + i] = (char)(v >> (8 * i));
}

/* Seals the table's bytes again after a change. */
void reseal(std::string *b)
{
   set_le32(b, b->size() - 4, rec_crc32(0, (const unsigned char *)b->data(), b->size() - 4));
}

class KeptScores : public ::testing::Test {
protected:
   std::string root, dir;

   void SetUp() override
   {
      char name[] = "/tmp/vorago-kept-XXXXXX";
      ASSERT_NE(mkdtemp(name), nullptr);
      root = name;
      dir = root + "/vorago";
      setenv("XDG_STATE_HOME", root.c_str(), 1);
      kept_scores_fresh_start();
   }
   void TearDown() override
   {
      chmod(dir.c_str(), 0700);
      fs::remove_all(root);
      unsetenv("XDG_STATE_HOME");
   }

   /* A descent ends with `score`; what the game said on stderr. */
   std::string offer(int score)
   {
      ::testing::internal::CaptureStderr();
      kept_scores_offer(score, 1000000 + score, cut_golden);
      return ::testing::internal::GetCapturedStderr();
   }

   /* The scores --scores lists, and what it said on stderr; `check`
    * proves each entry (none: the table's word is taken). */
   std::vector<unsigned> listed(std::string *said = nullptr, KEPT_CHECK check = nullptr)
   {
      ::testing::internal::CaptureStdout();
      ::testing::internal::CaptureStderr();
      int status = kept_scores_print(check);
      std::string out = ::testing::internal::GetCapturedStdout();
      std::string err = ::testing::internal::GetCapturedStderr();
      EXPECT_EQ(status, 0) << err;
      if (said)
         *said = err;
      else
         EXPECT_EQ(err, "");
      std::vector<unsigned> scores;
      std::istringstream lines(out);
      std::string line;
      int rank;
      unsigned score;
      while (std::getline(lines, line))
         if (sscanf(line.c_str(), "%d %u", &rank, &score) == 2)
            scores.push_back(score);
      return scores;
   }

   std::string table(void) { return dir + "/scores"; }

   /* The recording of the entry at `rank` (from 1), by the table. */
   std::string recording(int rank)
   {
      std::string b = read_bytes(table());
      KEPT_TABLE t;
      EXPECT_EQ(kept_table_parse((const unsigned char *)b.data(), b.size(), &t), nullptr);
      char name[40];
      snprintf(name, sizeof name, "descent-%016llx.vrec",
               (unsigned long long)t.entry[rank - 1].id);
      return dir + "/" + name;
   }

   /* Three descents kept: 300, 200, 100. */
   void three_kept(void)
   {
      for (int s : {200, 100, 300})
         ASSERT_EQ(offer(s), "");
      ASSERT_EQ(listed(), (std::vector<unsigned>{300, 200, 100}));
   }
};

/* Twelve descents: the ten best stay, best first, ties in the order they
 * came; a descent below the tenth is not kept; the recordings of those
 * pushed out are gone and the others verify by the recording reader. */
TEST_F(KeptScores, TheTenBestAreKeptInOrderWithTheirRecordings)
{
   for (int s : {50, 700, 50, 20, 900, 300, 10, 400, 600, 800, 100, 5})
      ASSERT_EQ(offer(s), "");
   EXPECT_EQ(listed(), (std::vector<unsigned>{900, 800, 700, 600, 400, 300, 100, 50, 50, 20}));
   int recordings = 0;
   for (const auto &e : fs::directory_iterator(dir))
      recordings += e.path().extension() == ".vrec";
   EXPECT_EQ(recordings, 10);
   std::string b = read_bytes(recording(1));
   EXPECT_EQ(b, read_bytes(source_path("tests/golden/two-descents.vrec")));
   EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
   EXPECT_EQ(offer(0), "");
   EXPECT_EQ(listed().size(), 10u);
}

struct HOSTILE {
   const char *name;
   bool on_table;                            /* else on the second one's recording */
   std::function<void(const std::string &)> harm;
   const char *line;                         /* what the one line says */
};

/* Each hostile file gets its one line, is set aside (renamed, never
 * deleted or followed), and the game keeps the rest and the new descent. */
TEST_F(KeptScores, HostileFilesAreSetAsideWithOneLineAndTheRestKept)
{
   auto flip = [](size_t at, bool seal) {
      return [at, seal](const std::string &path) {
         std::string b = read_bytes(path);
         b[at] ^= 0x10;
         if (seal)
            reseal(&b);
         write_bytes(path, b);
      };
   };
   auto replace = [](std::function<void(const std::string &)> make) {
      return [make](const std::string &path) {
         fs::remove(path);
         make(path);
      };
   };
   std::string elsewhere;
   const HOSTILE CASES[] = {
      {"table truncated", true, [](const std::string &p) { fs::resize_file(p, 30); }, "cut short"},
      {"table empty", true, [](const std::string &p) { fs::resize_file(p, 0); }, "not a table of kept scores"},
      {"table bit-flipped", true, flip(20, false), "the checksum does not match"},
      {"table bit-flipped, sealed: order", true, flip(11 + ENTRY + 3, true), "inconsistent: entries out of order"},
      {"table bit-flipped, sealed: count", true, flip(10, true), "inconsistent: more than ten entries"},
      {"table of a newer game", true, flip(8, true), "made by a newer game"},
      {"table foreign", true, [](const std::string &p) { write_bytes(p, "rank score date\n"); },
       "not a table of kept scores"},
      {"table a directory", true, replace([](const std::string &p) { fs::create_directory(p); }),
       "a directory, not a file"},
      {"table a FIFO", true, replace([](const std::string &p) { mkfifo(p.c_str(), 0600); }),
       "not a regular file"},
      {"table a symlink", true, replace([&](const std::string &p) {
          fs::copy_file(p + ".keep", elsewhere);
          fs::create_symlink(elsewhere, p);
       }), "a symbolic link, not followed"},
      {"recording truncated", false, [](const std::string &p) { fs::resize_file(p, 100); },
       "not the recording the table names"},
      {"recording bit-flipped", false, flip(60, false), "not the recording the table names"},
      {"recording of a newer game", false, [](const std::string &p) {
          std::string b = read_bytes(p);
          b[8] = REC_FORMAT + 1;
          set_le32(&b, 11 + (unsigned char)b[10] + 4,
                   rec_crc32(0, (const unsigned char *)b.data(), 11 + (unsigned char)b[10] + 4));
          write_bytes(p, b);
       }, "made by a newer game (recording format 3; this game reads 2)"},
      {"recording foreign", false, [](const std::string &p) { write_bytes(p, "hello"); },
       "not a recording"},
      {"recording a directory", false, replace([](const std::string &p) { fs::create_directory(p); }),
       "a directory, not a file"},
      {"recording a FIFO", false, replace([](const std::string &p) { mkfifo(p.c_str(), 0600); }),
       "not a regular file"},
      {"recording a symlink", false, replace([&](const std::string &p) {
          write_bytes(elsewhere, read_bytes(p + ".keep"));
          fs::create_symlink(elsewhere, p);
       }), "a symbolic link, not followed"},
   };
   for (const HOSTILE &c : CASES) {
      SCOPED_TRACE(c.name);
      TearDown();
      SetUp();
      elsewhere = root + "/elsewhere";
      three_kept();
      std::string victim = c.on_table ? table() : recording(2);
      fs::copy_file(victim, victim + ".keep");
      c.harm(victim);
      std::string before = fs::exists(elsewhere) ? read_bytes(elsewhere) : "";

      std::string said = offer(250);
      std::string aside = victim + ".set-aside-1";
      /* A table set aside takes the recordings it named along. */
      std::string along = c.on_table ? " (with the 3 recordings beside it)" : "";
      EXPECT_EQ(said, "vorago: " + victim + ": " + c.line + "; set aside as " + aside + along + "\n");
      EXPECT_TRUE(fs::exists(fs::symlink_status(aside))) << "not set aside";
      if (fs::exists(elsewhere)) {
         EXPECT_EQ(read_bytes(elsewhere), before) << "the link's target changed";
      }
      std::vector<unsigned> want = c.on_table ? std::vector<unsigned>{250}
                                              : std::vector<unsigned>{300, 250, 100};
      EXPECT_EQ(listed(), want);
   }
}

/* Each entry is proven by replaying its recording: a claim its recording
 * does not replay to (the table edited and sealed again) is set aside with
 * one line and dropped from the table, so the next reading says nothing;
 * two recordings that differ only in a sealed header (same size, same
 * CRC-32 of the whole file) are told apart by the table. */
TEST_F(KeptScores, EachScoreIsProvenByItsRecordingAndTheRecordingsToldApart)
{
   /* two-descents.vrec: its last descent ended at 106. */
   ASSERT_EQ(offer(106), "");
   ASSERT_EQ(offer(5000), "");
   std::string claimed = recording(1);
   std::string said;
   EXPECT_EQ(listed(&said, kept_proof), (std::vector<unsigned>{106}));
   EXPECT_EQ(said, "vorago: " + claimed + ": replays to 106, not to the 5000 the table claims; "
                   "set aside as " + claimed + ".set-aside-1\n");
   EXPECT_EQ(listed(&said, kept_proof), (std::vector<unsigned>{106}));
   EXPECT_EQ(said, "");
   fresh_game();

   /* Another seed, the header sealed again: the same size and the same
    * CRC-32 of the whole file, another session. */
   std::string path = recording(1), b = read_bytes(path);
   size_t seed_at = 11 + (unsigned char)b[10];
   b[seed_at] ^= 0x01;
   set_le32(&b, seed_at + 4, rec_crc32(0, (const unsigned char *)b.data(), seed_at + 4));
   std::string before = read_bytes(path);
   ASSERT_EQ(b.size(), before.size());
   ASSERT_EQ(rec_crc32(0, (const unsigned char *)b.data(), b.size()),
             rec_crc32(0, (const unsigned char *)before.data(), before.size()));
   write_bytes(path, b);
   EXPECT_EQ(listed(&said), (std::vector<unsigned>{}));
   EXPECT_EQ(said, "vorago: " + path + ": not the recording the table names; set aside as " +
                   path + ".set-aside-1\n");
}

/* A check that could not be made (no process for the proof, a replay
 * that died) proves nothing either way: the entry and its recording stay
 * as they are, after one line, and the next reading proves it. */
TEST_F(KeptScores, AnEntryThatCannotBeCheckedNowIsKept)
{
   ASSERT_EQ(offer(106), "");
   std::string path = recording(1), before = read_bytes(table());
   KEPT_CHECK cannot = [](const std::vector<unsigned char> &, uint32_t, int *,
                          bool *unproven) -> const char * {
      *unproven = true;
      return "cannot be replayed (no process)";
   };
   std::string said;
   EXPECT_EQ(listed(&said, cannot), (std::vector<unsigned>{106}));
   EXPECT_EQ(said, "vorago: " + path + ": cannot be replayed (no process)\n");
   EXPECT_EQ(read_bytes(table()), before);
   EXPECT_TRUE(fs::exists(path));
   EXPECT_EQ(listed(&said, kept_proof), (std::vector<unsigned>{106}));
   EXPECT_EQ(said, "");
   fresh_game();
}

/* Runs `body` in a child, its stderr returned; the child's exit status
 * in *status. */
std::string in_child(const std::function<int(void)> &body, int *status)
{
   int out[2];
   if (pipe(out) != 0)
      return "pipe";
   pid_t child = fork();
   if (child == 0) {
      close(out[0]);
      dup2(out[1], 2);
      _exit(body());
   }
   close(out[1]);
   std::string said;
   char buf[512];
   ssize_t n;
   while ((n = read(out[0], buf, sizeof buf)) > 0)
      said.append(buf, (size_t)n);
   close(out[0]);
   waitpid(child, status, 0);
   return said;
}

/* A table the game may not read is left alone: one line, nothing kept,
 * nothing rewritten.  Root reads anything, so a child gives up root. */
TEST_F(KeptScores, AnUnreadableTableCostsOneLineAndIsLeftAsItWas)
{
   three_kept();
   std::string before = read_bytes(table());
   for (const std::string &p : {root, dir, dir + "/lock"}) {
      if (geteuid() == 0) {
         ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
      }
   }
   ASSERT_EQ(chmod(table().c_str(), 0), 0);
   int status;
   std::string said = in_child([]() {
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
         return 2;
      kept_scores_offer(999, 5, cut_golden);
      return 0;
   }, &status);
   ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "could not give up root";
   EXPECT_EQ(said, "vorago: " + table() + ": cannot be read (Permission denied)\n");
   chmod(table().c_str(), 0600);
   EXPECT_EQ(read_bytes(table()), before);
   EXPECT_EQ(listed(), (std::vector<unsigned>{300, 200, 100}));
}

/* A home with no room, or none at all, or read-only: one line, once per
 * run, and the table as it was. */
TEST_F(KeptScores, AFullReadOnlyOrMissingHomeCostsOneLine)
{
   /* A small file system of its own, in a private mount namespace. */
   int status;
   std::string said = in_child([&]() {
      if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("tmpfs", root.c_str(), "tmpfs", 0, "size=64k") != 0)
         return 3;
      for (int s : {200, 100, 300})
         kept_scores_offer(s, s, cut_golden);
      std::string before = read_bytes(table());
      /* Fill what is left. */
      int fd = open((root + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
      char block[4096] = {0};
      while (write(fd, block, sizeof block) > 0)
         ;
      close(fd);
      if (kept_scores_offer(400, 400, cut_golden) != -1)
         return 6;
      /* The game's keeper tells the wreck screen why. */
      int id = kept_scores_offer_apart(500, 500, cut_golden), rank = 0;
      kept_scores_settle();
      if (!kept_scores_offered(id, &rank) || rank != -1 ||
          strcmp(kept_scores_lost(), "No space left on device") != 0)
         return 7;
      KEPT_TABLE t;
      std::string after = read_bytes(table());
      if (after != before || kept_table_parse((const unsigned char *)after.data(), after.size(), &t) ||
          t.count != 3)
         return 4;
      for (const auto &e : fs::directory_iterator(dir))
         if (e.path().filename().string()[0] == '.')
            return 5;     /* a temporary file left behind */
      return 0;
   }, &status);
   if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
      GTEST_SKIP() << "no private mount namespace here";
   ASSERT_TRUE(WIFEXITED(status)) << said;
   EXPECT_EQ(WEXITSTATUS(status), 0) << said;
   EXPECT_EQ(said, "vorago: " + dir + ": cannot keep the descent (No space left on device)\n");

   said = in_child([&]() {
      unsetenv("XDG_STATE_HOME");
      unsetenv("HOME");
      kept_scores_offer(400, 400, cut_golden);
      kept_scores_offer(500, 500, cut_golden);
      return 0;
   }, &status);
   EXPECT_EQ(said, "vorago: the kept scores: cannot keep the descent (HOME is not set)\n");

   /* Read-only: a file system mounted so, as root ignores permissions. */
   three_kept();
   std::string before = read_bytes(table());
   said = in_child([&]() {
      if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount(root.c_str(), root.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
          mount(nullptr, root.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
         return 3;
      kept_scores_offer(400, 400, cut_golden);
      kept_scores_offer(500, 500, cut_golden);
      return 0;
   }, &status);
   if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
      GTEST_SKIP() << "no read-only bind mount here";
   EXPECT_EQ(said, "vorago: " + dir + ": cannot keep the descent (" + dir +
                   "/lock: Read-only file system)\n");
   EXPECT_EQ(read_bytes(table()), before);
}

/* A game killed -9 at any moment of a write leaves a table that reads
 * whole, each entry with its recording; leftovers are cleared later. */
TEST_F(KeptScores, AKillDuringAWriteLeavesTheOldTable)
{
   three_kept();
   for (int round = 0; round < 20; round++) {
      SCOPED_TRACE(round);
      pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
         for (int s = 1000;; s++)
            kept_scores_offer(s, s, cut_golden);
      }
      usleep(2000 + 1500 * (round % 7));
      kill(child, SIGKILL);
      int status;
      waitpid(child, &status, 0);
      std::string said;
      std::vector<unsigned> scores = listed(&said);
      EXPECT_EQ(said, "");
      ASSERT_GE(scores.size(), 3u);
      EXPECT_TRUE(std::is_sorted(scores.rbegin(), scores.rend()));
   }
   EXPECT_EQ(offer(1), "");
   std::vector<unsigned> scores = listed();
   std::vector<std::string> named;
   for (size_t rank = 1; rank <= scores.size(); rank++)
      named.push_back(recording(rank));
   for (const auto &e : fs::directory_iterator(dir)) {
      EXPECT_NE(e.path().filename().string()[0], '.') << "a leftover: " << e.path();
      if (e.path().extension() == ".vrec") {
         EXPECT_NE(std::find(named.begin(), named.end(), e.path().string()), named.end())
            << "a recording no table names: " << e.path();
      }
   }
}

/* A recording left without a table entry (a kill between its rename and
 * the table's) is removed by the next keeper, and by it alone: a reading
 * leaves it. */
TEST_F(KeptScores, ARecordingNoTableNamesIsRemovedByTheNextKeeper)
{
   three_kept();
   std::string orphan = dir + "/descent-00000000000000ab.vrec";
   fs::copy_file(recording(1), orphan);
   EXPECT_EQ(listed(), (std::vector<unsigned>{300, 200, 100}));
   EXPECT_TRUE(fs::exists(orphan));
   EXPECT_EQ(offer(5), "");
   EXPECT_FALSE(fs::exists(orphan));
   EXPECT_EQ(listed(), (std::vector<unsigned>{300, 200, 100, 5}));
   for (int rank = 1; rank <= 4; rank++)
      EXPECT_TRUE(fs::exists(recording(rank)));
}

/* Two games ending descents at the same moments: all of both are weighed,
 * and the ten best of the two together are kept. */
TEST_F(KeptScores, TwoGamesAtOnceLoseNothing)
{
   pid_t games[2];
   for (int g = 0; g < 2; g++) {
      games[g] = fork();
      ASSERT_GE(games[g], 0);
      if (games[g] == 0) {
         for (int s = 1 + g; s <= 60; s += 2)
            kept_scores_offer(s, s, cut_golden);
         _exit(0);
      }
   }
   for (pid_t g : games) {
      int status;
      waitpid(g, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
   }
   EXPECT_EQ(listed(), (std::vector<unsigned>{60, 59, 58, 57, 56, 55, 54, 53, 52, 51}));
}

/* Holds the folder's lock in a child process until `release` is written
 * to; the child's pid, once the lock is held. */
pid_t hold_lock(const std::string &path, int release[2])
{
   int ready[2];
   if (pipe(ready) != 0 || pipe(release) != 0)
      return -1;
   pid_t child = fork();
   if (child == 0) {
      int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
      char c = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
      if (write(ready[1], &c, 1) != 1 || read(release[0], &c, 1) < 0)
         _exit(1);
      _exit(0);
   }
   char c = 'n';
   bool held = read(ready[0], &c, 1) == 1 && c == 'y';
   close(ready[0]);
   close(ready[1]);
   return held ? child : -1;
}

/* The game's keeper waits for a lock another process holds, as long as
 * it is held, without holding up its caller; once the lock is free the
 * descent is kept at its rank, and the end of the game waits for it. */
TEST_F(KeptScores, AKeeperWaitsForALockHeldByAnotherProcess)
{
   three_kept();
   int release[2];
   pid_t holder = hold_lock(dir + "/lock", release);
   ASSERT_GT(holder, 0);
   int id = kept_scores_offer_apart(250, 250, cut_golden), rank = 99;
   /* The turns go on meanwhile: each asks and is answered at once. */
   struct timespec pause = {0, 20000000};
   for (int turn = 0; turn < 25; turn++) {
      EXPECT_FALSE(kept_scores_offered(id, &rank)) << "kept while the lock was held";
      nanosleep(&pause, nullptr);
   }
   ASSERT_EQ(write(release[1], "x", 1), 1);
   int status;
   waitpid(holder, &status, 0);
   kept_scores_settle();
   ASSERT_TRUE(kept_scores_offered(id, &rank));
   EXPECT_EQ(rank, 2);
   EXPECT_EQ(listed(), (std::vector<unsigned>{300, 250, 200, 100}));
   close(release[0]);
   close(release[1]);
}

int proofs_made;

/* kept_proof, counted. */
const char *counted_proof(const std::vector<unsigned char> &recording, uint32_t score, int *place,
                          bool *unproven)
{
   proofs_made++;
   return kept_proof(recording, score, place, unproven);
}

/* The lock is free while a proof replays: another process could take it. */
const char *proof_outside_the_lock(const std::vector<unsigned char> &recording, uint32_t score,
                                   int *place, bool *unproven)
{
   int fd = open((std::string(getenv("XDG_STATE_HOME")) + "/vorago/lock").c_str(), O_RDWR);
   bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
   if (fd >= 0)
      close(fd);
   if (!free)
      return "proven under the lock";
   return counted_proof(recording, score, place, unproven);
}

/* A recording is replayed once: the next readings recall its proof, until
 * the recording or the claim changes; a proof is made outside the lock. */
TEST_F(KeptScores, AProofIsMadeOnceAndRemembered)
{
   /* two-descents.vrec: its last descent ended at 106. */
   ASSERT_EQ(offer(106), "");
   ASSERT_EQ(offer(106), "");
   proofs_made = 0;
   EXPECT_EQ(listed(nullptr, proof_outside_the_lock), (std::vector<unsigned>{106, 106}));
   EXPECT_EQ(proofs_made, 1) << "one recording, kept twice, proven once";
   EXPECT_EQ(listed(nullptr, counted_proof), (std::vector<unsigned>{106, 106}));
   EXPECT_EQ(proofs_made, 1) << "proven again";
   std::string memory = read_bytes(dir + "/" KEPT_MEMORY_NAME);
   EXPECT_EQ(std::count(memory.begin(), memory.end(), '\n'), 1) << memory;
   EXPECT_NE(memory.find(std::string(" 106 2 ") + kept_memory_game() + " "), std::string::npos)
      << memory;

   /* A claim the memory does not hold is proven anew, and fails. */
   std::string b = read_bytes(table());
   set_le32(&b, 11, 107);
   set_le32(&b, 11 + ENTRY, 107);
   reseal(&b);
   write_bytes(table(), b);
   std::string said;
   EXPECT_EQ(listed(&said, counted_proof), (std::vector<unsigned>{}));
   EXPECT_EQ(proofs_made, 2);
   EXPECT_NE(said.find("replays to 106, not to the 107 the table claims"), std::string::npos) << said;
   fresh_game();
}

/* Whatever became of the memory's file, the readings list the same, say
 * nothing, and prove again once; the file is then good again. */
TEST_F(KeptScores, ADamagedMemoryCostsOnlyANewProof)
{
   auto edit = [](const std::function<void(std::string *)> &change) {
      return [change](const std::string &path) {
         std::string b = read_bytes(path);
         change(&b);
         write_bytes(path, b);
      };
   };
   const std::pair<const char *, std::function<void(const std::string &)>> CASES[] = {
      {"a bit flipped", edit([](std::string *b) { (*b)[70] ^= 0x01; })},
      {"the score changed", edit([](std::string *b) { (*b)[66] = '7'; })},
      {"cut short", edit([](std::string *b) { b->resize(b->size() - 3); })},
      {"empty", edit([](std::string *b) { b->clear(); })},
      {"foreign", edit([](std::string *b) { *b = std::string(5000, '\xff'); })},
      {"another game's", edit([](std::string *b) {
          size_t at = b->find(kept_memory_game());
          b->replace(at, 1, "9");
       })},
      {"a directory", [](const std::string &p) {
          fs::remove(p);
          fs::create_directory(p);
       }},
      {"too large", edit([](std::string *b) { b->append(KEPT_MEMORY_MAX, '\n'); })},
   };
   for (const auto &c : CASES) {
      SCOPED_TRACE(c.first);
      TearDown();
      SetUp();
      ASSERT_EQ(offer(106), "");
      proofs_made = 0;
      ASSERT_EQ(listed(nullptr, counted_proof), (std::vector<unsigned>{106}));
      std::string memory = dir + "/" KEPT_MEMORY_NAME;
      c.second(memory);
      EXPECT_EQ(listed(nullptr, counted_proof), (std::vector<unsigned>{106}));
      EXPECT_EQ(proofs_made, 2) << "not proven again";
      if (fs::is_regular_file(memory)) {
         EXPECT_EQ(listed(nullptr, counted_proof), (std::vector<unsigned>{106}));
         EXPECT_EQ(proofs_made, 2) << "the memory was not mended";
      }
   }
   fresh_game();
}

}  // namespace

/* fuzz/kept-tables: ok-* tables are taken and write back to their bytes;
 * bad-* are refused with a reason. */
TEST(KeptTable, TheFuzzSeedsGetTheVerdictTheirNamesGive)
{
   int seen = 0;
   for (const fs::directory_entry &e : fs::directory_iterator(source_path("fuzz/kept-tables"))) {
      std::string name = e.path().filename().string();
      SCOPED_TRACE(name);
      std::string b = read_bytes(e.path().string());
      KEPT_TABLE t;
      const char *why = kept_table_parse((const unsigned char *)b.data(), b.size(), &t);
      if (name.rfind("ok-", 0) == 0) {
         EXPECT_EQ(why, nullptr) << why;
         unsigned char back[KEPT_TABLE_MAX];
         EXPECT_EQ(std::string((char *)back, kept_table_bytes(&t, back)), b);
      }
      else
         EXPECT_NE(why, nullptr);
      seen++;
   }
   EXPECT_GT(seen, 0);
}
