/* The keys of the game's actions.  Each action has a standard key, whose
 * library scancode names the action everywhere the game reads it (ticks,
 * frames, recordings); the player may bind another key to it in the
 * settings file.  A read of an action's standard code is answered from
 * the key bound to it, so recordings hold actions, not keys, and a
 * recording made with other keys replays the same. */
#ifndef VORAGO_KEYS_H
#define VORAGO_KEYS_H

#include "platform/files/recording.h"

/* The micro thrust's standard key: either SHIFT (the library's
 * key_shifts), recorded under this code. */
#define KEY_CODE_SHIFT   REC_KEY_SHIFT

typedef struct KEY_ACTION {
   const char *name;          /* its name in the settings file */
   int standard;              /* its standard key's scancode */
} KEY_ACTION;

#define KEY_ACTIONS_MAX 16

extern const KEY_ACTION key_actions[];
extern const int key_action_count;

/* The scancode that is read for the action whose standard key is
 * `standard`: the key bound to it, or the standard key itself. */
int keys_bound(int standard);

/* The standard code of the action the key `scancode` is bound to, or 0
 * when that key is bound to none. */
int keys_action_of(int scancode);

/* The scancode named `name` (case does not matter: "Left", "A", "F5",
 * "Space", "Shift" for either SHIFT), or 0. */
int keys_code_of(const char *name);

/* The name of a scancode as keys_code_of takes it. */
const char *keys_name_of(int code);

/* Binds the keys: bound[i] is the key of key_actions[i], 0 for its
 * standard key.  False, with *why, when two actions would share a key;
 * the bindings are then as they were. */
bool keys_bind(const int *bound, const char **why);

#endif
