/* A kept score proven, not trusted: the entry's recording is played
 * through the real loop, as --verify plays it, and the last descent in
 * it that reached its end must have the score the table claims. */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <csignal>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game/game.h"
#include "game/kept_proof.h"
#include "game/main_loop.h"
#include "game/session.h"
#include "game/verify.h"
#include "platform/files/kept_scores.h"

// Checks a kept score by replaying its recording through the game loop and comparing the result
// with the claim. kept_proof does this in the calling process; kept_proof_apart runs it in a
// forked child and reads the verdict back as text from a pipe. A prover is a further process which
// passes kept_proof_apart to kept_recording_open and pipes back the recording it gets.
// kept_prover_start, kept_prover_poll and kept_prover_stop share one set of statics, so a started
// prover has to be polled to its end or stopped before another start.
const char *kept_proof(const std::vector<unsigned char> &recording, uint32_t score, int *place,
                       bool *unproven)
{
   static char why[240];
   FILE *f = fmemopen(const_cast<unsigned char *>(recording.data()),
                      recording.empty() ? 1 : recording.size(), "rb");
   if (!f) {
      *unproven = true;
      return "cannot be replayed (out of memory)";
   }
   session_set_silent(true);
   bool started = session_start(SESSION_VERIFY, f, "", false, 0);
   int descent = 0, got = 0;
   const char *failure = "";
   bool ok = false;
   // A session that started is ended by session_close; the stream is closed here only when the
   // start failed.
   if (started) {
      srand(game_seed());
      game_reset();
      main_loop();
      session_close();
   }
   else
      fclose(f);
   // session_proven stands before started so that it runs even after a failed start and can fill
   // in the reason printed below.
   ok = session_proven(&descent, &got, &failure) && started;
   session_set_silent(false);
   if (!ok)
      snprintf(why, sizeof why, "does not replay (%s)", failure);
   else if (descent == 0)
      snprintf(why, sizeof why, "replays to no finished descent, not to the %u the table claims",
               score);
   else if ((uint32_t)got != score)
      snprintf(why, sizeof why, "replays to %d, not to the %u the table claims", got, score);
   else {
      *place = descent;
      return nullptr;
   }
   return why;
}

/* The child writes its answer to the pipe: the descent's number, or "!"
 * and what it found, or "?" and why it could not replay it.  A child
 * that gives no answer (killed, or crashed) proves nothing either way.
 * It dies with this process: a reading ended (the scores screen closed,
 * the game quit) leaves no replay running. */
const char *kept_proof_apart(const std::vector<unsigned char> &recording, uint32_t score,
                             int *place, bool *unproven)
{
   // Reasons are returned as pointers into this buffer, so a later call overwrites them. unproven
   // is set at once and cleared only by a definite verdict, which covers every early return.
   static char answer[256];
   *unproven = true;
   int p[2];
   if (pipe(p) != 0)
      return "cannot be replayed (no pipe)";
   // Output still buffered at the fork would be copied into the child and could be printed twice.
   fflush(stdout);
   fflush(stderr);
   pid_t parent = getpid();
   pid_t child = fork();
   if (child < 0) {
      close(p[0]);
      close(p[1]);
      return "cannot be replayed (no process)";
   }
   if (child == 0) {
      // The death signal covers only a parent that dies after this call; comparing getppid with
      // the pid taken before the fork catches one that died in between.
      if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
         _exit(1);
      close(p[0]);
      char text[256];
      if (!verify_headless_start())
         snprintf(text, sizeof text, "?cannot be replayed (no library)");
      else {
         int descent = 0;
         bool unsure = false;
         const char *why = kept_proof(recording, score, &descent, &unsure);
         if (why)
            snprintf(text, sizeof text, "%c%s", unsure ? '?' : '!', why);
         else
            snprintf(text, sizeof text, "%d", descent);
      }
      ssize_t ignored = write(p[1], text, strlen(text));
      (void)ignored;
      _exit(0);
   }
   // While the parent held this write end open, read would never report end of file and the loop
   // below would hang.
   close(p[1]);
   size_t got = 0;
   ssize_t n;
   while (got < sizeof answer - 1 &&
          (n = read(p[0], answer + got, sizeof answer - 1 - got)) != 0) {
      if (n > 0)
         got += (size_t)n;
      else if (errno != EINTR)
         break;
   }
   answer[got] = '\0';
   close(p[0]);
   int status;
   while (waitpid(child, &status, 0) < 0 && errno == EINTR)
      ;
   if (got == 0)
      return "cannot be replayed (the replay ended early)";
   // "?" leaves unproven set; "!replays to 480, not to the 500 the table claims" clears it and
   // returns the text after the mark; "3" sets place to 3 and returns null.
   if (answer[0] == '?')
      return answer + 1;
   *unproven = false;
   if (answer[0] == '!')
      return answer + 1;
   *place = atoi(answer);
   return nullptr;
}

/* The prover's answer on its pipe: a byte, 1 when it found the
 * recording; then its entry, place, name and bytes. */
struct PROVER_HEAD {
   // The head crosses the pipe as raw bytes, which works because writer and reader are forks of
   // one program with the same layout.
   KEPT_ENTRY entry;
   int place;
   uint32_t name_size;
   uint32_t size;
};

