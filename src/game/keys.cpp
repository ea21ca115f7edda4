/* Key bindings: two small tables, written once before the keyboard is
 * installed and only read after, from the main thread and from the
 * library's input thread. */
#include <cstdio>
#include <cstring>
#include <strings.h>

#include <allegro.h>

#include "game/keys.h"

// Translates between the keys a player presses and the standard codes that name the actions. Two
// arrays hold opposite directions: bound_to leads from a standard code to the key to read,
// action_of from a key back to the standard code. keys_bind builds both as local copies and
// installs them together once no two actions clash; before that, lookups within range answer with
// the code they were given. A separate name table turns key names into codes and back.
const KEY_ACTION key_actions[] = {
   {"left", KEY_LEFT},         {"right", KEY_RIGHT},        {"up", KEY_UP},
   {"down", KEY_DOWN},         {"micro", KEY_CODE_SHIFT},   {"start", KEY_ENTER},
   {"fullscreen", KEY_F},      {"window", KEY_W},           {"pause", KEY_P},
   {"mute", KEY_M},            {"volume_down", KEY_MINUS},  {"volume_up", KEY_EQUALS},
   {"quit", KEY_ESC},
};
// Entries of the array given to keys_bind are matched to this table by index, so reordering the
// actions changes what each entry binds.
const int key_action_count = sizeof key_actions / sizeof key_actions[0];
static_assert(sizeof key_actions / sizeof key_actions[0] <= KEY_ACTIONS_MAX, "too many actions");

namespace {

// The shift code is the last index the arrays have. Beyond it keys_bound returns its argument
// unchanged, while keys_action_of returns 0.
const int CODES = KEY_CODE_SHIFT + 1;

/* The key read for each standard code, and the action each key serves;
 * both empty until keys_bind is given another key, and then whole. */
bool rebound = false;
unsigned char bound_to[CODES];
unsigned char action_of[CODES];

typedef struct KEY_NAME {
   const char *name;
   int code;
} KEY_NAME;

const KEY_NAME names[] = {
   {"A", KEY_A}, {"B", KEY_B}, {"C", KEY_C}, {"D", KEY_D}, {"E", KEY_E}, {"F", KEY_F},
   {"G", KEY_G}, {"H", KEY_H}, {"I", KEY_I}, {"J", KEY_J}, {"K", KEY_K}, {"L", KEY_L},
   {"M", KEY_M}, {"N", KEY_N}, {"O", KEY_O}, {"P", KEY_P}, {"Q", KEY_Q}, {"R", KEY_R},
   {"S", KEY_S}, {"T", KEY_T}, {"U", KEY_U}, {"V", KEY_V}, {"W", KEY_W}, {"X", KEY_X},
   {"Y", KEY_Y}, {"Z", KEY_Z},
   {"0", KEY_0}, {"1", KEY_1}, {"2", KEY_2}, {"3", KEY_3}, {"4", KEY_4},
   {"5", KEY_5}, {"6", KEY_6}, {"7", KEY_7}, {"8", KEY_8}, {"9", KEY_9},
   {"F1", KEY_F1}, {"F2", KEY_F2}, {"F3", KEY_F3}, {"F4", KEY_F4}, {"F5", KEY_F5},
   {"F6", KEY_F6}, {"F7", KEY_F7}, {"F8", KEY_F8}, {"F9", KEY_F9}, {"F10", KEY_F10},
   {"F11", KEY_F11}, {"F12", KEY_F12},
   {"Left", KEY_LEFT}, {"Right", KEY_RIGHT}, {"Up", KEY_UP}, {"Down", KEY_DOWN},
   {"Enter", KEY_ENTER}, {"Escape", KEY_ESC}, {"Space", KEY_SPACE}, {"Tab", KEY_TAB},
   {"Backspace", KEY_BACKSPACE}, {"Insert", KEY_INSERT}, {"Delete", KEY_DEL},
   {"Home", KEY_HOME}, {"End", KEY_END}, {"PageUp", KEY_PGUP}, {"PageDown", KEY_PGDN},
   {"Minus", KEY_MINUS}, {"Equals", KEY_EQUALS}, {"Comma", KEY_COMMA},
   {"Period", KEY_STOP}, {"Slash", KEY_SLASH}, {"Semicolon", KEY_SEMICOLON},
   {"Quote", KEY_QUOTE}, {"Backslash", KEY_BACKSLASH}, {"Grave", KEY_TILDE},
   {"BracketLeft", KEY_OPENBRACE}, {"BracketRight", KEY_CLOSEBRACE},
   {"Pad0", KEY_0_PAD}, {"Pad1", KEY_1_PAD}, {"Pad2", KEY_2_PAD}, {"Pad3", KEY_3_PAD},
   {"Pad4", KEY_4_PAD}, {"Pad5", KEY_5_PAD}, {"Pad6", KEY_6_PAD}, {"Pad7", KEY_7_PAD},
   {"Pad8", KEY_8_PAD}, {"Pad9", KEY_9_PAD}, {"PadSlash", KEY_SLASH_PAD},
   {"PadAsterisk", KEY_ASTERISK}, {"PadMinus", KEY_MINUS_PAD}, {"PadPlus", KEY_PLUS_PAD},
   {"PadDelete", KEY_DEL_PAD}, {"PadEnter", KEY_ENTER_PAD},
   {"Shift", KEY_CODE_SHIFT}, {"LeftShift", KEY_LSHIFT}, {"RightShift", KEY_RSHIFT},
   {"LeftControl", KEY_LCONTROL}, {"RightControl", KEY_RCONTROL}, {"Alt", KEY_ALT},
   {"AltGr", KEY_ALTGR},
};

}  // namespace

