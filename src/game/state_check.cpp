/* The state check: the game's record read field by field (no padding
 * enters it), and rand()'s state as the C library keeps it. */
#include <cstdlib>
#include <initializer_list>

#include "game/game.h"
#include "game/state_check.h"
#include "platform/files/recording.h"

namespace {

/* rand()'s table, as initstate makes it for this size: the generator's
 * words, and the place of its next draw in the word before them. */
const size_t RANDOM_TABLE = 128;

template <typename T> uint32_t add(uint32_t crc, const T &value)
{
   return rec_crc32(crc, reinterpret_cast<const unsigned char *>(&value), sizeof value);
}

/* setstate hands back the table it replaces, with the place of the next
 * draw written into it; the table is put back at once, so the draws go on
 * as they would have. */
uint32_t add_random(uint32_t crc)
{
   static char other[RANDOM_TABLE];
   static bool made;
   if (!made) {
      setstate(initstate(1, other, sizeof other));
      made = true;
   }
   char *current = setstate(other);
   crc = rec_crc32(crc, reinterpret_cast<const unsigned char *>(current), RANDOM_TABLE);
   setstate(current);
   return crc;
}

uint32_t add_ship(uint32_t crc, const SHIP &s)
{
   for (float f : {s.x, s.y, s.vx, s.vy})
      crc = add(crc, f);
   return crc;
}

uint32_t add_shaft(uint32_t crc, const SHAFT &s)
{
   crc = rec_crc32(crc, reinterpret_cast<const unsigned char *>(s.left), sizeof s.left);
   crc = rec_crc32(crc, reinterpret_cast<const unsigned char *>(s.right), sizeof s.right);
   for (float f : {s.scroll, s.scroll_speed, s.gap_centre, s.drift_speed})
      crc = add(crc, f);
   for (int i : {s.head, s.gap_width, s.drift_right})
      crc = add(crc, i);
   return crc;
}

}  // namespace

uint32_t state_check(void)
{
   uint32_t crc = add_random(0);
   crc = add_ship(crc, game.ship);
   crc = add_shaft(crc, game.shaft);
   for (const PARTICLE &p : game.particles) {
      for (float f : {p.x, p.y, p.vx, p.vy})
         crc = add(crc, f);
      crc = add(crc, p.colour);
   }
   for (int i : {game.mode, game.score, game.high_score, game.descent_ticks})
      crc = add(crc, i);
   return crc;
}
