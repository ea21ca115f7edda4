/* sound_load judges a file before the library reads it: crafted files,
 * one per fault and one per harmless oddity, the size cap, and every input
 * the fuzz target keeps (fuzz/corpus, fuzz/crashers), each judged as its
 * name says. */
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/sound/sound.h"
#include "platform/sound/wav_check.h"
#include "support.h"
#include "voices.h"

namespace {

namespace fs = std::filesystem;

std::string le16(unsigned v)
{
   return std::string{(char)(v & 0xff), (char)(v >> 8 & 0xff)};
}

std::string le32(uint32_t v)
{
   return le16(v & 0xffff) + le16(v >> 16);
}

/* A chunk whose length field says `length`, whatever its body holds. */
std::string chunk_claiming(const std::string &id, uint32_t length, const std::string &body)
{
   return id + le32(length) + body;
}

/* A chunk as RIFF writes it: true length, odd bodies padded to even. */
std::string chunk(const std::string &id, const std::string &body)
{
   return chunk_claiming(id, (uint32_t)body.size(), body) +
          (body.size() % 2 ? std::string(1, '\0') : "");
}

std::string fmt_body(unsigned tag, unsigned channels, uint32_t rate, unsigned bits)
{
   unsigned block = channels * bits / 8;
   return le16(tag) + le16(channels) + le32(rate) + le32(rate * block) + le16(block) +
          le16(bits);
}

std::string fmt(unsigned channels = 1, unsigned bits = 8, uint32_t rate = 8000,
                unsigned tag = 1)
{
   return chunk("fmt ", fmt_body(tag, channels, rate, bits));
}

std::string riff(const std::string &body)
{
   return "RIFF" + le32((uint32_t)body.size() + 4) + "WAVE" + body;
}

/* n distinct-looking sample bytes. */
std::string samples(size_t n)
{
   std::string s(n, '\0');
   for (size_t i = 0; i < n; i++)
      s[i] = (char)(0x11 + 7 * i);
   return s;
}

const std::string LIST = chunk("LIST", "INFOISFT" + le32(4) + "test");
const std::string SOUND = fmt() + chunk("data", samples(10));

/* A private folder for the files a test writes. */
class SoundLoad : public ::testing::Test {
protected:
   std::string dir;

   void SetUp() override
   {
      std::string tmpl = ::testing::TempDir() + "vorago-sound-XXXXXX";
      ASSERT_NE(mkdtemp(&tmpl[0]), nullptr);
      dir = tmpl;
   }
   void TearDown() override { fs::remove_all(dir); }

   std::string write(const std::string &name, const std::string &bytes)
   {
      std::string path = dir + "/" + name + ".wav";
      FILE *f = fopen(path.c_str(), "wb");
      EXPECT_NE(f, nullptr);
      if (f) {
         fwrite(bytes.data(), 1, bytes.size(), f);
         fclose(f);
      }
      return path;
   }
};

std::string refusal_line(const std::string &path, const std::string &reason)
{
   return "vorago: " + path + ": " + reason + "; that sound stays silent\n";
}

/* Loads through the game and returns what it printed; the sample, if any,
 * goes to *out. */
std::string load_quietly(const std::string &path, SAMPLE **out)
{
   ::testing::internal::CaptureStderr();
   *out = sound_load(path.c_str());
   return ::testing::internal::GetCapturedStderr();
}

void expect_refused(const std::string &path, const std::string &reason)
{
   SAMPLE *s;
   EXPECT_EQ(load_quietly(path, &s), refusal_line(path, reason));
   EXPECT_EQ(s, nullptr);
   destroy_sample(s);
}

/* The game's sample equals the one the library makes of the same file,
 * field for field and byte for byte. */
void expect_as_library_loads(const std::string &path, const SAMPLE *s)
{
   SAMPLE *lib = load_sample(path.c_str());
   ASSERT_NE(lib, nullptr);
   EXPECT_EQ(s->bits, lib->bits);
   EXPECT_EQ(s->stereo, lib->stereo);
   EXPECT_EQ(s->freq, lib->freq);
   EXPECT_EQ(s->priority, lib->priority);
   EXPECT_EQ(s->len, lib->len);
   EXPECT_EQ(s->loop_start, lib->loop_start);
   EXPECT_EQ(s->loop_end, lib->loop_end);
   size_t bytes = s->len * (s->stereo ? 2 : 1) * (s->bits / 8);
   if (s->len == lib->len && s->bits == lib->bits && s->stereo == lib->stereo) {
      EXPECT_EQ(memcmp(s->data, lib->data, bytes), 0);
   }
   destroy_sample(lib);
}

/* Loads a file the game must accept: no word on stderr, and the sample the
 * library makes. */
SAMPLE *expect_accepted(const std::string &path)
{
   SAMPLE *s;
   EXPECT_EQ(load_quietly(path, &s), "");
   EXPECT_NE(s, nullptr);
   if (s)
      expect_as_library_loads(path, s);
   return s;
}

}  // namespace