int keys_bound(int standard)
{
   return rebound && standard > 0 && standard < CODES ? bound_to[standard] : standard;
}

int keys_action_of(int scancode)
{
   if (scancode <= 0 || scancode >= CODES)
      return 0;
   // Before any rebinding a key that serves no action also yields its own code, not 0.
   return rebound ? action_of[scancode] : scancode;
}

int keys_code_of(const char *name)
{
   for (const KEY_NAME &k : names)
      if (strcasecmp(k.name, name) == 0)
         return k.code;
   return 0;
}

const char *keys_name_of(int code)
{
   for (const KEY_NAME &k : names)
      if (k.code == code)
         return k.name;
   return "";
}

bool keys_bind(const int *bound, const char **why)
{
   static char reason[96];
   unsigned char to[CODES], of[CODES];
   for (int c = 0; c < CODES; c++)
      to[c] = of[c] = (unsigned char)c;
   /* A standard key that no action keeps does nothing once rebound. */
   for (int i = 0; i < key_action_count; i++)
      if (bound[i])
         of[key_actions[i].standard] = 0;
   // Old keys are cleared before new ones are assigned, which lets actions swap keys. With
   // fullscreen on W and window on F, both entries of the reverse table first become 0, then W
   // leads to KEY_F and F to KEY_W.
   for (int i = 0; i < key_action_count; i++) {
      int key = bound[i] ? bound[i] : key_actions[i].standard;
      to[key_actions[i].standard] = (unsigned char)key;
   }
   // Unchanged actions take part in the check too: binding left to P while pause keeps its
   // standard key is refused with "left and pause are both on P".
   for (int i = 0; i < key_action_count; i++) {
      int key = to[key_actions[i].standard];
      for (int j = 0; j < i; j++)
         if (to[key_actions[j].standard] == key) {
            snprintf(reason, sizeof reason, "%s and %s are both on %s", key_actions[j].name,
                     key_actions[i].name, keys_name_of(key));
            *why = reason;
            return false;
         }
      of[key] = (unsigned char)key_actions[i].standard;
   }
   // The shared arrays are first touched here, after every pair has been compared, so a refused
   // call cannot leave them half changed.
   memcpy(bound_to, to, sizeof to);
   memcpy(action_of, of, sizeof of);
   rebound = true;
   return true;
}
