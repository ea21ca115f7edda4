/* The game run again as a helper (platform/process/self_run.h), here a
 * shell script in its place: what it writes is taken whole and its status
 * told; one that writes far more than a helper of ours would is cut off;
 * one that closed its output but lingers, or hangs, never holds the
 * caller up, and stop ends a hung one; it gets no descriptor but the
 * three standard ones, though the caller holds one open without
 * close-on-exec; it dies with the process that started it. */
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/process/self_run.h"

namespace {

namespace fs = std::filesystem;

/* The helper's script: its first argument, the option, names a case. */
const char SCRIPT[] =
   "#!/bin/sh\n"
   "echo $$ >\"$HELPER_PID\"\n"
   "case $1 in\n"
   "rows) printf '   1    303  2026-12-17 05:18:28  /x/descent-1.vrec\\n' ;;\n"
   "fails) echo half; exit 3 ;;\n"
   "floods) exec yes ;;\n"
   "lingers) exec >&-; sleep 1 ;;\n"
   "hangs) exec sleep 60 ;;\n"
   "esac\n";

/* Polls until the helper has ended (each poll returns at once). */
int poll_to_end(std::string *out, int *status)
{
   struct timespec pause = {0, 5000000};
   int got;
   while ((got = self_run_poll(out, status)) == 0)
      nanosleep(&pause, nullptr);
   return got;
}

pid_t read_pid(const std::string &path)
{
   struct timespec pause = {0, 5000000};
   for (int i = 0; i < 2000; i++) {
      std::ifstream f(path);
      pid_t pid = 0;
      if (f >> pid && pid > 0)
         return pid;
      nanosleep(&pause, nullptr);
   }
   return 0;
}

/* The process PID is sleep, blocked in its sleep call. */
bool asleep(pid_t pid)
{
   std::string proc = "/proc/" + std::to_string(pid);
   std::error_code error;
   if (fs::read_symlink(proc + "/exe", error).filename() != "sleep")
      return false;
   std::ifstream stat(proc + "/stat");
   std::string skip, state;
   stat >> skip >> skip >> state;
   std::ifstream syscall_file(proc + "/syscall");
   long call = -1;
   syscall_file >> call;
   return state == "S" && (call == SYS_clock_nanosleep || call == SYS_nanosleep);
}

bool wait_asleep(pid_t pid)
{
   struct timespec pause = {0, 5000000};
   for (int i = 0; i < 4000; i++) {
      if (asleep(pid))
         return true;
      nanosleep(&pause, nullptr);
   }
   return false;
}

class SelfRun : public ::testing::Test {
protected:
   std::string dir, script, pid_file;
   const char *program_before = nullptr;

   void SetUp() override
   {
      char name[] = "/tmp/vorago-self-run-XXXXXX";
      ASSERT_NE(mkdtemp(name), nullptr);
      dir = name;
      script = dir + "/helper";
      pid_file = dir + "/pid";
      std::ofstream(script) << SCRIPT;
      chmod(script.c_str(), 0700);
      setenv("HELPER_PID", pid_file.c_str(), 1);
      program_before = self_run_program;
      self_run_program = script.c_str();
   }
   void TearDown() override
   {
      self_run_stop();
      self_run_program = program_before;
      unsetenv("HELPER_PID");
      fs::remove_all(dir);
   }
};

}  // namespace

TEST_F(SelfRun, TakesWhatTheHelperWroteAndHowItEnded)
{
   struct CASE {
      const char *option;
      std::string out;
      int status;
   };
   const CASE cases[] = {
      {"rows", "   1    303  2026-12-17 05:18:28  /x/descent-1.vrec\n", 0},
      {"fails", "half\n", 3},
      {"lingers", "", 0},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.option);
      ASSERT_TRUE(self_run_start(c.option));
      std::string out = "?";
      int status = 99;
      EXPECT_EQ(poll_to_end(&out, &status), 1);
      EXPECT_EQ(out, c.out);
      EXPECT_EQ(status, c.status);
      EXPECT_EQ(self_run_poll(&out, &status), -1) << "reaped once";
      fs::remove(pid_file);
   }
}

TEST_F(SelfRun, AFloodIsCutOff)
{
   ASSERT_TRUE(self_run_start("floods"));
   std::string out;
   int status = 0;
   EXPECT_EQ(poll_to_end(&out, &status), 1);
   EXPECT_EQ(status, -1);
   EXPECT_LE(out.size(), 64u * 1024);
}

TEST_F(SelfRun, AHungHelperHoldsNothingAndStopEndsIt)
{
   /* A descriptor of the caller's, not close-on-exec. */
   int p[2];
   ASSERT_EQ(pipe(p), 0);
   ASSERT_TRUE(self_run_start("hangs"));
   pid_t pid = read_pid(pid_file);
   ASSERT_GT(pid, 0);
   /* Once sleep is asleep in the script's place, its descriptors are the
    * ones the helper was given (while it starts, sleep opens files of its
    * own). */
   ASSERT_TRUE(wait_asleep(pid)) << "helper " << pid << " never went to sleep";
   std::set<std::string> fds;
   for (const auto &e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
      fds.insert(e.path().filename().string());
   EXPECT_EQ(fds, (std::set<std::string>{"0", "1", "2"}));
   close(p[0]);
   close(p[1]);

   std::string out;
   int status;
   for (int i = 0; i < 20; i++)
      EXPECT_EQ(self_run_poll(&out, &status), 0);
   self_run_stop();
   EXPECT_EQ(kill(pid, 0), -1) << "still there after stop";
   EXPECT_EQ(errno, ESRCH);
   EXPECT_EQ(self_run_poll(&out, &status), -1);
}

/* Whether a process is gone, or a zombie no one reaps yet. */
bool ended(pid_t pid)
{
   std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
   std::string stat;
   if (!std::getline(f, stat))
      return true;
   size_t at = stat.rfind(')');
   return at != std::string::npos && at + 2 < stat.size() && stat[at + 2] == 'Z';
}

/* A game killed outright (SIGKILL, no shutdown) takes its helper along. */
TEST_F(SelfRun, AHelperDiesWithTheGame)
{
   pid_t game = fork();
   ASSERT_GE(game, 0);
   if (game == 0) {
      if (!self_run_start("hangs"))
         _exit(1);
      pause();
      _exit(0);
   }
   pid_t pid = read_pid(pid_file);
   ASSERT_GT(pid, 0) << "the helper did not start";
   kill(game, SIGKILL);
   int status;
   waitpid(game, &status, 0);
   struct timespec pause = {0, 5000000};
   for (int i = 0; i < 2000 && !ended(pid); i++)
      nanosleep(&pause, nullptr);
   EXPECT_TRUE(ended(pid)) << "the helper outlived the game";
   if (!ended(pid))
      kill(pid, SIGKILL);
}
