/* make_sounds FOLDER: writes the game's three cues, hum.wav, jet.wav and
 * explode.wav, into FOLDER as 16-bit mono PCM at 22050 Hz.
 *
 * Everything is computed from fixed numbers and a fixed-seed generator of
 * this file's own, with only +, -, *, / and floor on doubles (the sine is a
 * polynomial here, not the C library's), so every run writes the same
 * bytes.  The two loops are sums of partials that each make a whole number
 * of cycles over the file, so the last sample runs into the first exactly
 * as any sample runs into the next.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int RATE = 22050;
const double PI = 3.14159265358979323846;

typedef std::vector<double> SIGNAL;

/* xorshift32: the game's rand() is never touched. */
struct RNG {
   uint32_t state;
};

uint32_t rng_next(RNG &r)
{
   uint32_t x = r.state;
   x ^= x << 13;
   x ^= x >> 17;
   x ^= x << 5;
   r.state = x;
   return x;
}

/* Uniform in [-1, 1). */
double rng_unit(RNG &r)
{
   return rng_next(r) / 2147483648.0 - 1.0;
}

/* sin(x) for |x| <= pi/2: Taylor series to x^15, off by under 1e-11. */
double sine_near_zero(double x)
{
   double x2 = x * x;
   double p = -1.0 / 1307674368000.0;
   p = 1.0 / 6227020800.0 + x2 * p;
   p = -1.0 / 39916800.0 + x2 * p;
   p = 1.0 / 362880.0 + x2 * p;
   p = -1.0 / 5040.0 + x2 * p;
   p = 1.0 / 120.0 + x2 * p;
   p = -1.0 / 6.0 + x2 * p;
   return x * (1.0 + x2 * p);
}

/* sin(2 pi i / n) for i = 0 .. n-1, folded into |x| <= pi/2 first. */
SIGNAL sine_table(int n)
{
   SIGNAL t(n);
   for (int i = 0; i < n; i++) {
      double turn = (double)i / n;
      double x;
      if (turn < 0.25)
         x = 2.0 * PI * turn;
      else if (turn < 0.75)
         x = PI - 2.0 * PI * turn;
      else
         x = 2.0 * PI * turn - 2.0 * PI;
      t[i] = sine_near_zero(x);
   }
   return t;
}

/* Adds amp * sin(2 pi (cycles * i + phase) / n): whole cycles over the
 * signal, so it wraps seamlessly. */
void add_partial(SIGNAL &s, const SIGNAL &table, int cycles, int phase, double amp)
{
   int n = (int)s.size();
   int at = phase % n;
   for (int i = 0; i < n; i++) {
      s[i] += amp * table[at];
      at += cycles;
      if (at >= n)
         at -= n;
   }
}

/* A low drone, one second long: a buzzy 55 Hz voice, a quieter one at
 * 57 Hz whose harmonics beat against it (the roughness), and a faint
 * grainy band above.  1 Hz partials make whole cycles in one second. */
SIGNAL make_hum(void)
{
   RNG rng{0x48554d31u};
   SIGNAL s(RATE, 0.0);
   SIGNAL table = sine_table(RATE);
   for (int h = 1; h <= 24; h++) {
      add_partial(s, table, 55 * h, (int)(rng_next(rng) % RATE), 1.0 / h);
      add_partial(s, table, 57 * h, (int)(rng_next(rng) % RATE), 0.35 / h);
   }
   for (int f = 150; f <= 1200; f += 3)
      add_partial(s, table, f, (int)(rng_next(rng) % RATE), 0.012);
   return s;
}

/* Loudness of the thruster at f Hz: a roar peaking at 100 Hz and a hiss
 * band from 700 to 5000 Hz. */
double jet_level(int f)
{
   double roar = f < 100 ? f / 100.0 : std::sqrt(100.0 / f);
   double hiss = 0.0;
   if (f >= 700 && f <= 2500)
      hiss = 0.35 * (f - 700) / 1800.0;
   else if (f > 2500)
      hiss = 0.35 * (5000 - f) / 2500.0;
   return roar + hiss;
}

/* Band-limited noise, one second long: every whole frequency from 40 to
 * 5000 Hz at a fixed pseudo-random phase.  The game plays it an octave up,
 * so nothing above a quarter of the rate is recorded. */
