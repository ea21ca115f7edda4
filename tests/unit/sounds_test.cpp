/* The three sound files of data/, read back through the library, and the
 * generator that writes them. */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "support.h"

namespace {

// Checks the committed sound files on two levels. LOADED and first_channel() turn a file into
// signed samples, on which the tests measure peaks, loop seams and fade-out, while file_bytes()
// and u32_at() give the raw bytes for the header checks and the comparison with the generator's
// output. No test shares state with another: each loads or reads what it needs again.
const char *const SOUND_FILES[] = {"hum.wav", "jet.wav", "explode.wav"};

/* Owns a sample loaded from data/. */
struct LOADED {
   // Owned by this object alone: a copy of it would hold the same pointer and destroy the sample
   // twice.
   SAMPLE *s;
   explicit LOADED(const std::string &name)
      : s(load_sample(source_path(("data/" + name).c_str()))) {}
   ~LOADED() { destroy_sample(s); }
};

/* The first channel, centred on 0: the library keeps 8-bit data as
 * unsigned bytes and 16-bit data as unsigned shorts. */
std::vector<long> first_channel(const SAMPLE *s)
{
   // Stereo data interleaves the channels and len counts pairs, so sample 3 of the first channel
   // is element 6.
   unsigned long step = s->stereo ? 2 : 1;
   std::vector<long> v(s->len);
   for (unsigned long i = 0; i < s->len; i++) {
      if (s->bits == 16)
         v[i] = (long)((const uint16_t *)s->data)[i * step] - 0x8000;
      else
         v[i] = (long)((const uint8_t *)s->data)[i * step] - 0x80;
   }
   return v;
}

// The size of the most negative sample; the largest positive one is one less, 32767 or 127.
long full_scale(const SAMPLE *s)
{
   return s->bits == 16 ? 0x8000 : 0x80;
}

// Covers from up to but not including to. The range must not be empty, or the mean divides by
// zero.
double rms(const std::vector<long> &v, size_t from, size_t to)
{
   double sum = 0.0;
   for (size_t i = from; i < to; i++)
      sum += (double)v[i] * v[i];
   return std::sqrt(sum / (to - from));
}

// A file that cannot be opened gives an empty string, not an error, so callers check the size.
std::string file_bytes(const std::string &path)
{
   std::ifstream in(path, std::ios::binary);
   return std::string(std::istreambuf_iterator<char>(in), {});
}

uint32_t u32_at(const std::string &b, size_t at)
{
   // Little-endian, built from the highest byte down: bytes 10 00 00 00 (hex) give 16. The cast to
   // uint8_t keeps a byte of 0x80 or more from being sign-extended over the others.
   uint32_t v = 0;
   for (int k = 3; k >= 0; k--)
      v = v << 8 | (uint8_t)b[at + k];
   return v;
}

}  // namespace

TEST(SoundFiles, LoadAsPlayablePcmWithoutTouchingFullScale)
{
   struct CASE { const char *name; unsigned long len; };
   const CASE cases[] = {
      {"hum.wav", 22050}, {"jet.wav", 22050}, {"explode.wav", 30870},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      LOADED w(c.name);
      ASSERT_NE(w.s, nullptr);
      EXPECT_EQ(w.s->len, c.len);
      EXPECT_EQ(w.s->freq, 22050);
      EXPECT_TRUE(w.s->bits == 8 || w.s->bits == 16) << w.s->bits;
      EXPECT_TRUE(w.s->stereo == 0 || w.s->stereo == 1) << w.s->stereo;
      long lo = 0, hi = 0;
      for (long v : first_channel(w.s)) {
         lo = std::min(lo, v);
         hi = std::max(hi, v);
      }
      long full = full_scale(w.s);
      // Neither extreme may occur: 16-bit samples must stay within -32767 to 32766, so a clipped
      // peak fails.
      EXPECT_GT(lo, -full);
      EXPECT_LT(hi, full - 1);
      EXPECT_GT(std::max(-lo, hi), full / 2) << "far too quiet";
   }
}