static pid_t prover = -1;
static int prover_pipe = -1;
static std::vector<unsigned char> prover_answer;

// Repeats short and interrupted writes until all n bytes are out; a recording can be larger than
// the pipe takes at once.
static bool write_all(int fd, const void *p, size_t n)
{
   const char *c = static_cast<const char *>(p);
   while (n > 0) {
      ssize_t w = write(fd, c, n);
      if (w < 0 && errno == EINTR)
         continue;
      if (w <= 0)
         return false;
      c += w;
      n -= (size_t)w;
   }
   return true;
}

static void prover_run(int out, int rank)
{
   std::string name;
   PROVER_HEAD head = {};
   FILE *f = kept_recording_open(rank, kept_proof_apart, &name, &head.entry, &head.place);
   std::vector<unsigned char> bytes;
   unsigned char chunk[65536];
   size_t n;
   while (f && (n = fread(chunk, 1, sizeof chunk, f)) > 0)
      bytes.insert(bytes.end(), chunk, chunk + n);
   unsigned char found = f != nullptr;
   head.name_size = (uint32_t)name.size();
   head.size = (uint32_t)bytes.size();
   // The chain stops at the first failure, and without a recording it sends the single byte 0 and
   // nothing more.
   if (write_all(out, &found, 1) && found && write_all(out, &head, sizeof head) &&
       write_all(out, name.data(), name.size()))
      write_all(out, bytes.data(), bytes.size());
}

bool kept_prover_start(int rank)
{
   int p[2];
   if (pipe(p) != 0) {
      fprintf(stderr, "vorago: cannot prove the kept descents: %s\n", strerror(errno));
      return false;
   }
   fflush(stdout);
   fflush(stderr);
   pid_t parent = getpid();
   prover = fork();
   if (prover < 0) {
      fprintf(stderr, "vorago: cannot prove the kept descents: %s\n", strerror(errno));
      close(p[0]);
      close(p[1]);
      return false;
   }
   if (prover == 0) {
      if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
         _exit(1);
      close(p[0]);
      prover_run(p[1], rank);
      _exit(0);
   }
   close(p[1]);
   // Without O_NONBLOCK the poll would stall the caller until the prover had finished.
   fcntl(p[0], F_SETFL, fcntl(p[0], F_GETFL) | O_NONBLOCK);
   fcntl(p[0], F_SETFD, FD_CLOEXEC);
   prover_pipe = p[0];
   prover_answer.clear();
   return true;
}

/* The answer read whole: false when it is cut short. */
static bool prover_took(FILE **f, std::string *name, KEPT_ENTRY *entry, int *place)
{
   // The stream handed out reads straight from this vector, so it has to outlive the call, and an
   // earlier stream is no longer valid once the next answer is stored.
   static std::vector<unsigned char> bytes;
   const std::vector<unsigned char> &a = prover_answer;
   PROVER_HEAD head;
   if (a.size() < 1 + sizeof head)
      return false;
   memcpy(&head, a.data() + 1, sizeof head);
   size_t at = 1 + sizeof head;
   // The size must match exactly: a 5-byte name and a 1000-byte recording need 1005 bytes after
   // the head, and one byte fewer or more is refused.
   if (a.size() != at + head.name_size + head.size)
      return false;
   name->assign(a.begin() + (long)at, a.begin() + (long)(at + head.name_size));
   bytes.assign(a.begin() + (long)(at + head.name_size), a.end());
   *entry = head.entry;
   *place = head.place;
   *f = bytes.empty() ? nullptr : fmemopen(bytes.data(), bytes.size(), "rb");
   return *f != nullptr;
}

int kept_prover_poll(FILE **f, std::string *name, KEPT_ENTRY *entry, int *place)
{
   if (prover_pipe < 0)
      return -1;
   unsigned char chunk[65536];
   ssize_t n;
   while ((n = read(prover_pipe, chunk, sizeof chunk)) > 0)
      prover_answer.insert(prover_answer.end(), chunk, chunk + n);
   if (n < 0 && (errno == EAGAIN || errno == EINTR))
      return 0;
   // Here the pipe has ended or failed. Stopping reaps the child but leaves prover_answer alone,
   // so the bytes can still be examined.
   kept_prover_stop();
   if (prover_answer.size() == 1 && prover_answer[0] == 0)
      return -1;     /* it said why */
   bool ok = prover_took(f, name, entry, place);
   prover_answer.clear();
   prover_answer.shrink_to_fit();
   if (!ok)
      fprintf(stderr, "vorago: --replay-best: the proof of the kept descents ended early\n");
   return ok ? 1 : -1;
}

void kept_prover_stop(void)
{
   if (prover_pipe >= 0)
      close(prover_pipe);
   prover_pipe = -1;
   if (prover > 0) {
      // Killing the prover also ends a proof it has under way, since that child asked for SIGKILL
      // on its parent's death.
      kill(prover, SIGKILL);
      while (waitpid(prover, nullptr, 0) < 0 && errno == EINTR)
         ;
   }
   prover = -1;
}

int kept_proof_scores(void)
{
   return kept_scores_print(kept_proof_apart);
}
