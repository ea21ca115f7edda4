/* Numbers in the game's file formats (recordings, the kept table): each
 * stored as its bytes, least significant first. */
#ifndef VORAGO_LITTLE_ENDIAN_H
#define VORAGO_LITTLE_ENDIAN_H

#include <cstdint>

/* The low `bytes` bytes of v into p. */
inline void put_le(unsigned char *p, uint64_t v, int bytes)
{
   for (int i = 0; i < bytes; i++)
      p[i] = (unsigned char)(v >> (8 * i));
}

/* The number held in `bytes` bytes at p. */
inline uint64_t get_le(const unsigned char *p, int bytes)
{
   uint64_t v = 0;
   for (int i = bytes - 1; i >= 0; i--)
      v = v << 8 | p[i];
   return v;
}

#endif
