/* A kept score proven, not trusted: the entry's recording is played
 * through the real loop, as --verify plays it, and the last descent in
 * it that reached its end must have the score the table claims. */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <csignal>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game/game.h"
#include "game/kept_proof.h"
#include "game/main_loop.h"
#include "game/session.h"
#include "game/verify.h"
#include "platform/files/kept_scores.h"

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
   if (started) {
      srand(game_seed());
      game_reset();
      main_loop();
      session_close();
   }
   else
      fclose(f);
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
   static char answer[256];
   *unproven = true;
   int p[2];
   if (pipe(p) != 0)
      return "cannot be replayed (no pipe)";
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
   if (answer[0] == '?')
      return answer + 1;
   *unproven = false;
   if (answer[0] == '!')
      return answer + 1;
   *place = atoi(answer);
   return nullptr;
}

int kept_proof_scores(void)
{
   return kept_scores_print(kept_proof_apart);
}
