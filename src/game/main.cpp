/* Program entry: the library's main wrapper hands over to game_main. */
#include <allegro.h>

#include "game/startup.h"

int main(void)
{
   return game_main();
}
END_OF_MAIN()
