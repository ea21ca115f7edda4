/* The explosion: 750 particles burst from the wreck and drift. */
#ifndef VORAGO_EXPLOSION_H
#define VORAGO_EXPLOSION_H

void explode_ship(void);
void particles_step(void);

#endif
