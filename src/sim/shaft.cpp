/* Shaft generator.  Row r of the screen shows ring slot (head + r) % 12,
 * with its top edge at 48*r - scroll; each slot holds the wall positions at
 * a row boundary, the walls being straight lines between boundaries. */
#include <cstdlib>

#include "game/game.h"
#include "sim/shaft.h"

void shaft_reset(void)
{
   SHAFT *s = &game.shaft;
   for (int i = 0; i < SHAFT_ROWS; i++) {
      s->left[i] = 10 * i;
      s->right[i] = W() - 10 * i;
   }
   s->head = 0;
   s->scroll = 0.0f;
   s->scroll_speed = 0.5f;
   s->gap_width = 300;
   s->gap_centre = (float)(W() / 2);
   s->drift_speed = 6.0f;
}

void shaft_scroll(void)
{
   SHAFT *s = &game.shaft;
   s->scroll = (float)((double)s->scroll + (double)s->scroll_speed);
   s->scroll_speed = (float)((double)s->scroll_speed + 0.0005);
}

/* Draws the first random number of a flying tick. */
void shaft_drift(void)
{
   SHAFT *s = &game.shaft;
   if (rand() % 30 == 0)
      s->drift_right = !s->drift_right;

   /* The bound is tested before the move, so the centre may overshoot it by
    * one step and then waits for the drift to turn. */
   if (s->drift_right) {
      if ((double)W() - 0.75 * s->gap_width > (double)s->gap_centre)
         s->gap_centre = (float)((double)s->gap_centre + (double)s->drift_speed);
   }
   else {
      if (0.75 * s->gap_width < (double)s->gap_centre)
         s->gap_centre = (float)((double)s->gap_centre - (double)s->drift_speed);
   }
}

void shaft_add_row(void)
{
   SHAFT *s = &game.shaft;
   /* 48 - scroll + 1, not scroll - 48: the picture jumps at each new row and
    * scroll goes negative once the excess is over a pixel. */
   s->scroll = (float)((double)49.0f - (double)s->scroll);

   int quarter = s->gap_width / 4;
   int half = s->gap_width / 2;
   /* Left wall's random number before the right wall's; the left base is
    * rounded to float before the random offset is taken off. */
   float left_base = (float)((double)s->gap_centre - quarter);
   s->left[s->head] = (int)((double)left_base - (double)(rand() % half));
   s->right[s->head] = (int)((double)(rand() % half) + quarter + (double)s->gap_centre);

   s->head++;
   if (s->head == SHAFT_ROWS) {
      s->head = 0;
      shaft_retune();
   }
}

/* Once per 12 new rows, by the score of the ticks flown before this one. */
void shaft_retune(void)
{
   SHAFT *s = &game.shaft;
   int score = game.score;

   if (score < 10000) {
      if (s->gap_width > 50)
         s->gap_width -= 5;
      if (s->drift_speed > 0.0f)
         s->drift_speed = (float)((double)s->drift_speed - 0.15);
      else
         s->drift_speed = 0.0f;
   }
   else if (score < 12000) {
      s->drift_speed = 0.05f;
   }
   else if (score < 13000) {
      s->gap_width = 320;
      s->drift_speed = 2.0f;
   }
   else if (score < 14000) {
      s->gap_width = 100;
      s->drift_speed = 0.5f;
   }
   else if (score < 14500) {
      s->gap_width = 75;
      s->drift_speed = 0.25f;
   }
   else if (score < 15000) {
      s->gap_width = 300;
      s->drift_speed = 4.0f;
   }
   else {
      s->gap_width = 10;
      s->drift_speed = 0.1f;
   }
}
