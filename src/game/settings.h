/* The player's settings, kept across runs in the settings file
 * (platform/files/settings_file.h):
 *
 *   [display]  scale = 1 to 6, auto or fit     fullscreen = yes or no
 *   [sound]    volume = 0 to 100 (percent)     mute = yes or no
 *   [keys]     an action = a key's name, for each action of keys.h
 *
 * The command line wins over the file, but for --default-scale, which
 * gives way to it.  A file that is damaged or cannot
 * be read costs one line, and the game plays with the standard settings
 * (and never writes over that file).  Without a file nothing is read, and
 * the game starts exactly as it always did. */
#ifndef VORAGO_SETTINGS_H
#define VORAGO_SETTINGS_H

/* Before the library: reads the file, and takes its scale and full
 * screen where the command line gave none, and its keys.  Where neither
 * names a scale, --default-scale gives it (the menu entry's fit). */
void settings_load(void);

/* Once the sounds play: the volume and the mute the file keeps. */
void settings_apply_sound(void);

/* The mute or the volume changed: the one that changed is set in the file
 * as it is now (hand edits and other games' changes stay). */
void settings_keep_sound(void);

#endif
