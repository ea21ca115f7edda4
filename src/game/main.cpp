/* Program entry: the library's main wrapper hands over to game_main once
 * the command line has been read. */
#include <allegro.h>

#include "game/kept_proof.h"
#include "game/startup.h"
#include "platform/process/options.h"
#include "platform/process/signals.h"

int main(int argc, char **argv)
{
   signals_ignore_file_limit();
   int status = options_parse(argc, argv);
   if (status >= 0)
      return status;
   /* The kept scores are printed without a display. */
   if (options.scores)
      return kept_proof_scores();
   return game_main();
}
END_OF_MAIN()
