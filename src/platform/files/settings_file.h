/* The player's settings file, $XDG_CONFIG_HOME/vorago/settings
 * (~/.config/vorago/settings when unset): a small INI file of sections
 * and `name = value` lines, read with the inih parser.  What the names
 * and values mean is the game's (src/game/settings.h); this file reads
 * the text and changes lines of it.  The file is the player's: the game
 * changes only the lines it sets, and leaves every other line, comment,
 * the file's mode and a symbolic link as they are. */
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

/* Reads the file, handing each setting to `take` in order.  Comment lines
 * may be of any length; another line longer than the parser takes is
 * refused by its number, never read in part.  A file that cannot be read
 * or is not a regular file, one too large for a settings file, a line that
 * is no setting, or a setting `take` refuses, costs one line on stderr
 * that names the file, the line and the reason. */
SETTINGS_READING settings_file_read(SETTING_TAKER take, void *user);

/* One line the game sets: `name = value` under [section]. */
typedef struct SETTING_LINE {
   const char *section;
   const char *name;
   std::string value;
} SETTING_LINE;

/* Sets the lines in the file as it is now: under a lock shared by every
 * game, the file is read again and checked with `take` as above, each
 * line holding a setting gets its new value (its spacing and comment
 * kept), a setting the file lacks is added at the end of its section (the
 * section at the end of the file), and the result replaces the file whole
 * (a symbolic link's target, in its mode).  No file yet: one is made.
 * False after one line on stderr; a file found damaged is left as it is. */
bool settings_file_set(const SETTING_LINE *lines, int count, SETTING_TAKER take, void *user);

#endif
