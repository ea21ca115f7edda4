/* Recorded sessions: the golden runs of tests/golden replay through the
 * real loop to the same scores, final state, frames and sound calls, both
 * drawn (as --replay) and undrawn (as --verify); any key read sequence,
 * keys changing between reads in one tick included, comes back exactly;
 * every recording the fuzz target keeps (fuzz/recordings) gets the
 * verdict its name gives; and a session of real play (tests/play/)
 * replays through the window to the frames and sound calls it made when
 * it was played. */
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nettle/sha2.h>

#include "game/game.h"
#include "game/input.h"
#include "game/main_loop.h"
#include "game/session.h"
#include "platform/files/recording.h"
#include "platform/process/requests.h"
#include "platform/process/test_log.h"
#include "platform/sound/sound.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

struct RUN {
   bool ok;
   std::string out, err;
};

/* A recording played through main_loop, as --verify or as --replay
 * without waiting for a clock. */
RUN play_back(const std::string &path, SESSION_MODE mode)
{
   fresh_game();
   FILE *f = fopen(path.c_str(), "rb");
   EXPECT_NE(f, nullptr) << path;
   RUN run;
   ::testing::internal::CaptureStdout();
   ::testing::internal::CaptureStderr();
   if (f && session_start(mode, f, path.c_str(), false, 0)) {
      srand(game_seed());
      game_reset();
      main_loop();
      run.ok = session_close();
   }
   else {
      run.ok = false;
      if (f)
         fclose(f);
   }
   run.out = ::testing::internal::GetCapturedStdout();
   run.err = ::testing::internal::GetCapturedStderr();
   return run;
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

uint64_t fnv(const std::string &s)
{
   uint64_t h = 14695981039346656037ull;
   for (unsigned char c : s)
      h = (h ^ c) * 1099511628211ull;
   return h;
}

struct GOLDEN {
   const char *name;
   const char *scores;       /* what --verify prints */
   int mode, score, high_score, descent_ticks;   /* high_score: the loop folds an
                                                    unfinished descent in on its way out */
   float ship_x, ship_y;
   int drift_right;
   size_t log_lines;         /* frames, sound calls and descent ends */
   uint64_t log_hash;
};

const GOLDEN GOLDEN_RUNS[] = {
   {"two-descents",
    "descent 1: score 279, new best\ndescent 2: score 106\nbest: 279\n",
    MODE_FLYING, 106, 279, 106, 320.0f, 290.9375f, 1, 990, 0x2d1e94d582660808ull},
   {"held-enter-and-bursts",
    "descent 1: score 196, new best\nbest: 196\n",
    MODE_WRECKED, 196, 196, 257, 503.77005f, 432.0f, 0, 317, 0x24feeba336eace2eull},
   {"ends-mid-descent",
    "descent 1: score 200, unfinished\nbest: 0\n",
    MODE_FLYING, 200, 200, 200, 320.0f, 51.875f, 1, 411, 0x49b37fa6d3eca7caull},
};

/* A session recorded through the real loop into `rec`, its frames and
 * sound calls logged to `log`. */
void start_recording(const std::string &rec, const std::string &log, unsigned seed)
{
   fresh_game();
   requests_clear();
   FILE *f = fopen(rec.c_str(), "wb");
   ASSERT_TRUE(session_start(SESSION_RECORD, f, rec.c_str(), false, seed));
   srand(game_seed());
   game_reset();
   test_log_start(log.c_str());
}

/* One turn of the loop with `ticks` pending, only `held` down (0: none)
 * and `request` (0: none) raised first. */
bool live_turn(int ticks, int held, int request)
{
   release_keys();
   if (held)
      key[held] = -1;
   if (request)
      request_raise(request);
   tick_count = ticks;
   return loop_turn();
}

/* The recording replays (unpaced) to the frames and sound calls the live
 * session logged. */
void expect_replay_repeats(const std::string &rec, const std::string &live_log,
                           const std::string &replay_log)
{
   test_log_start(replay_log.c_str());
   RUN replay = play_back(rec, SESSION_REPLAY);
   test_log_stop();
   EXPECT_TRUE(replay.ok) << replay.err;
   EXPECT_EQ(read_file(replay_log), read_file(live_log));
   EXPECT_NE(read_file(live_log), "");
}

void expect_final_state(const GOLDEN &g)
{
   EXPECT_EQ(game.mode, g.mode);
   EXPECT_EQ(game.score, g.score);
   EXPECT_EQ(game.descent_ticks, g.descent_ticks);
   EXPECT_EQ(game.ship.x, g.ship_x);
   EXPECT_EQ(game.ship.y, g.ship_y);
   EXPECT_EQ(game.shaft.drift_right, g.drift_right);
}

/* The recorded session of one descent that ended with `score` replays to
 * the log it made live and verifies to that score; then everything goes. */
void expect_replays(const std::string &rec, const std::string &live_log,
                    const std::string &replay_log, int score)
{
   expect_replay_repeats(rec, live_log, replay_log);

   RUN verify = play_back(rec, SESSION_VERIFY);
   EXPECT_TRUE(verify.ok) << verify.err;
   EXPECT_EQ(verify.out, "descent 1: score " + std::to_string(score) + ", new best\nbest: " +
                         std::to_string(score) + "\n");
   for (const std::string &p : {rec, live_log, replay_log})
      fs::remove(p);
   release_keys();
   requests_clear();
   game.quit_requested = false;
}

}  // namespace

