/* A sound file is opened once and never waited on: a FIFO (with or without
 * a writer), a pipe behind a symlink, a device or a file the game may not
 * read is refused at once with its reason, and the sample the game keeps
 * is made from the one read of the file. */
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/sound/sound.h"
#include "platform/sound/sound_file.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

std::string le32(uint32_t v)
{
   return std::string{(char)(v & 0xff), (char)(v >> 8 & 0xff), (char)(v >> 16 & 0xff),
                      (char)(v >> 24)};
}

/* 8-bit mono at 8000 Hz, ten frames: a file the game accepts. */
std::string tiny_wav(void)
{
   std::string fmt = std::string("\x01\x00\x01\x00", 4) + le32(8000) + le32(8000) +
                     std::string("\x01\x00\x08\x00", 4);
   return "RIFF" + le32(36 + 10) + "WAVE" + "fmt " + le32(16) + fmt + "data" + le32(10) +
          "0123456789";
}

void write_all(int fd, const std::string &bytes)
{
   size_t done = 0;
   while (done < bytes.size()) {
      ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0)
         return;
      done += (size_t)n;
   }
}

class SoundFile : public ::testing::Test {
protected:
   std::string dir;

   void SetUp() override
   {
      /* As in the game: a FIFO's reader gone is EPIPE, not a signal. */
      signal(SIGPIPE, SIG_IGN);
      std::string tmpl = ::testing::TempDir() + "vorago-file-XXXXXX";
      ASSERT_NE(mkdtemp(&tmpl[0]), nullptr);
      dir = tmpl;
   }
   void TearDown() override { fs::remove_all(dir); }
};

std::string refusal_line(const std::string &path, const std::string &reason)
{
   return "vorago: " + path + ": " + reason + "; that sound stays silent\n";
}

/* Loads on a thread of its own and returns what the game printed.  A load
 * still waiting after a few seconds is a failure, and `unblock` then sets
 * it free. */
std::string load_refused_at_once(const std::string &path, const std::function<void()> &unblock)
{
   ::testing::internal::CaptureStderr();
   auto load = std::async(std::launch::async, [&] { return sound_load(path.c_str()); });
   if (load.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ADD_FAILURE() << path << ": the game waits on the file";
      unblock();
   }
   SAMPLE *s = load.get();
   std::string said = ::testing::internal::GetCapturedStderr();
   EXPECT_EQ(s, nullptr);
   destroy_sample(s);
   return said;
}

/* Opening a FIFO's write end frees a reader waiting in open or read. */
void open_other_end(const std::string &fifo)
{
   int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
   if (fd >= 0)
      close(fd);
}

}  // namespace

/* A case of a path that is not a regular file: `unblock` frees a load that
 * waits on it, `finish` ends what the case set going. */
struct NOT_REGULAR {
   std::string path;
   std::function<void()> unblock = [] {};
   std::function<void()> finish = [] {};
};

/* Each is refused at once, as not a regular file:
 * - a FIFO with no writer;
 * - a FIFO whose writer would hand over a valid WAV: refused all the same,
 *   before a byte is read, and nothing opens the path again to wait for
 *   more;
 * - a symlink to a pipe whose writer keeps it open, as /dev/stdin is when
 *   the game's input is a pipe: reading it to its end would wait for good;
 * - a device. */