TEST_F(SoundLoad, RefusesEachFaultWithOneLineNamingFileAndReason)
{
   struct CASE { const char *name; std::string bytes; const char *reason; };
   const char *past_end = "chunk runs past the end of the file";
   const CASE cases[] = {
      {"empty", "", "not a RIFF WAVE file"},
      {"header-cut-short", riff("").substr(0, 11), "not a RIFF WAVE file"},
      {"rifx", "RIFX" + riff(SOUND).substr(4), "not a RIFF WAVE file"},
      {"avi", riff(SOUND).replace(8, 4, "AVI "), "not a RIFF WAVE file"},
      {"float", riff(fmt(1, 32, 8000, 3) + chunk("data", samples(8))), "not PCM"},
      {"extensible", riff(chunk("fmt ", fmt_body(0xfffe, 1, 8000, 16) + le16(22) +
                                std::string(22, '\0')) + chunk("data", samples(8))),
       "not PCM"},
      {"no-channels", riff(fmt(0) + chunk("data", samples(8))), "not 1 or 2 channels"},
      {"six-channels", riff(fmt(6) + chunk("data", samples(12))), "not 1 or 2 channels"},
      {"24-bit", riff(fmt(1, 24) + chunk("data", samples(9))), "not 8 or 16 bits"},
      {"12-bit", riff(fmt(1, 12) + chunk("data", samples(8))), "not 8 or 16 bits"},
      {"rate-0", riff(fmt(1, 8, 0) + chunk("data", samples(8))), "sample rate of 0"},
      {"rate-262144", riff(fmt(1, 8, 262144) + chunk("data", samples(8))),
       "sample rate too high"},
      /* Negative in the library's int. */
      {"rate-2-GHz", riff(fmt(1, 8, 0x80000000u) + chunk("data", samples(8))),
       "sample rate too high"},
      {"rate-all-ones", riff(fmt(1, 8, 0xffffffffu) + chunk("data", samples(8))),
       "sample rate too high"},
      {"empty-data", riff(fmt() + chunk("data", "")), "no sample frames"},
      {"half-a-16-bit-frame", riff(fmt(1, 16) + chunk("data", samples(1))),
       "no sample frames"},
      {"half-a-16-bit-stereo-frame", riff(fmt(2, 16) + chunk("data", samples(2))),
       "no sample frames"},
      {"data-before-fmt", riff(chunk("data", samples(8)) + fmt(1, 16)),
       "no fmt chunk before data"},
      {"data-alone", riff(chunk("data", samples(8))), "no fmt chunk before data"},
      {"header-alone", riff(""), "no data chunk"},
      {"fmt-alone", riff(fmt() + LIST), "no data chunk"},
      {"two-data", riff(SOUND + chunk("data", samples(4))), "more than one data chunk"},
      {"second-data-cut-short", riff(SOUND) + "data", "more than one data chunk"},
      /* Past the sound the library skips nothing for a length of 2 GiB or
       * more, so it finds the data chunk inside. */
      {"data-inside-a-huge-tail", riff(SOUND + chunk_claiming("JUNK", 0xfffffff0u, "") +
                                       chunk("data", samples(4))),
       "more than one data chunk"},
      {"two-fmt", riff(fmt() + fmt(1, 16) + chunk("data", samples(8))),
       "more than one fmt chunk"},
      {"fmt-after-data", riff(SOUND + fmt()), "more than one fmt chunk"},
      {"fmt-of-14-bytes", riff(chunk("fmt ", fmt_body(1, 1, 8000, 8).substr(0, 14)) +
                               chunk("data", samples(8))),
       "fmt chunk shorter than 16 bytes"},
      {"fmt-cut-short", riff(fmt()).substr(0, 30), past_end},
      {"fmt-longer-than-file", riff(chunk_claiming("fmt ", 40, fmt_body(1, 1, 8000, 8))),
       past_end},
      {"data-longer-than-file", riff(fmt() + chunk_claiming("data", 11, samples(10))),
       past_end},
      {"data-of-4-GiB", riff(fmt() + chunk_claiming("data", 0xffffffffu, samples(10))),
       past_end},
      {"list-longer-than-file", riff(fmt() + chunk_claiming("LIST", 4000, "INFO") +
                                     chunk("data", samples(8))),
       past_end},
      /* The library would skip nothing and read the LIST's body as chunks. */
      {"list-of-2-GiB", riff(fmt() + chunk_claiming("LIST", 0x80000000u, "") +
                             chunk("data", samples(8))),
       past_end},
      /* The library skips no pad byte: it reads "\0dat" as the next id. */
      {"padded-odd-list", riff(fmt() + chunk("LIST", "INFOabc") + chunk("data", samples(8))),
       past_end},
      {"chunk-header-cut-short", riff(fmt()) + "LIST" + le16(2), past_end},
      /* The library rounds stereo up: a byte it never read... */
      {"8-bit-stereo-odd", riff(fmt(2) + chunk("data", samples(9))),
       "data ends inside a frame"},
      /* ...or a word half past the chunk. */
      {"16-bit-stereo-7-bytes", riff(fmt(2, 16) + chunk("data", samples(7))),
       "data ends inside a frame"},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      expect_refused(write(c.name, c.bytes), c.reason);
   }
}