/* Each golden run, played without drawing and then drawn: the same scores
 * and final state, and the drawn one the same frames and sound calls. */
TEST(GoldenRuns, ReplayToTheSameScoresStateFramesAndSounds)
{
   for (const GOLDEN &g : GOLDEN_RUNS) {
      SCOPED_TRACE(g.name);
      std::string path = source_path((std::string("tests/golden/") + g.name + ".vrec").c_str());

      RUN verify = play_back(path, SESSION_VERIFY);
      EXPECT_TRUE(verify.ok) << verify.err;
      EXPECT_EQ(verify.out, g.scores);
      EXPECT_EQ(verify.err, "");
      expect_final_state(g);

      std::string log = (fs::temp_directory_path() / "vorago-golden.log").string();
      test_log_start(log.c_str());
      RUN replay = play_back(path, SESSION_REPLAY);
      test_log_stop();
      EXPECT_TRUE(replay.ok) << replay.err;
      EXPECT_EQ(replay.out, "");
      expect_final_state(g);
      EXPECT_EQ(game.high_score, g.high_score);
      std::string lines = read_file(log);
      fs::remove(log);
      size_t n = 0;
      for (char c : lines)
         n += c == '\n';
      EXPECT_EQ(n, g.log_lines);
      EXPECT_EQ(fnv(lines), g.log_hash) << std::hex << fnv(lines);
   }
}

std::string sha256_hex(const std::string &bytes)
{
   struct sha256_ctx ctx;
   uint8_t digest[SHA256_DIGEST_SIZE];
   sha256_init(&ctx);
   sha256_update(&ctx, bytes.size(), (const uint8_t *)bytes.data());
   sha256_digest(&ctx, sizeof digest, digest);
   std::string hex;
   char two[3];
   for (uint8_t d : digest) {
      snprintf(two, sizeof two, "%02x", d);
      hex += two;
   }
   return hex;
}

/* The session played with the keyboard alone (no mute, no display change,
 * which a replay does not repeat): drawn in the window, its frames and
 * sound calls are those logged while it was played (tests/play/NAME.frames:
 * their count and SHA-256). */
TEST(RealPlay, ReplaysThroughTheWindowToTheFramesAndSoundsOfThePlay)
{
   std::string path = source_path("tests/play/steering.vrec");
   std::string frames = read_file(source_path("tests/play/steering.frames"));
   std::string log = (fs::temp_directory_path() / "vorago-real-play.log").string();
   fresh_game();
   test_log_start(log.c_str());
   /* The game starts both loops, silent, before its first frame. */
   sound_play(game.snd_hum, 0, 128, 1000, 1);
   sound_play(game.snd_jet, 0, 128, 2000, 1);
   RUN replay = play_back(path, SESSION_REPLAY);
   test_log_stop();
   stop_sample(game.snd_hum);
   stop_sample(game.snd_jet);
   EXPECT_TRUE(replay.ok) << replay.err;
   std::string lines = read_file(log);
   size_t n = 0;
   for (char c : lines)
      n += c == '\n';
   EXPECT_EQ(std::to_string(n) + " " + sha256_hex(lines) + "\n", frames) << "the replay's log: " << log;
   if (!HasFailure())
      fs::remove(log);
   game.quit_requested = false;
}

