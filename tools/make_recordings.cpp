/* Writes the recordings the tests keep: golden runs, played through the
 * real loop with scripted keys and a scripted tick count per turn (no
 * clock, no display), and the recording reader's fuzz seeds, good and bad,
 * named by the verdict they must get.  The output is the same on every run.
 *
 * Usage: make_recordings GOLDEN_DIR CORPUS_DIR
 *        make_recordings --hour FILE   (an hour of steered descents, for
 *                                       measuring size and --verify's speed)
 *        make_recordings --kept COUNT HOURS
 *                                      (COUNT sessions of HOURS hours each,
 *                                       a fraction allowed,
 *                                       each of its own seed, kept as the
 *                                       game keeps them under
 *                                       $XDG_STATE_HOME/vorago, for
 *                                       measuring --scores and its proofs)
 *        make_recordings --hour-cost N [with|without]
 *                                      (that hour played N times each way in
 *                                       plain play, with and without the
 *                                       session's recording kept in memory:
 *                                       processor time and heap held; one
 *                                       way only, for counting instructions) */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <malloc.h>
#include <unistd.h>
#include <vector>

#include <allegro.h>

#include "game/game.h"
#include "game/main_loop.h"
#include "game/session.h"
#include "game/verify.h"
#include "platform/files/kept_scores.h"
#include "platform/files/recording.h"