SIGNAL make_jet(void)
{
   RNG rng{0x4a455431u};
   SIGNAL s(RATE, 0.0);
   SIGNAL table = sine_table(RATE);
   for (int f = 40; f <= 5000; f++)
      add_partial(s, table, f, (int)(rng_next(rng) % RATE), jet_level(f));
   return s;
}

/* 1 at the start, 0 at and after `end`, falling as the given power. */
double fall(int i, int end, int power)
{
   if (i >= end)
      return 0.0;
   double u = 1.0 - (double)i / end;
   double v = 1.0;
   for (int k = 0; k < power; k++)
      v *= u;
   return v;
}

/* A burst of 1.4 s: a bright crack over the first quarter second and a low
 * boom under it, both starting within 3 ms.  Both envelopes reach 0 before
 * the last 30 ms, which are therefore exact silence. */
SIGNAL make_explode(void)
{
   const int length = RATE * 14 / 10;
   const int boom_end = length - RATE * 3 / 100;
   const int crack_end = RATE / 4;
   const int attack = RATE * 3 / 1000;
   RNG rng{0x424f4f4du};
   SIGNAL s(length, 0.0);
   double low = 0.0, mid = 0.0;
   for (int i = 0; i < length; i++) {
      double white = rng_unit(rng);
      low += 0.04 * (white - low);
      mid += 0.25 * (white - mid);
      double rise = i < attack ? (double)i / attack : 1.0;
      double boom = 6.0 * low * fall(i, boom_end, 2);
      double crack = (0.5 * white + mid) * fall(i, crack_end, 4);
      s[i] = rise * (boom + crack);
   }
   return s;
}

/* Scales the loudest sample to `peak` of full scale and rounds to 16 bits. */
std::vector<int16_t> to_pcm16(const SIGNAL &s, double peak)
{
   double top = 0.0;
   for (double v : s)
      top = std::max(top, std::fabs(v));
   double scale = top > 0.0 ? peak * 32767.0 / top : 0.0;
   std::vector<int16_t> out(s.size());
   for (size_t i = 0; i < s.size(); i++)
      out[i] = (int16_t)std::floor(s[i] * scale + 0.5);
   return out;
}

void put_u32(std::string &b, uint32_t v)
{
   for (int k = 0; k < 4; k++)
      b += (char)((v >> (8 * k)) & 0xff);
}

void put_u16(std::string &b, uint16_t v)
{
   b += (char)(v & 0xff);
   b += (char)(v >> 8);
}

/* A RIFF WAVE file: one "fmt " chunk (PCM, mono, 16-bit) and one "data"
 * chunk, every number little-endian. */
std::string wav_bytes(const std::vector<int16_t> &pcm)
{
   uint32_t data_size = (uint32_t)(pcm.size() * 2);
   std::string b = "RIFF";
   put_u32(b, 36 + data_size);
   b += "WAVEfmt ";
   put_u32(b, 16);
   put_u16(b, 1);          /* PCM */
   put_u16(b, 1);          /* channels */
   put_u32(b, RATE);
   put_u32(b, RATE * 2);   /* bytes per second */
   put_u16(b, 2);          /* bytes per frame */
   put_u16(b, 16);         /* bits */
   b += "data";
   put_u32(b, data_size);
   for (int16_t v : pcm)
      put_u16(b, (uint16_t)v);
   return b;
}

bool write_file(const std::string &path, const std::string &bytes)
{
   FILE *f = fopen(path.c_str(), "wb");
   if (!f) {
      fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
      return false;
   }
   bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
   ok = fclose(f) == 0 && ok;
   if (!ok)
      fprintf(stderr, "make_sounds: write to %s failed\n", path.c_str());
   return ok;
}

}  // namespace

int main(int argc, char **argv)
{
   if (argc != 2) {
      fprintf(stderr, "usage: make_sounds FOLDER\n");
      return 2;
   }
   std::string dir = argv[1];
   bool ok = write_file(dir + "/hum.wav", wav_bytes(to_pcm16(make_hum(), 0.7)));
   ok = write_file(dir + "/jet.wav", wav_bytes(to_pcm16(make_jet(), 0.7))) && ok;
   ok = write_file(dir + "/explode.wav", wav_bytes(to_pcm16(make_explode(), 0.85))) && ok;
   return ok ? 0 : 1;
}
