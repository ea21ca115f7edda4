/* The explosion: the burst drawn from rand() in a fixed order, the sound
 * calls, and the particles' drift on the wreck screen. */
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "game/game.h"
#include "platform/sound/sound.h"
#include "sim/explosion.h"
#include "support.h"
#include "voices.h"

using ExplosionSound = SoundTest;

namespace {

/* The first particle's draws from a seed: an angle in whole degrees, then
 * a magnitude in thousandths. */
struct BURST_DRAW { int a, m; };

BURST_DRAW first_draw(unsigned seed)
{
   srand(seed);
   BURST_DRAW d;
   d.a = rand() % 360;
   d.m = rand() % 1000;
   return d;
}

}  // namespace

TEST_F(ExplosionSound, BurstFollowsTheSeededDrawsAngleFirst)
{
   const unsigned SEED = 4242;
   game.ship.x = 123.25f;
   game.ship.y = 300.5f;
   srand(SEED);
   explode_ship();
   int next_draw = rand();

   /* 1500 draws in all: the generator is where a fresh one is after 1500. */
   srand(SEED);
   for (int k = 0; k < 2 * PARTICLE_COUNT; k++)
      rand();
   EXPECT_EQ(next_draw, rand());

   srand(SEED);
   for (int i = 0; i < PARTICLE_COUNT; i++) {
      const PARTICLE &p = game.particles[i];
      int a = rand() % 360;
      int m = rand() % 1000;
      SCOPED_TRACE(testing::Message() << "particle " << i << " a " << a << " m " << m);
      ASSERT_EQ(p.x, 123.25f);
      ASSERT_EQ(p.y, 300.5f);
      ASSERT_EQ(p.colour, game.col_green);
      /* Speed m x 0.001 x 5 and angle a / 180 x pi, with 0.001, 5 and 1/180
       * in single precision and pi written to 8 decimals. */
      double speed = m * (double)0.001f * (double)5.0f;
      double theta = a * (double)(1.0f / 180.0f) * 3.14159265;
      ASSERT_EQ(p.vx, (float)(speed * std::sin(theta)));
      ASSERT_EQ(p.vy, (float)-(speed * std::cos(theta)));
      /* What that means: m / 200 pixels a tick, a degrees clockwise from
       * straight up. */
      ASSERT_NEAR(std::hypot(p.vx, p.vy), m / 200.0, 1e-6);
      if (m > 0) {
         double deg = std::atan2((double)p.vx, -(double)p.vy) * 180.0 / M_PI;
         ASSERT_NEAR(std::fmod(deg + 360.0, 360.0), a, 1e-3);
      }
   }
}

/* Straight up at angle 0, right at 90, down at 180, left at 270. */
TEST(Explosion, AnglesPointAsTheScreenDoes)
{
   fresh_game();
   bool seen[4] = {false, false, false, false};
   for (unsigned seed = 1; seed < 4000; seed++) {
      BURST_DRAW d = first_draw(seed);
      if (d.a % 90 != 0 || d.m == 0)
         continue;
      seen[d.a / 90] = true;
      srand(seed);
      explode_ship();
      const PARTICLE &p = game.particles[0];
      float speed = (float)(d.m * (double)0.001f * 5.0);
      SCOPED_TRACE(testing::Message() << "a " << d.a << " m " << d.m);
      switch (d.a) {
      case 0:
         EXPECT_EQ(p.vx, 0.0f);
         EXPECT_EQ(p.vy, -speed);
         break;
      case 90:
         EXPECT_NEAR(p.vx, speed, 1e-6);
         EXPECT_NEAR(p.vy, 0.0f, 1e-6);
         break;
      case 180:
         EXPECT_NEAR(p.vx, 0.0f, 1e-6);
         EXPECT_NEAR(p.vy, speed, 1e-6);
         break;
      case 270:
         EXPECT_NEAR(p.vx, -speed, 1e-6);
         EXPECT_NEAR(p.vy, 0.0f, 1e-6);
         break;
      }
   }
   EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
}