namespace {

/* A run of turns: each with `ticks` ticks pending and these keys held. */
struct STEP {
   int turns, ticks;
   std::vector<int> keys;
   bool shift;
};

/* Repeats the step until the mode is reached (a crash), at most `turns`. */
struct SCRIPT_STEP {
   STEP step;
   int until_mode;      /* -1: run all the turns */
};

void hold(const STEP &s)
{
   for (int k = 0; k < KEY_MAX; k++)
      key[k] = 0;
   for (int k : s.keys)
      key[k] = -1;
   key_shifts = s.shift ? KB_SHIFT_FLAG : 0;
}

/* The loop as main_loop runs it, each turn's ticks and keys from the
 * script.  When the script runs out before ESC, the session just ends, as
 * when the program is stopped from outside. */
void play(const std::vector<SCRIPT_STEP> &script)
{
   size_t at = 0;
   int done = 0;
   bool over = false;
   do {
      start_descent();
      for (;;) {
         while (at < script.size() &&
                (done >= script[at].step.turns ||
                 (script[at].until_mode >= 0 && game.mode == script[at].until_mode))) {
            at++;
            done = 0;
         }
         if (at == script.size()) {
            over = true;
            break;
         }
         hold(script[at].step);
         tick_count = script[at].step.ticks;
         done++;
         if (loop_turn())
            break;
      }
   } while (!over && !end_descent());
   hold(STEP{0, 0, {}, false});
}

std::string write_session(const std::string &path, unsigned seed,
                          const std::vector<SCRIPT_STEP> &script)
{
   FILE *f = fopen(path.c_str(), "wb");
   if (!f || !session_start(SESSION_RECORD, f, path.c_str(), false, seed)) {
      fprintf(stderr, "make_recordings: cannot write %s\n", path.c_str());
      exit(1);
   }
   srand(game_seed());
   game_reset();
   clear_to_color(game.buffer, game.col_black);
   play(script);
   if (!session_close())
      exit(1);
   FILE *r = fopen(path.c_str(), "rb");
   std::string bytes;
   int c;
   while ((c = fgetc(r)) != EOF)
      bytes += (char)c;
   fclose(r);
   return bytes;
}

const int NONE = -1;

/* Title, ENTER, a flight steered with and without SHIFT through catch-up
 * batches to a crash, the wreck, ENTER, a second flight, ESC in flight. */
std::vector<SCRIPT_STEP> two_descents(void)
{
   return {
      {{30, 1, {}, false}, NONE},
      {{1, 1, {KEY_ENTER}, false}, NONE},
      {{1, 1, {}, false}, NONE},
      {{60, 1, {KEY_RIGHT}, true}, NONE},
      {{60, 1, {KEY_LEFT}, true}, NONE},
      {{25, 2, {}, false}, NONE},
      {{40, 1, {KEY_DOWN}, false}, NONE},
      {{40, 1, {KEY_UP}, false}, NONE},
      {{1, 0, {}, false}, NONE},
      {{10, 3, {KEY_RIGHT, KEY_UP}, false}, NONE},
      {{3000, 1, {KEY_LEFT}, false}, MODE_WRECKED},
      {{100, 1, {}, false}, NONE},
      {{1, 1, {KEY_ENTER}, false}, NONE},
      {{1, 1, {}, false}, NONE},
      {{50, 1, {KEY_DOWN}, true}, NONE},
      {{5, 7, {KEY_LEFT, KEY_RIGHT}, true}, NONE},
      {{20, 1, {}, false}, NONE},
      {{1, 1, {KEY_ESC}, false}, NONE},
   };
}

/* ENTER held over several turns (ticks run, no frame), a burst of catch-up
 * longer than a block, a crash, ESC on the wreck screen. */
std::vector<SCRIPT_STEP> held_enter_and_bursts(void)
{
   return {
      {{5, 2, {}, false}, NONE},
      {{4, 1, {KEY_ENTER}, false}, NONE},
      {{1, 1, {}, false}, NONE},
      {{1, 150, {KEY_DOWN}, false}, NONE},
      {{30, 1, {KEY_RIGHT}, false}, NONE},
      {{3000, 2, {KEY_RIGHT}, false}, MODE_WRECKED},
      {{60, 1, {}, false}, NONE},
      {{1, 1, {KEY_ESC}, false}, NONE},
   };
}

/* Stopped from outside in flight: the last descent is unfinished. */
std::vector<SCRIPT_STEP> ends_mid_descent(void)
{
   return {
      {{10, 1, {}, false}, NONE},
      {{1, 1, {KEY_ENTER}, false}, NONE},
      {{1, 1, {}, false}, NONE},
      {{100, 1, {KEY_UP}, true}, NONE},
      {{100, 1, {}, false}, NONE},
   };
}

/* ESC on the title screen at once. */
std::vector<SCRIPT_STEP> title_only(void)
{
   return {
      {{3, 1, {}, false}, NONE},
      {{1, 1, {KEY_ESC}, false}, NONE},
   };
}

/* Hours of play: descents steered left and right every half second with
 * UP and DOWN now and then, each crash left on screen for two seconds,
 * then ENTER; one tick a turn, two in every tenth, as a loaded machine
 * catches up.  The last descent crashes, and ESC ends the session on its
 * wreck screen. */
std::vector<SCRIPT_STEP> hours_of(double hours)
{
   std::vector<SCRIPT_STEP> script;
   int ticks = 0;
   for (int d = 0; ticks < 360000.0 * hours; d++) {
      script.push_back({{1, 1, {KEY_ENTER}, false}, NONE});
      script.push_back({{1, 1, {}, false}, NONE});
      for (int i = 0; i < 40; i++) {
         int side = (i + d) % 2 ? KEY_LEFT : KEY_RIGHT;
         int vertical = i % 5 == 0 ? KEY_UP : i % 7 == 0 ? KEY_DOWN : 0;
         script.push_back({{45, 1, {side, vertical}, i % 3 == 0}, MODE_WRECKED});
         script.push_back({{5, 2, {}, false}, MODE_WRECKED});
      }
      script.push_back({{3000, 1, {KEY_LEFT}, false}, MODE_WRECKED});
      script.push_back({{200, 1, {}, false}, NONE});
      ticks += 500;      /* about what a descent lasts here; the file tells */
   }
   script.push_back({{1, 1, {KEY_ESC}, false}, NONE});
   return script;
}

std::vector<SCRIPT_STEP> an_hour(void)
{
   return hours_of(1);
}

/* The session --kept keeps next. */
std::string kept_session;

bool cut_kept_session(std::vector<unsigned char> *out)
{
   out->assign(kept_session.begin(), kept_session.end());
   return true;
}

/* --kept: each session played and kept at the score of its last descent,
 * which its wreck screen ended. */
void keep_sessions(int count, double hours)
{
   char path[] = "/tmp/make_recordings-XXXXXX";
   int fd = mkstemp(path);
   if (fd < 0) {
      fprintf(stderr, "make_recordings: no temporary file\n");
      exit(1);
   }
   close(fd);
   for (int i = 0; i < count; i++) {
      kept_session = write_session(path, 6000 + (unsigned)i, hours_of(hours));
      int score = game.score;
      int rank = kept_scores_offer(score, (int64_t)time(NULL), cut_kept_session);
      printf("session %d: %zu bytes, score %d, kept at rank %d\n", i + 1, kept_session.size(),
             score, rank);
      if (rank <= 0)
         exit(1);
   }
   unlink(path);
}

void save(const std::string &path, const std::string &bytes)
{
   FILE *f = fopen(path.c_str(), "wb");
   if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0) {
      fprintf(stderr, "make_recordings: cannot write %s\n", path.c_str());
      exit(1);
   }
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

/* Byte offsets of the header's end and of each block's start. */
size_t header_size(const std::string &b)
{
   return 11 + (unsigned char)b[10] + 8;
}

std::vector<size_t> block_starts(const std::string &b)
{
   std::vector<size_t> at;
   size_t p = header_size(b);
   while (p < b.size() && b[p] == 'B') {
      at.push_back(p);
      p += 17 + le32(b, p + 5) + le32(b, p + 9) + le32(b, p + 13) + 4;
   }
   at.push_back(p);      /* the end block */
   return at;
}

/* Recomputes the checksum of the block at `at` (of `size` bytes in all). */
void reseal(std::string *b, size_t at, size_t size)
{
   set_le32(b, at + size - 4,
            rec_crc32(0, (const unsigned char *)b->data() + at, size - 4));
}

/* A block of the given sections, sealed, as the writer makes it. */
std::string block(uint32_t seq, const std::string &turns, const std::string &ticks,
                  const std::string &frames)
{
   std::string b(17, '\0');
   b[0] = 'B';
   set_le32(&b, 1, seq);
   set_le32(&b, 5, (uint32_t)turns.size());
   set_le32(&b, 9, (uint32_t)ticks.size());
   set_le32(&b, 13, (uint32_t)frames.size());
   b += turns + ticks + frames + std::string(4, '\0');
   reseal(&b, 0, b.size());
   return b;
}

std::string end_block(uint32_t seq, uint64_t turns, uint64_t ticks)
{
   std::string e(21 + 4, '\0');
   e[0] = 'E';
   set_le32(&e, 1, seq);
   set_le32(&e, 5, (uint32_t)turns);
   set_le32(&e, 13, (uint32_t)ticks);
   reseal(&e, 0, e.size());
   return e;
}

void write_corpus(const std::string &dir, const std::string &title, const std::string &mid)
{
   auto put = [&](const std::string &name, const std::string &bytes) {
      save(dir + "/" + name + ".vrec", bytes);
   };
   put("ok-title-then-esc", title);
   put("ok-ends-mid-descent", mid);

   std::string head = title.substr(0, header_size(title));
   std::vector<size_t> at = block_starts(mid);

   /* Not a recording at all. */
   put("bad-not-a-recording-empty", "");
   put("bad-not-a-recording-text", "descent 1: score 12\n");
   put("bad-not-a-recording-magic-only-in-part", head.substr(0, 5));

   /* Made by a newer game. */
   std::string newer = head;
   newer[8] = 2;
   reseal(&newer, 0, newer.size());
   put("bad-newer-format", newer + title.substr(head.size()));

   /* Cut short: in the header, inside a block, after a whole block. */
   put("bad-cut-short-header", head.substr(0, 14));
   put("bad-cut-short-inside-a-block", mid.substr(0, at[1] + 9));
   put("bad-cut-short-after-a-block", mid.substr(0, at[1]));
   put("bad-cut-short-inside-the-end", mid.substr(0, mid.size() - 3));

   /* A byte changed: the checksums no longer match. */
   std::string flipped = mid;
   flipped[at[0] + 20] ^= 0x04;
   put("bad-checksum-block", flipped);
   flipped = title;
   flipped[12] ^= 0x01;
   put("bad-checksum-header", flipped);

   /* Sealed properly, yet not what the game does. */
   std::string one_turn = std::string("\x01\x01\x00", 3);
   put("bad-inconsistent-key-never-read", head + block(0, one_turn, std::string("\x00\x05", 2), "") +
                                          end_block(1, 1, 1));
   /* A title tick reads F, W, ENTER, P and Pause before ESC: ESC is the
    * sixth read, after five unchanged ones. */
   put("bad-inconsistent-key-changes-to-its-value", head + block(0, one_turn, std::string("\x05\x3b", 2), "") +
                                                    end_block(1, 1, 1));
   put("bad-inconsistent-end-totals", head + block(0, one_turn, "", "") + end_block(1, 7, 1));
   put("bad-inconsistent-block-out-of-order", head + block(3, one_turn, "", ""));
   put("bad-inconsistent-too-many-turns", head + block(0, std::string("\x65\x01\x00", 3), "", ""));
   put("bad-inconsistent-turn-too-long", head + block(0, std::string("\x01\xff\xff\xff\x0f\x00", 6), "", ""));
   put("bad-inconsistent-runs-past-a-second", head + block(0, std::string("\x02\x64\x00", 3), "", ""));
   put("bad-inconsistent-empty-block", head + block(0, "", "", ""));
   put("bad-inconsistent-bytes-after-the-end", title + "x");
   put("bad-inconsistent-section-too-large", head + std::string("B\0\0\0\0\xff\xff\xff\x7f\0\0\0\0\0\0\0\0", 17));
   put("bad-inconsistent-turn-not-whole", head + block(0, std::string("\x01\x81", 2), "", ""));
   /* ESC held from the first tick, but the recording goes on after it. */
   std::string esc = head + block(0, one_turn, std::string("\x05\xbb", 2), "");
   put("bad-inconsistent-goes-on-after-the-end", esc + block(1, one_turn, "", "") + end_block(2, 2, 2));
   put("ok-esc-at-the-first-tick", esc + end_block(1, 1, 1));

   /* The longest turn a recording may hold, 1000 ticks, and one more. */
   std::string longest;
   for (uint32_t i = 0; i < 30; i++)
      longest += block(i, std::string("\x01\xe8\x07\x00", 4), "", "");
   put("ok-ten-second-turns", head + longest + end_block(30, 30, 30000));
   put("bad-inconsistent-turn-of-1001-ticks", head + block(0, std::string("\x01\xe9\x07\x00", 4), "", "") +
                                               end_block(1, 1, 1001));
   put("bad-inconsistent-run-of-0-turns", head + block(0, std::string("\x00\x01\x00", 3), "", "") +
                                          end_block(1, 0, 0));
   /* Requests value 32: no such request. */
   put("bad-inconsistent-requests-never-made", head + block(0, std::string("\x01\x01\x20", 3), "", "") +
                                               end_block(1, 1, 1));
   /* A title frame reads no key. */
   put("bad-inconsistent-frame-key-never-read", head + block(0, one_turn, "", std::string("\x00\xcb", 2)) +
                                                end_block(1, 1, 1));
   /* ESC down at the hundredth read, but the block's one tick makes six. */
   put("bad-inconsistent-key-change-pending-at-the-end",
       head + block(0, one_turn, std::string("\x64\xbb", 2), "") + end_block(1, 1, 1));
}

}  // namespace

