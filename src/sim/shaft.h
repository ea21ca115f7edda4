/* The shaft: a ring of wall rows that scrolls up, drifts and is rebuilt
 * from below, with a difficulty schedule keyed to the score. */
#ifndef VORAGO_SHAFT_H
#define VORAGO_SHAFT_H

void shaft_reset(void);      /* the opening funnel of a new descent */
void shaft_scroll(void);
void shaft_drift(void);
void shaft_add_row(void);    /* only when scroll > ROW_HEIGHT */
void shaft_retune(void);

#endif
