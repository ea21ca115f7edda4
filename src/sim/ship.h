/* The ship: thrust from the arrow keys, movement within the vertical
 * bounds, and the test of its centre against the walls of its row, which
 * also sets the proximity hum. */
#ifndef VORAGO_SHIP_H
#define VORAGO_SHIP_H

void ship_reset(void);   /* centre of the display, at rest */
void ship_steer(void);   /* ends with set_jet */
void set_jet(bool thrusting);
void ship_move(void);

/* What the wall test measured in this tick. */
typedef struct WALL_PROBE {
   int slot, next_slot;     /* ring slots of the ship's row and the one below */
   int row_phase;           /* whole pixels from the row's top to the ship;
                               negative above row 0 */
   float left_clearance;    /* 48 x distance right of the left wall */
   float right_clearance;   /* 48 x distance right of the right wall */
   bool right_tested;       /* false when the left wall already crashed */
   bool crashed;
} WALL_PROBE;

/* Returns true on a crash; ends with set_hum. */
bool wall_test(void);
WALL_PROBE wall_probe(void);
void set_hum(const WALL_PROBE *p);

#endif