double cpu_seconds(void)
{
   struct timespec t;
   clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
   return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* The hour, played as plain play plays it, frames drawn: with the memory
 * sink when `kept`, else with no session at all (the loop as it was). */
void hour_cost(int rounds, int only)
{
   std::vector<SCRIPT_STEP> script = an_hour();
   double best[2] = {1e9, 1e9};
   size_t heap[2] = {0, 0};
   for (int r = 0; r < rounds * 2; r++) {
      int kept = r % 2;
      if (only >= 0 && kept != only)
         continue;
      if (kept)
         session_start(SESSION_PLAY, NULL, "", false, 2026);
      srand(2026);
      game_reset();
      clear_to_color(game.buffer, game.col_black);
      size_t before = mallinfo2().uordblks;
      double t0 = cpu_seconds();
      play(script);
      double t = cpu_seconds() - t0;
      size_t held = mallinfo2().uordblks - before;
      session_close();
      best[kept] = t < best[kept] ? t : best[kept];
      heap[kept] = held;
      printf("%s: %.3f s of processor, heap grew %zu bytes\n",
             kept ? "recording kept in memory" : "no recording            ", t, held);
   }
   printf("fastest of %d: %.3f s without, %.3f s with: %+.2f%%, %+.1f ns a tick "
          "(359281 ticks); heap held at the end: %zu bytes more\n",
          rounds, best[0], best[1], 100 * (best[1] - best[0]) / best[0],
          (best[1] - best[0]) * 1e9 / 359281, heap[1] - heap[0]);
}

int main(int argc, char **argv)
{
   bool hour = argc == 3 && strcmp(argv[1], "--hour") == 0;
   bool kept = argc == 4 && strcmp(argv[1], "--kept") == 0;
   if (argc != 3 && !(argc == 4 && (kept || strcmp(argv[1], "--hour-cost") == 0))) {
      fprintf(stderr, "usage: make_recordings GOLDEN_DIR CORPUS_DIR\n");
      return 2;
   }
   if (!verify_headless_start())
      return 1;

   if (kept) {
      keep_sessions(atoi(argv[2]), atof(argv[3]));
      destroy_bitmap(game.buffer);
      return 0;
   }
   if ((argc == 3 || argc == 4) && strcmp(argv[1], "--hour-cost") == 0) {
      hour_cost(atoi(argv[2]), argc == 3 ? -1 : strcmp(argv[3], "with") == 0);
      destroy_bitmap(game.buffer);
      return 0;
   }
   if (hour) {
      std::string b = write_session(argv[2], 2026, an_hour());
      /* The end block's totals: turns, then ticks. */
      printf("%s: %zu bytes, %u turns, %u ticks\n", argv[2], b.size(),
             le32(b, b.size() - 20), le32(b, b.size() - 12));
      destroy_bitmap(game.buffer);
      return 0;
   }
   std::string golden = argv[1], corpus = argv[2];
   write_session(golden + "/two-descents.vrec", 1987, two_descents());
   write_session(golden + "/held-enter-and-bursts.vrec", 42, held_enter_and_bursts());
   std::string mid = write_session(golden + "/ends-mid-descent.vrec", 7, ends_mid_descent());
   std::string title = write_session(corpus + "/ok-title-then-esc.vrec", 1, title_only());
   write_corpus(corpus, title, mid);

   destroy_bitmap(game.buffer);
   return 0;
}
END_OF_MAIN()
