/* The state check a recording carries in each block: a hash of what a
 * replay must bring back exactly, so that one that parts from its
 * recording is caught at the first block where it does. */
#ifndef VORAGO_STATE_CHECK_H
#define VORAGO_STATE_CHECK_H

#include <cstdint>

/* CRC-32 of the random generator's state and place, the ship, the shaft,
 * the particles, the mode and the scores. */
uint32_t state_check(void);

#endif