TEST_F(SoundLoad, AcceptsWhatTheLibraryReadsRightAsTheLibraryReadsIt)
{
   struct CASE {
      const char *name;
      std::string bytes;
      int bits, stereo, freq;
      unsigned long len;
   };
   const CASE cases[] = {
      {"8-bit-mono", riff(SOUND), 8, 0, 8000, 10},
      {"8-bit-stereo", riff(fmt(2) + chunk("data", samples(10))), 8, -1, 8000, 5},
      {"16-bit-mono", riff(fmt(1, 16, 22050) + chunk("data", samples(10))), 16, 0, 22050, 5},
      {"16-bit-stereo", riff(fmt(2, 16, 44100) + chunk("data", samples(12))), 16, -1, 44100, 3},
      {"rate-1", riff(fmt(1, 8, 1) + chunk("data", samples(4))), 8, 0, 1, 4},
      {"rate-262143", riff(fmt(1, 8, 262143) + chunk("data", samples(4))), 8, 0, 262143, 4},
      {"list-before-data", riff(fmt() + LIST + chunk("data", samples(10))), 8, 0, 8000, 10},
      {"list-after-data", riff(SOUND + LIST), 8, 0, 8000, 10},
      {"fact-before-fmt", riff(chunk("fact", le32(10)) + SOUND), 8, 0, 8000, 10},
      {"empty-chunk", riff(fmt() + chunk("junk", "") + chunk("data", samples(10))), 8, 0,
       8000, 10},
      {"fmt-of-18-bytes", riff(chunk("fmt ", fmt_body(1, 1, 8000, 8) + le16(0)) +
                               chunk("data", samples(10))),
       8, 0, 8000, 10},
      {"block-align-wrong", riff(chunk("fmt ", fmt_body(1, 1, 8000, 8).replace(12, 2, le16(7))) +
                                 chunk("data", samples(10))),
       8, 0, 8000, 10},
      /* Unpadded, the library reads it right; padded, it would not. */
      {"odd-chunk-unpadded", riff(fmt() + chunk_claiming("note", 3, "abc") +
                                  chunk("data", samples(10))),
       8, 0, 8000, 10},
      /* After the sound a pad byte only throws the library into the tail,
       * which it skips. */
      {"odd-data-padded-then-list", riff(fmt() + chunk("data", samples(9)) + LIST), 8, 0,
       8000, 9},
      {"riff-size-too-small", "RIFF" + le32(4) + riff(SOUND).substr(8), 8, 0, 8000, 10},
      {"riff-size-too-large", "RIFF" + le32(0xfffffff0u) + riff(SOUND).substr(8), 8, 0,
       8000, 10},
      {"trailing-3-bytes", riff(SOUND) + "abc", 8, 0, 8000, 10},
      {"trailing-junk", riff(SOUND) + "trailing junk", 8, 0, 8000, 10},
      {"tail-cut-short", riff(SOUND + chunk_claiming("LIST", 4000, "INFO")), 8, 0, 8000, 10},
      {"huge-tail", riff(SOUND + chunk_claiming("JUNK", 0xfffffff0u, "") + LIST), 8, 0, 8000,
       10},
      /* The library drops a partial last frame it can round down. */
      {"16-bit-mono-odd", riff(fmt(1, 16) + chunk("data", samples(9))), 16, 0, 8000, 4},
      {"16-bit-stereo-5-bytes", riff(fmt(2, 16) + chunk("data", samples(5))), 16, -1, 8000, 1},
      {"16-bit-stereo-6-bytes", riff(fmt(2, 16) + chunk("data", samples(6))), 16, -1, 8000, 1},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      SAMPLE *s = expect_accepted(write(c.name, c.bytes));
      if (!s)
         continue;
      EXPECT_EQ(s->bits, c.bits);
      EXPECT_EQ(s->stereo, c.stereo);
      EXPECT_EQ(s->freq, c.freq);
      EXPECT_EQ(s->len, c.len);
      destroy_sample(s);
   }
}

