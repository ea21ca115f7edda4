/* Ship flight and the wall test. */
#include "game/game.h"
#include "sim/ship.h"
#include "sim/world_host.h"

void ship_reset(void)
{
   game.ship.x = (float)(W() / 2);
   game.ship.y = (float)(H() / 2);
   game.ship.vx = 0.0f;
   game.ship.vy = 0.0f;
}

/* Either SHIFT gives micro thrust; it is read afresh for every key. */
static void thrust(float *v, int k, double normal, float micro, bool *thrusting)
{
   if (!world_host->key(k))
      return;
   double step = world_host->shift() ? (double)micro : normal;
   *v = (float)((double)*v + step);
   *thrusting = true;
}

void ship_steer(void)
{
   SHIP *s = &game.ship;
   bool thrusting = false;
   /* Normal steps are doubles, micro steps floats: LEFT and RIGHT together
    * cancel exactly only with SHIFT. */
   thrust(&s->vx, KEY_LEFT, -0.17, -0.0425f, &thrusting);
   thrust(&s->vx, KEY_RIGHT, 0.17, 0.0425f, &thrusting);
   thrust(&s->vy, KEY_UP, -0.05, -0.0125f, &thrusting);
   thrust(&s->vy, KEY_DOWN, 0.05, 0.0125f, &thrusting);
   set_jet(thrusting);
}

void set_jet(bool thrusting)
{
   world_host->adjust(game.snd_jet, thrusting ? 64 : 0, 128, 2000, 1);
}

void ship_move(void)
{
   SHIP *s = &game.ship;
   s->x = (float)((double)s->x + (double)s->vx);
   s->y = (float)((double)s->y + (double)s->vy);
   if (s->y < 48.0f) {
      s->y = 48.0f;
      s->vy = 0.0f;
   }
   else if ((double)s->y > (double)H() - 48.0) {
      s->y = (float)(H() - 48);
      s->vy = 0.0f;
   }
}

WALL_PROBE wall_probe(void)
{
   const SHAFT *sh = &game.shaft;
   WALL_PROBE p;

   /* Row from the unrounded depth, phase from the depth rounded to float:
    * just below a multiple of 48 the two then agree. */
   double depth = (double)sh->scroll + (double)game.ship.y;
   int r = -(int)(depth * (double)(-1.0f / 48.0f));
   p.row_phase = (int)(float)depth;
   /* Only flights far past any human's reach (the scroll outrunning the one
    * new row per tick, from about 37 minutes on) put the ship more than a
    * row above row 0.  The slot stays inside the ring, and the top row's
    * walls are carried on upward, as they are for the row just above it. */
   if (r < 0)
      r = 0;
   else
      p.row_phase %= ROW_HEIGHT;
   p.slot = sh->head + r;
   if (p.slot >= SHAFT_ROWS)
      p.slot -= SHAFT_ROWS;
   p.next_slot = p.slot + 1;
   if (p.next_slot == SHAFT_ROWS)
      p.next_slot = 0;

   int k = p.slot, k2 = p.next_slot;
   double x = game.ship.x;
   p.left_clearance = (float)((x - sh->left[k]) * 48.0
                              - (double)p.row_phase * (sh->left[k2] - sh->left[k]));
   p.crashed = p.left_clearance < 0.0f;
   p.right_tested = !p.crashed;
   p.right_clearance = 0.0f;
   if (p.right_tested) {
      p.right_clearance = (float)((x - sh->right[k]) * 48.0
                                  - (double)p.row_phase * (sh->right[k2] - sh->right[k]));
      p.crashed = p.right_clearance > 0.0f;
   }
   return p;
}

bool wall_test(void)
{
   WALL_PROBE p = wall_probe();
   set_hum(&p);
   return p.crashed;
}

/* Loudest at a wall, silent from a clearance of 5000 (about 104 pixels);
 * the nearer wall sets the level.  A level of 0 leaves the hum alone. */
void set_hum(const WALL_PROBE *p)
{
   double volume = 0.0;
   if (p->left_clearance < 5000.0f)
      volume = 255.0 - (double)0.051f * p->left_clearance;

   float s = p->right_tested ? p->right_clearance : p->left_clearance;
   if (s > -5000.0f) {
      int z = (int)(255.0 - (double)s * (double)(-0.0002f) * 255.0);
      if (z > volume)
         volume = z;
   }

   if (volume != 0.0) {
      int freq = 1000 - (int)(-40.0 * (double)game.shaft.scroll_speed);
      world_host->adjust(game.snd_hum, (int)volume, 128, freq, 1);
   }
}