TEST_F(SoundFile, WhatIsNotARegularFileIsRefusedAtOnce)
{
   std::thread writer;
   int p[2] = {-1, -1};
   struct {
      const char *what;
      std::function<NOT_REGULAR()> make;
   } cases[] = {
      {"a FIFO with no writer",
       [&] {
          NOT_REGULAR c{dir + "/hum.wav"};
          EXPECT_EQ(mkfifo(c.path.c_str(), 0600), 0);
          c.unblock = [fifo = c.path] { open_other_end(fifo); };
          return c;
       }},
      {"a FIFO whose writer sends a valid WAV",
       [&] {
          NOT_REGULAR c{dir + "/jet.wav"};
          EXPECT_EQ(mkfifo(c.path.c_str(), 0600), 0);
          writer = std::thread([fifo = c.path] {
             int fd = open(fifo.c_str(), O_WRONLY);
             if (fd >= 0) {
                write_all(fd, tiny_wav());
                close(fd);
             }
          });
          c.unblock = [fifo = c.path] { open_other_end(fifo); };
          /* Frees the writer, if the game never opened the FIFO. */
          c.finish = [&writer, fifo = c.path] {
             int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
             ASSERT_GE(fd, 0);
             fcntl(fd, F_SETFL, 0);
             char drain[256];
             while (read(fd, drain, sizeof drain) > 0)
                ;
             writer.join();
             close(fd);
          };
          return c;
       }},
      {"a symlink to an open pipe",
       [&] {
          NOT_REGULAR c{dir + "/explode.wav"};
          EXPECT_EQ(pipe(p), 0);
          write_all(p[1], tiny_wav());
          EXPECT_EQ(symlink(("/proc/self/fd/" + std::to_string(p[0])).c_str(), c.path.c_str()), 0);
          c.unblock = [&p] { close(p[1]); p[1] = -1; };
          c.finish = [&p] {
             close(p[0]);
             if (p[1] >= 0)
                close(p[1]);
          };
          return c;
       }},
      {"a device",
       [&] {
          NOT_REGULAR c{dir + "/null.wav"};
          EXPECT_EQ(symlink("/dev/null", c.path.c_str()), 0);
          return c;
       }},
   };
   for (const auto &k : cases) {
      SCOPED_TRACE(k.what);
      NOT_REGULAR c = k.make();
      EXPECT_EQ(load_refused_at_once(c.path, c.unblock), refusal_line(c.path, "not a regular file"));
      c.finish();
   }
}

/* The tests may run as root, whom no permission bit stops: the read is
 * then tried in a child process that gave up root. */
TEST_F(SoundFile, UnreadableFileIsRefusedAsPermissionDenied)
{
   std::string path = dir + "/hum.wav";
   FILE *f = fopen(path.c_str(), "wb");
   ASSERT_NE(f, nullptr);
   fputs(tiny_wav().c_str(), f);
   fclose(f);
   ASSERT_EQ(chmod(path.c_str(), 0), 0);
   ASSERT_EQ(chmod(dir.c_str(), 0755), 0);

   int out[2];
   ASSERT_EQ(pipe(out), 0);
   pid_t child = fork();
   ASSERT_GE(child, 0);
   if (child == 0) {
      /* Only system calls here: the parent has other threads. */
      close(out[0]);
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
         _exit(2);
      std::vector<unsigned char> bytes;
      const char *why = sound_file_read(path.c_str(), &bytes);
      if (why)
         write_all(out[1], why);
      _exit(0);
   }
   close(out[1]);
   std::string said;
   char buf[256];
   ssize_t n;
   while ((n = read(out[0], buf, sizeof buf)) > 0)
      said.append(buf, (size_t)n);
   close(out[0]);
   int status;
   ASSERT_EQ(waitpid(child, &status, 0), child);
   ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "could not give up root";
   EXPECT_EQ(said, "permission denied");
}

/* The path is opened exactly once, so the bytes judged are the bytes
 * played: the kernel reports every open of the file. */
TEST_F(SoundFile, FileIsOpenedOnceAndItsSampleMadeFromThatRead)
{
   std::string path = dir + "/hum.wav";
   fs::copy_file(source_path("data/hum.wav"), path);
   int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
   ASSERT_GE(watch, 0);
   /* Closes too: the kernel merges two opens reported in a row. */
   ASSERT_GE(inotify_add_watch(watch, dir.c_str(), IN_OPEN | IN_CLOSE), 0);

   SAMPLE *s = sound_load(path.c_str());
   ASSERT_NE(s, nullptr);
   ASSERT_NE(game.snd_hum, nullptr);
   ASSERT_EQ(s->len, game.snd_hum->len);
   ASSERT_EQ(s->bits, game.snd_hum->bits);
   ASSERT_EQ(s->stereo, game.snd_hum->stereo);
   EXPECT_EQ(memcmp(s->data, game.snd_hum->data, s->len * (s->stereo ? 2 : 1) * s->bits / 8), 0);
   destroy_sample(s);

   int opens = 0;
   alignas(struct inotify_event) char events[4096];
   ssize_t n;
   while ((n = read(watch, events, sizeof events)) > 0) {
      for (char *p = events; p < events + n;) {
         const struct inotify_event *e = reinterpret_cast<struct inotify_event *>(p);
         if ((e->mask & IN_OPEN) && e->len && strcmp(e->name, "hum.wav") == 0)
            opens++;
         p += sizeof *e + e->len;
      }
   }
   close(watch);
   EXPECT_EQ(opens, 1);
}