TEST_F(SoundLoad, GameRecordingsLoadAsTheLibraryLoadsThem)
{
   for (const char *name : {"data/hum.wav", "data/jet.wav", "data/explode.wav"}) {
      SCOPED_TRACE(name);
      destroy_sample(expect_accepted(source_path(name)));
   }
}

/* The fastest rate the judge passes plays right through the real mixer
 * (ALSA's null device) at the game's highest fixed pitch, twice the
 * recorded one; one Hz more and the mixer's rate wraps. */
class FastestRate : public SoundTest {};

TEST_F(FastestRate, PlaysRightAtTwiceItsRateAndOneHzMoreDoesNot)
{
   const int fastest = (int)WAV_MAX_FREQ;
   SAMPLE *fast = create_sample(8, 0, fastest, 100);
   SAMPLE *over = create_sample(8, 0, fastest + 1, 100);
   sound_play(fast, 0, 128, 2000, 1);
   sound_play(over, 0, 128, 2000, 1);
   EXPECT_EQ(voice_state(fast).frequency, 2 * fastest);
   EXPECT_NE(voice_state(over).frequency, 2 * (fastest + 1));
   stop_sample(fast);
   stop_sample(over);
   destroy_sample(fast);
   destroy_sample(over);
}

/* A file of exactly the cap is judged; one byte more is refused unread. */
TEST_F(SoundLoad, FilesUpTo16MiBAreJudgedAndLargerOnesRefused)
{
   const uint32_t data_len = (uint32_t)WAV_MAX_BYTES - 44;
   const std::string header =
      "RIFF" + le32(data_len + 36) + "WAVE" + fmt() + "data" + le32(data_len);
   ASSERT_EQ(header.size(), 44u);

   std::string at_cap = write("at-cap", header);
   ASSERT_EQ(truncate(at_cap.c_str(), (off_t)WAV_MAX_BYTES), 0);
   SAMPLE *s = expect_accepted(at_cap);
   if (s) {
      EXPECT_EQ(s->len, (unsigned long)data_len);
   }
   destroy_sample(s);

   std::string over = write("over-cap", header);
   ASSERT_EQ(truncate(over.c_str(), (off_t)WAV_MAX_BYTES + 1), 0);
   expect_refused(over, "larger than 16 MiB");
}

/* The line says why, in the system's words where it has them. */
TEST_F(SoundLoad, MissingFileOrAFolderIsRefusedSayingWhich)
{
   expect_refused(dir + "/missing.wav", "no such file or directory");
   std::string folder = dir + "/folder.wav";
   ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
   expect_refused(folder, "is a directory");
}

/* Whether a refused input's file name carries its reason: bad-<reason>.wav
 * or bad-<reason>-<anything>, spaces written as dashes. */
namespace {

bool named_for(const std::string &name, const std::string &line, const std::string &path)
{
   std::string head = "vorago: " + path + ": ";
   std::string tail = "; that sound stays silent\n";
   if (line.rfind(head, 0) != 0 || line.size() < head.size() + tail.size())
      return false;
   std::string slug = "bad-" + line.substr(head.size(), line.size() - head.size() - tail.size());
   for (char &c : slug)
      c = c == ' ' ? '-' : (char)tolower((unsigned char)c);
   return name == slug + ".wav" || name.rfind(slug + "-", 0) == 0;
}

}  // namespace

/* ok-*.wav loads as the library loads it; bad-<reason>-*.wav is refused
 * with that reason. */
TEST_F(SoundLoad, FuzzInputsAreJudgedAsTheirNamesSay)
{
   for (const char *folder : {"fuzz/corpus", "fuzz/crashers"}) {
      for (const fs::directory_entry &e : fs::directory_iterator(source_path(folder))) {
         std::string name = e.path().filename().string();
         std::string path = e.path().string();
         if (name.rfind("README", 0) == 0)
            continue;
         SCOPED_TRACE(path);
         SAMPLE *s;
         std::string said = load_quietly(path, &s);
         if (name.rfind("ok-", 0) == 0) {
            EXPECT_EQ(said, "");
            EXPECT_NE(s, nullptr);
            if (s)
               expect_as_library_loads(path, s);
         } else if (name.rfind("bad-", 0) == 0) {
            EXPECT_EQ(s, nullptr);
            EXPECT_TRUE(named_for(name, said, path)) << said;
         } else {
            ADD_FAILURE() << "name it ok-*.wav or bad-<reason>-*.wav";
         }
         destroy_sample(s);
      }
   }
}