/* The library shrugs at a wrong RIFF length; other readers do not. */
TEST(SoundFiles, ChunkSizesMatchTheFile)
{
   for (const char *name : SOUND_FILES) {
      SCOPED_TRACE(name);
      std::string b = file_bytes(source_path((std::string("data/") + name).c_str()));
      // An assertion that stops the test, because the reads below go as far as byte 43.
      ASSERT_GE(b.size(), 44u);
      EXPECT_LT(b.size(), 100000u);
      EXPECT_EQ(b.substr(0, 4), "RIFF");
      EXPECT_EQ(u32_at(b, 4), b.size() - 8);
      EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
      EXPECT_EQ(u32_at(b, 16), 16u);
      EXPECT_EQ(b.substr(36, 4), "data");
      // The data must run exactly to the end of the file, with no chunk after it.
      EXPECT_EQ(u32_at(b, 40), b.size() - 44);
   }
}

/* A loop clicks when its last sample jumps to its first by more than any
 * two neighbours inside it differ. */
TEST(SoundFiles, HumAndJetWrapNoHarderThanTheyStep)
{
   for (const char *name : {"hum.wav", "jet.wav"}) {
      SCOPED_TRACE(name);
      LOADED w(name);
      ASSERT_NE(w.s, nullptr);
      std::vector<long> v = first_channel(w.s);
      ASSERT_GE(v.size(), 2u);
      long largest = 0;
      for (size_t i = 1; i < v.size(); i++)
         largest = std::max(largest, std::labs(v[i] - v[i - 1]));
      EXPECT_LE(std::labs(v.front() - v.back()), largest);
   }
}

TEST(SoundFiles, ExplosionStrikesAtOnceAndEndsInExactSilence)
{
   LOADED w("explode.wav");
   ASSERT_NE(w.s, nullptr);
   std::vector<long> v = first_channel(w.s);
   size_t tenth = v.size() / 10;
   size_t loudest = 0;
   for (size_t i = 0; i < v.size(); i++)
      if (std::labs(v[i]) > std::labs(v[loudest]))
         loudest = i;
   // At 22050 Hz the limit is 1102 samples, and the strict comparison above keeps the first of
   // equal peaks.
   EXPECT_LT(loudest, (size_t)w.s->freq / 20) << "peak later than 50 ms";
   for (size_t i = v.size() - w.s->freq / 100; i < v.size(); i++)
      ASSERT_EQ(v[i], 0) << "sample " << i << " of " << v.size();
   EXPECT_LT(rms(v, v.size() - tenth, v.size()), rms(v, 0, tenth) / 100);
}

TEST(SoundFiles, GeneratorRewritesTheCommittedBytes)
{
   const char *base = getenv("TMPDIR");
   std::string templ = std::string(base && *base ? base : "/tmp") + "/vorago-sounds-XXXXXX";
   // mkdtemp() writes the chosen name over the X's, so it needs a writable, terminated buffer.
   std::vector<char> dir(templ.begin(), templ.end());
   dir.push_back('\0');
   ASSERT_NE(mkdtemp(dir.data()), nullptr);
   std::string out = dir.data();
   std::string command = std::string("'") + VORAGO_MAKE_SOUNDS + "' '" + out + "'";
   // Not an assertion, so that the clean-up below still runs when the generator fails.
   EXPECT_EQ(std::system(command.c_str()), 0) << command;
   for (const char *name : SOUND_FILES) {
      SCOPED_TRACE(name);
      std::string fresh = file_bytes(out + "/" + name);
      std::string committed = file_bytes(source_path((std::string("data/") + name).c_str()));
      // Two unreadable files would compare equal as empty strings.
      EXPECT_FALSE(fresh.empty());
      EXPECT_TRUE(fresh == committed) << fresh.size() << " bytes against " << committed.size();
      remove((out + "/" + name).c_str());
   }
   // Works only on an empty directory, hence the removal of each file above.
   rmdir(out.c_str());
}
