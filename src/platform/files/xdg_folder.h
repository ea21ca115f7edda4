/* The game's own folders under the player's home, as the XDG base
 * directory rules place them: $XDG_CONFIG_HOME/vorago for what the player
 * sets (the settings, pad mappings), $XDG_STATE_HOME/vorago for what the
 * game keeps (the best descents).  A variable unset, empty or not an
 * absolute path is ignored, as those rules say: the folder is then the
 * standard one under $HOME. */
#ifndef VORAGO_XDG_FOLDER_H
#define VORAGO_XDG_FOLDER_H

#include <string>

typedef enum {
   XDG_CONFIG,                /* $XDG_CONFIG_HOME, else ~/.config */
   XDG_STATE                  /* $XDG_STATE_HOME, else ~/.local/state */
} XDG_FOLDER;

/* The folder's path, or "" when no home is known (*why then says why, as
 * a phrase).  Nothing is made or looked at on the disk. */
std::string xdg_folder(XDG_FOLDER which, const char **why);

#endif
