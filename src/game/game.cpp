/* The one instance of the game record and its program-start values. */
#include "game/game.h"

GAME game;
std::atomic<int> tick_count(0);

void game_reset(void)
{
   game.high_score = 0;
   game.mode = MODE_TITLE;
   game.quit_requested = false;
   game.paused = false;
   game.frame_dirty = false;
   game.f_was_down = false;
   game.w_was_down = false;
   game.scores_shown = false;
   game.shaft.drift_right = 0;
   for (int i = 0; i < PARTICLE_COUNT; i++)
      game.particles[i] = PARTICLE{0.0f, 0.0f, 0.0f, 0.0f, 0};
}
