/* The player's settings file, $XDG_CONFIG_HOME/vorago/settings
 * (~/.config/vorago/settings when unset): a small INI file of sections
 * and `name = value` lines, read with the inih parser.  What the names
 * and values mean is the game's (src/game/settings.h); this file reads
 * and writes the text. */
#ifndef VORAGO_SETTINGS_FILE_H
#define VORAGO_SETTINGS_FILE_H

#include <string>

/* The file's path, or "" when no home is known. */
std::string settings_path(void);

/* Takes one setting; NULL when it is good, or what is wrong with it. */
typedef const char *(*SETTING_TAKER)(void *user, const char *section, const char *name,
                                     const char *value);

typedef enum {
   SETTINGS_READ,       /* every line taken */
   SETTINGS_NONE,       /* no file (or no home): nothing said */
   SETTINGS_REFUSED     /* damaged or unreadable: one line said so */
} SETTINGS_READING;

/* Reads the file, handing each setting to `take` in order.  A file that
 * cannot be read or is not a regular file, one too large for a settings
 * file, a line that is no setting, or a setting `take` refuses, costs one
 * line on stderr that names the file, the line and the reason. */
SETTINGS_READING settings_file_read(SETTING_TAKER take, void *user);

/* Replaces the file with `text`, whole or not at all, making its folder
 * if need be.  False after one line on stderr. */
bool settings_file_write(const std::string &text);

#endif