/* The explosion plays once at full volume; jet and hum fall silent and
 * the hum is left an octave up.  Every crash starts the explosion anew. */
TEST_F(ExplosionSound, PlaysOnceAndSilencesBothLoops)
{
   sound_adjust(game.snd_jet, 64, 128, 2000, 1);
   sound_adjust(game.snd_hum, 200, 128, 1020, 1);
   explode_ship();
   EXPECT_EQ(voice_state(game.snd_explode), (VOICE_STATE{255, 128, 1000, false}));
   EXPECT_EQ(voice_state(game.snd_jet), (VOICE_STATE{0, 128, 2000, true}));
   EXPECT_EQ(voice_state(game.snd_hum), (VOICE_STATE{0, 128, 2000, true}));

   explode_ship();
   EXPECT_EQ(voices_of(game.snd_explode).size(), 2u);
}

/* One step: position by the speed before this step's change. */
TEST(Particles, OneStepMovesThenPullsAndDamps)
{
   struct CASE { PARTICLE in, out; };
   const CASE cases[] = {
      {{100.0f, 200.0f, 0.0f, 0.0f, 48}, {100.0f, 200.0f, 0.0f, 0.0005f, 48}},
      {{100.0f, 200.0f, 1.0f, -2.0f, 48}, {101.0f, 198.0f, 0.9995f, (float)(-2.0 + 0.0005), 48}},
      {{-5.0f, 900.0f, -4.0f, 4.0f, 48}, {-9.0f, 904.0f, (float)(-4.0 * 0.9995), 4.0005f, 48}},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
      fresh_game();
      game.particles[7] = c.in;
      particles_step();
      const PARTICLE &p = game.particles[7];
      EXPECT_EQ(p.x, c.out.x);
      EXPECT_EQ(p.y, c.out.y);
      EXPECT_EQ(p.vx, c.out.vx);
      EXPECT_EQ(p.vy, c.out.vy);
      EXPECT_EQ(p.colour, c.out.colour);
   }
}

/* A particle with no speed falls straight down: 0.0005 x (0 + 1 + ... +
 * 99) = 2.475 pixels in a second, 249.75 in ten. */
TEST(Particles, ParticleAtRestFallsStraightDown)
{
   fresh_game();
   game.particles[0] = PARTICLE{320.0f, 240.0f, 0.0f, 0.0f, 48};
   for (int t = 0; t < 100; t++)
      particles_step();
   EXPECT_EQ(game.particles[0].x, 320.0f);
   EXPECT_EQ(game.particles[0].vx, 0.0f);
   EXPECT_EQ(game.particles[0].y, 242.475006f);
   EXPECT_NEAR(game.particles[0].y - 240.0, 2.475, 1e-5);
   for (int t = 100; t < 1000; t++)
      particles_step();
   EXPECT_EQ(game.particles[0].x, 320.0f);
   EXPECT_NEAR(game.particles[0].y - 240.0, 249.75, 0.01);
}

/* Ten seconds on the wreck screen: sideways speed x 0.9995^1000 (about
 * 0.606), downward speed + 0.5, for any start. */
TEST(Particles, TenSecondsDampSidewaysAndPullDown)
{
   const double SHRINK = std::pow(0.9995, 1000);
   const PARTICLE starts[] = {
      {0.0f, 0.0f, 4.97f, -0.4f, 48},
      {0.0f, 0.0f, -2.5f, 1.0f, 48},
      {0.0f, 0.0f, 0.005f, -4.99f, 48},
   };
   fresh_game();
   for (int i = 0; i < 3; i++)
      game.particles[i] = starts[i];
   for (int t = 0; t < 1000; t++)
      particles_step();
   for (int i = 0; i < 3; i++) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(game.particles[i].vx / starts[i].vx, SHRINK, 1e-5);
      /* 1000 single-precision sums drift by a few ten-thousandths. */
      EXPECT_NEAR(game.particles[i].vy - starts[i].vy, 0.5, 1e-3);
   }
   EXPECT_NEAR(SHRINK, 0.606, 0.001);
}