/* Reads of every kind of pattern: keys flipping between two reads of the
 * same tick, SHIFT, long stretches without a change, turns of 0 to 150
 * ticks across many blocks, the loop's requests now and then.  Replayed,
 * each read returns what it got live, whatever the live value is now. */
TEST(RecordedKeys, EveryReadComesBackAsItWasRead)
{
   auto requests = [](size_t t) { return t % 11 == 0 ? (unsigned)(t % 4) : 0u; };
   fresh_game();
   std::string path = (fs::temp_directory_path() / "vorago-reads.vrec").string();
   struct READ { int code; bool down; };
   std::vector<std::vector<READ>> turns;
   std::vector<int> ticks;
   srand(99);
   for (int t = 0; t < 700; t++) {
      int n = t % 50 == 0 ? 150 : t % 7 == 0 ? 0 : 1 + rand() % 3;
      ticks.push_back(n);
      std::vector<READ> reads;
      for (int i = 0; i < n * 9; i++) {
         int code = i % 9 == 8 ? REC_KEY_SHIFT : KEY_LEFT + i % 8;
         bool down = t > 300 && t < 320 ? false : rand() % (t % 3 == 0 ? 2 : 40) == 0;
         reads.push_back({code, down});
      }
      turns.push_back(reads);
   }

   FILE *f = fopen(path.c_str(), "wb");
   ASSERT_TRUE(session_start(SESSION_RECORD, f, path.c_str(), false, 5));
   for (size_t t = 0; t < turns.size(); t++) {
      session_turn_begins();
      ASSERT_EQ(session_requests(requests(t)), requests(t));
      tick_count = ticks[t];
      for (int i = 0; i < ticks[t]; i++) {
         ASSERT_TRUE(session_tick_pending());
         tick_count--;
      }
      ASSERT_FALSE(session_tick_pending());
      for (const READ &r : turns[t])
         ASSERT_EQ(session_key(r.code, r.down), r.down);
   }
   ASSERT_TRUE(session_close());

   f = fopen(path.c_str(), "rb");
   ASSERT_TRUE(session_start(SESSION_VERIFY, f, path.c_str(), false, 0));
   EXPECT_EQ(game_seed(), 5u);
   for (size_t t = 0; t < turns.size(); t++) {
      SCOPED_TRACE(t);
      session_turn_begins();
      /* Live requests other than a quit or close are not the replay's. */
      ASSERT_EQ(session_requests(REQUEST_FOCUS_LOST | REQUEST_CONTINUED), requests(t));
      for (int i = 0; i < ticks[t]; i++)
         ASSERT_TRUE(session_tick_pending());
      ASSERT_FALSE(session_tick_pending());
      for (const READ &r : turns[t])
         ASSERT_EQ(session_key(r.code, !r.down), r.down);
   }
   ::testing::internal::CaptureStdout();
   EXPECT_TRUE(session_close());
   EXPECT_EQ(::testing::internal::GetCapturedStdout(), "best: 0\n");
   fs::remove(path);
   game.quit_requested = false;
}

/* fuzz/recordings: ok-* verify with status 0 and no word on stderr;
 * bad-<reason>-* fail with one line naming the file and the reason; a
 * replay (unpaced) gives each the same verdict and the same line. */
