/* Every setting is one row of one table: its section, its name, its kind
 * (how its text reads and is written) and its field in the record.  One
 * reader takes each line inih hands over through the table; one writer
 * sets in the file the fields that changed, and those alone. */
#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "game/keys.h"
#include "game/settings.h"
#include "platform/files/settings_file.h"
#include "platform/process/options.h"
#include "platform/sound/sound.h"

namespace {

/* UNSET where the file says nothing (-1 is a scale: auto). */
const int UNSET = INT_MIN;

typedef struct SETTINGS {
   int scale;                 /* 1 .. SCALE_MAX, SCALE_AUTO or SCALE_FIT */
   int fullscreen, mute;      /* 0 or 1 */
   int volume;                /* 0 .. 100 */
   int keys[KEY_ACTIONS_MAX]; /* each action's key, 0 when not set */
} SETTINGS;

typedef struct SETTING_KIND {
   /* The value into *into: NULL, or what is wrong with it. */
   const char *(*read)(const char *value, int *into);
   std::string (*text)(int value);
} SETTING_KIND;

const char *read_yes_no(const char *value, int *into)
{
   if (strcasecmp(value, "yes") == 0 || strcasecmp(value, "no") == 0) {
      *into = tolower((unsigned char)value[0]) == 'y';
      return NULL;
   }
   return "takes yes or no";
}

std::string text_yes_no(int value)
{
   return value ? "yes" : "no";
}

const char *read_scale(const char *value, int *into)
{
   if (strcmp(value, "auto") == 0 || strcmp(value, "fit") == 0)
      *into = value[0] == 'a' ? SCALE_AUTO : SCALE_FIT;
   else if (strlen(value) == 1 && value[0] >= '1' && value[0] <= '0' + SCALE_MAX)
      *into = value[0] - '0';
   else
      return "scale takes 1 to 6, auto or fit";
   return NULL;
}

std::string text_scale(int value)
{
   return value == SCALE_AUTO ? "auto" : value == SCALE_FIT ? "fit" : std::to_string(value);
}

const char *read_volume(const char *value, int *into)
{
   char *end;
   long v = strtol(value, &end, 10);
   if (!isdigit((unsigned char)value[0]) || *end != '\0' || v > 100)
      return "volume takes 0 to 100";
   *into = (int)v;
   return NULL;
}

std::string text_volume(int value)
{
   return std::to_string(value);
}

const char *read_key(const char *value, int *into)
{
   *into = keys_code_of(value);
   return *into ? NULL : "no key of that name (man 6 vorago lists them)";
}

std::string text_key(int value)
{
   return keys_name_of(value);
}

const SETTING_KIND YES_NO = {read_yes_no, text_yes_no};
const SETTING_KIND SCALE = {read_scale, text_scale};
const SETTING_KIND VOLUME = {read_volume, text_volume};
const SETTING_KIND KEY = {read_key, text_key};

typedef struct SETTING {
   const char *section;
   const char *name;          /* NULL: one setting per action of keys.h, by its name */
   const SETTING_KIND *kind;
   size_t field;              /* its int in SETTINGS (the first, per action) */
} SETTING;

const SETTING table[] = {
   {"display", "scale", &SCALE, offsetof(SETTINGS, scale)},
   {"display", "fullscreen", &YES_NO, offsetof(SETTINGS, fullscreen)},
   {"sound", "volume", &VOLUME, offsetof(SETTINGS, volume)},
   {"sound", "mute", &YES_NO, offsetof(SETTINGS, mute)},
   {"keys", NULL, &KEY, offsetof(SETTINGS, keys)},
};

/* How many settings a row stands for. */
int settings_in(const SETTING &row)
{
   return row.name ? 1 : key_action_count;
}

const char *name_of(const SETTING &row, int i)
{
   return row.name ? row.name : key_actions[i].name;
}

int *field_of(SETTINGS *s, const SETTING &row, int i)
{
   return reinterpret_cast<int *>(reinterpret_cast<char *>(s) + row.field) + i;
}

SETTINGS blank(void)
{
   SETTINGS s = {UNSET, UNSET, UNSET, UNSET, {}};
   return s;
}

/* What the file holds, as read; what was last kept of it (the sound as
 * it played, once it plays). */
SETTINGS settings = blank();
SETTINGS kept = blank();
/* A damaged file is never written over, and a file that could not be
 * written is not tried again: one line a run.  Nothing is written either
 * before the file was looked for (the tests that drive the loop alone). */
bool refused = true;

/* The names a section holds, "a, b and c", and every section so. */
std::string listed(const char *section)
{
   std::vector<std::string> names;
   for (const SETTING &row : table)
      if (!section || strcmp(row.section, section) == 0)
         names.push_back(section ? row.name : "[" + std::string(row.section) + "]");
   std::string t;
   for (size_t i = 0; i < names.size(); i++) {
      if (!section && i > 0 && names[i] == names[i - 1])
         continue;
      t += (t.empty() ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
   }
   return t;
}

/* What is wrong with a name the table lacks. */
const char *unknown(const char *section)
{
   static std::string why;
   bool known = false;
   for (const SETTING &row : table)
      if (strcmp(row.section, section) == 0) {
         if (!row.name)
            return "no action of that name (man 6 vorago lists them)";
         known = true;
      }
   why = known ? "[" + std::string(section) + "] holds " + listed(section)
               : "the sections are " + listed(NULL);
   return why.c_str();
}

const char *take(void *user, const char *section, const char *name, const char *value)
{
   SETTINGS *into = static_cast<SETTINGS *>(user);
   for (const SETTING &row : table)
      for (int i = 0; strcmp(row.section, section) == 0 && i < settings_in(row); i++)
         if (strcmp(name_of(row, i), name) == 0)
            return row.kind->read(value, field_of(into, row, i));
   return unknown(section);
}

bool any_key(SETTINGS *s)
{
   for (int i = 0; i < key_action_count; i++)
      if (s->keys[i])
         return true;
   return false;
}

/* Each field of `now` that differs from what was kept is set in the
 * file; the file is read again and checked there, into a record of its
 * own. */
bool keep(SETTINGS *now)
{
   std::vector<SETTING_LINE> lines;
   for (const SETTING &row : table)
      for (int i = 0; i < settings_in(row); i++) {
         int v = *field_of(now, row, i);
         if (v != *field_of(&kept, row, i))
            lines.push_back(SETTING_LINE{row.section, name_of(row, i), row.kind->text(v)});
      }
   if (lines.empty())
      return true;
   SETTINGS scratch = blank();
   if (!settings_file_set(lines.data(), (int)lines.size(), take, &scratch))
      return false;
   kept = *now;
   return true;
}

}  // namespace

void settings_load(void)
{
   settings = blank();
   SETTINGS_READING r = settings_file_read(take, &settings);
   const char *why = NULL;
   if (r == SETTINGS_READ && any_key(&settings) && !keys_bind(settings.keys, &why)) {
      fprintf(stderr, "vorago: %s: %s; playing with the standard settings\n",
              settings_path().c_str(), why);
      r = SETTINGS_REFUSED;
   }
   refused = r == SETTINGS_REFUSED;
   if (r != SETTINGS_READ)
      settings = blank();
   kept = settings;
   /* --scale, else the file's scale, else --default-scale. */
   if (options.scale == 0)
      options.scale = settings.scale != UNSET ? settings.scale : options.default_scale;
   if (!options.fullscreen_given && settings.fullscreen != UNSET)
      options.fullscreen = settings.fullscreen != 0;
}

void settings_apply_sound(void)
{
   if (settings.volume != UNSET)
      sound_set_volume(settings.volume);
   if (settings.mute == 1)
      sound_mute(true);
   kept.volume = sound_volume();
   kept.mute = sound_muted();
}

void settings_keep_sound(void)
{
   if (refused)
      return;
   SETTINGS now = kept;
   now.volume = sound_volume();
   now.mute = sound_muted();
   if (!keep(&now))
      refused = true;
}
