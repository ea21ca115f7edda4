/* Explosion: the particle burst and its motion on the wreck screen. */
#include <cmath>
#include <cstdlib>

#include "game/game.h"
#include "sim/explosion.h"
#include "sim/world_host.h"

/* Two random numbers per particle, angle before magnitude. */
void explode_ship(void)
{
   for (int i = 0; i < PARTICLE_COUNT; i++) {
      PARTICLE *p = &game.particles[i];
      int a = rand() % 360;
      p->colour = game.col_green;
      int m = rand() % 1000;
      p->x = game.ship.x;
      p->y = game.ship.y;
      double speed = m * (double)0.001f * 5.0;
      double theta = a * (double)(1.0f / 180.0f) * 3.14159265;
      /* Angle 0 goes straight up the screen, 90 to the right. */
      p->vx = (float)(speed * std::sin(theta));
      p->vy = (float)(-(speed * std::cos(theta)));
   }
   world_host->play(game.snd_explode, 255, 128, 1000, 0);
   world_host->adjust(game.snd_jet, 0, 128, 2000, 1);
   world_host->adjust(game.snd_hum, 0, 128, 2000, 1);
}

void particles_step(void)
{
   for (int i = 0; i < PARTICLE_COUNT; i++) {
      PARTICLE *p = &game.particles[i];
      p->x = (float)((double)p->x + (double)p->vx);
      p->y = (float)((double)p->y + (double)p->vy);
      p->vy = (float)((double)p->vy + 0.0005);
      p->vx = (float)((double)p->vx * 0.9995);
   }
}