TEST(RecordingReader, EveryKeptInputGetsTheVerdictOfItsName)
{
   const char *reasons[] = {"not-a-recording", "newer", "cut-short", "checksum", "inconsistent"};
   int files = 0;
   for (const fs::directory_entry &e : fs::directory_iterator(source_path("fuzz/recordings"))) {
      std::string name = e.path().filename().string();
      std::string path = e.path().string();
      SCOPED_TRACE(path);
      files++;
      RUN run = play_back(path, SESSION_VERIFY);
      RUN replay = play_back(path, SESSION_REPLAY);
      EXPECT_EQ(replay.ok, run.ok);
      EXPECT_EQ(replay.err, run.err);
      if (name.rfind("ok-", 0) == 0) {
         EXPECT_TRUE(run.ok);
         EXPECT_EQ(run.err, "");
         EXPECT_NE(run.out.find("best: "), std::string::npos);
         continue;
      }
      ASSERT_EQ(name.rfind("bad-", 0), 0u) << "name it ok-*.vrec or bad-<reason>-*.vrec";
      EXPECT_FALSE(run.ok);
      std::string reason;
      for (const char *r : reasons)
         if (name.rfind(std::string("bad-") + r + "-", 0) == 0)
            reason = r;
      ASSERT_NE(reason, "") << "no known reason in the name";
      for (char &c : reason)
         if (c == '-')
            c = ' ';
      std::string prefix = "vorago: " + path + ": ";
      EXPECT_EQ(run.err.rfind(prefix, 0), 0u) << run.err;
      EXPECT_NE(run.err.find(reason, prefix.size()), std::string::npos) << run.err;
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
      /* Only a file cut short may still say what it held. */
      if (reason != "cut short") {
         EXPECT_EQ(run.out, "");
      }
   }
   EXPECT_GT(files, 0);
   game.quit_requested = false;
}

/* A flight paused by the window losing the focus, resumed by P, paused
 * again by P, recorded through the real loop: replayed it shows the same
 * frames (the paused ones among them) and makes the same sound calls, and
 * verified it gives the score the flight reached. */
TEST(RecordedPause, ReplaysTheSameFramesSoundsAndScore)
{
   fs::path dir = fs::temp_directory_path();
   std::string rec = (dir / "vorago-pause.vrec").string();
   std::string live_log = (dir / "vorago-pause-live.log").string();
   std::string replay_log = (dir / "vorago-pause-replay.log").string();

   start_recording(rec, live_log, 11);
   auto turn = live_turn;

   start_descent();
   turn(1, 0, 0);
   EXPECT_FALSE(turn(1, KEY_ENTER, 0));
   ASSERT_TRUE(turn(1, 0, 0));                /* the title ends */
   EXPECT_FALSE(end_descent());
   start_descent();
   for (int i = 0; i < 20; i++)
      turn(i % 4 ? 1 : 2, KEY_RIGHT, 0);
   turn(1, 0, REQUEST_FOCUS_LOST);
   EXPECT_TRUE(game.paused);
   int score = game.score;
   for (int i = 0; i < 3; i++)
      turn(2, KEY_RIGHT, 0);
   EXPECT_EQ(game.score, score);
   turn(1, KEY_P, 0);
   EXPECT_FALSE(game.paused);
   for (int i = 0; i < 10; i++)
      turn(1, KEY_LEFT, 0);
   turn(1, KEY_P, 0);
   EXPECT_TRUE(game.paused);
   turn(1, 0, 0);
   turn(1, KEY_P, 0);
   EXPECT_FALSE(game.paused);
   turn(3, 0, 0);
   ASSERT_TRUE(turn(1, KEY_ESC, 0));
   EXPECT_EQ(game.mode, MODE_FLYING);
   score = game.score;
   EXPECT_TRUE(end_descent());
   EXPECT_TRUE(session_close());
   test_log_stop();

   expect_replays(rec, live_log, replay_log, score);
}

/* Taps that fell between two ticks (press and release reported by the
 * library's callback, never in key[]) are recorded as read in the tick
 * that took them: ENTER starts the flight, P pauses and resumes it, ESC
 * ends it, and the replay does the same at the same ticks. */
TEST(RecordedTaps, ReplayTheSameFramesSoundsAndScore)
{
   fs::path dir = fs::temp_directory_path();
   std::string rec = (dir / "vorago-taps.vrec").string();
   std::string live_log = (dir / "vorago-taps-live.log").string();
   std::string replay_log = (dir / "vorago-taps-replay.log").string();

   start_recording(rec, live_log, 12);
   auto turn = [](int ticks, int tapped) {
      if (tapped) {
         input_key_event(tapped);
         input_key_event(tapped | 0x80);
      }
      tick_count = ticks;
      return loop_turn();
   };

   start_descent();
   turn(2, 0);
   EXPECT_FALSE(turn(3, KEY_ENTER));
   ASSERT_TRUE(turn(1, 0));                   /* the title ends */
   EXPECT_FALSE(end_descent());
   start_descent();
   for (int i = 0; i < 10; i++)
      turn(2, 0);
   turn(3, KEY_P);
   EXPECT_TRUE(game.paused);
   int score = game.score;
   turn(2, 0);
   turn(1, KEY_P);
   EXPECT_FALSE(game.paused);
   EXPECT_EQ(game.score, score);
   turn(2, 0);
   ASSERT_TRUE(turn(4, KEY_ESC));
   score = game.score;
   EXPECT_TRUE(end_descent());
   EXPECT_TRUE(session_close());
   test_log_stop();

   expect_replays(rec, live_log, replay_log, score);
}

/* ESC tapped while ENTER, held on the wreck screen, keeps the restart
 * waiting: the recording keeps it with its turn, the replay ends where
 * the play ended, and the wrecked descent counts. */
TEST(RecordedEscape, WhileEnterIsHeldEndsTheReplayWhereThePlayEnded)
{
   fs::path dir = fs::temp_directory_path();
   std::string rec = (dir / "vorago-escape.vrec").string();
   std::string live_log = (dir / "vorago-escape-live.log").string();
   std::string replay_log = (dir / "vorago-escape-replay.log").string();

   start_recording(rec, live_log, 13);
   start_descent();
   live_turn(1, 0, 0);
   EXPECT_FALSE(live_turn(1, KEY_ENTER, 0));
   ASSERT_TRUE(live_turn(1, 0, 0));           /* the title ends */
   EXPECT_FALSE(end_descent());
   start_descent();
   for (int i = 0; i < 500 && game.mode == MODE_FLYING; i++)
      live_turn(2, KEY_LEFT, 0);
   ASSERT_EQ(game.mode, MODE_WRECKED);
   int score = game.score;
   EXPECT_FALSE(live_turn(1, KEY_ENTER, 0));  /* the restart waits */
   EXPECT_FALSE(live_turn(2, KEY_ENTER, 0));
   release_keys();
   key[KEY_ENTER] = -1;
   input_key_event(KEY_ESC);
   input_key_event(KEY_ESC | 0x80);
   tick_count = 1;
   EXPECT_FALSE(loop_turn());
   ASSERT_TRUE(live_turn(1, KEY_ENTER, 0));
   EXPECT_TRUE(game.quit_requested);
   EXPECT_EQ(game.score, score);
   EXPECT_TRUE(end_descent());
   EXPECT_TRUE(session_close());
   test_log_stop();

   expect_replays(rec, live_log, replay_log, score);
}

/* A descent ended by a quit signal or the close button, recorded through
 * the real loop, is unfinished: in the live session's log, in a replay
 * and in what --verify prints, which counts no best for it. */
TEST(RecordedQuit, EndsTheDescentUnfinished)
{
   fs::path dir = fs::temp_directory_path();
   std::string rec = (dir / "vorago-quit.vrec").string();
   std::string live_log = (dir / "vorago-quit-live.log").string();
   std::string replay_log = (dir / "vorago-quit-replay.log").string();
   for (int request : {REQUEST_QUIT, REQUEST_CLOSE}) {
      SCOPED_TRACE(request);
      start_recording(rec, live_log, 5);
      auto turn = [](int held) { return live_turn(1, held, 0); };
      start_descent();
      turn(0);
      EXPECT_FALSE(turn(KEY_ENTER));
      ASSERT_TRUE(turn(0));                   /* the title ends */
      EXPECT_FALSE(end_descent());
      start_descent();
      for (int i = 0; i < 30; i++)
         ASSERT_FALSE(turn(KEY_UP));
      if (request == REQUEST_QUIT)
         request_quit(SIGTERM);
      ASSERT_TRUE(live_turn(1, 0, request == REQUEST_QUIT ? 0 : request));
      std::string unfinished = "descent 1: score " + std::to_string(game.score) + ", unfinished";
      EXPECT_TRUE(end_descent());
      EXPECT_TRUE(session_close());
      test_log_stop();
      EXPECT_NE(read_file(live_log).find(unfinished), std::string::npos) << read_file(live_log);

      requests_clear();
      expect_replay_repeats(rec, live_log, replay_log);

      RUN verify = play_back(rec, SESSION_VERIFY);
      EXPECT_TRUE(verify.ok) << verify.err;
      EXPECT_EQ(verify.out, unfinished + "\nbest: 0\n");
   }
   for (const std::string &p : {rec, live_log, replay_log})
      fs::remove(p);
   release_keys();
   requests_clear();
   game.quit_requested = false;
}
