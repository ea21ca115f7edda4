/* The settings read into one record, checked value by value as inih
 * hands them over, and written back whole from that record: only what
 * the file held, or the player changed, is written. */
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "game/keys.h"
#include "game/settings.h"
#include "platform/files/settings_file.h"
#include "platform/process/options.h"
#include "platform/sound/sound.h"

namespace {

/* -1 where the file says nothing (0 for the scale, as -1 is auto). */
typedef struct SETTINGS {
   int scale;                 /* 1 .. SCALE_MAX, SCALE_AUTO or SCALE_FIT */
   int fullscreen, mute;      /* 0 or 1 */
   int volume;                /* 0 .. 100 */
   int keys[KEY_ACTIONS_MAX]; /* each action's key, 0 when not set */
} SETTINGS;

SETTINGS settings = {0, -1, -1, -1, {}};
/* A damaged file is never written over, and a file that could not be
 * written is not tried again: one line a run.  Nothing is written either
 * before the file was looked for (the tests that drive the loop alone). */
bool refused = true;

const char *yes_no(const char *value, int *into)
{
   if (strcasecmp(value, "yes") == 0 || strcasecmp(value, "no") == 0) {
      *into = tolower((unsigned char)value[0]) == 'y';
      return NULL;
   }
   return "takes yes or no";
}

const char *display_setting(const char *name, const char *value)
{
   if (strcmp(name, "fullscreen") == 0)
      return yes_no(value, &settings.fullscreen);
   if (strcmp(name, "scale") != 0)
      return "[display] holds scale and fullscreen";
   if (strcmp(value, "auto") == 0 || strcmp(value, "fit") == 0)
      settings.scale = value[0] == 'a' ? SCALE_AUTO : SCALE_FIT;
   else if (strlen(value) == 1 && value[0] >= '1' && value[0] <= '0' + SCALE_MAX)
      settings.scale = value[0] - '0';
   else
      return "scale takes 1 to 6, auto or fit";
   return NULL;
}

const char *sound_setting(const char *name, const char *value)
{
   if (strcmp(name, "mute") == 0)
      return yes_no(value, &settings.mute);
   if (strcmp(name, "volume") != 0)
      return "[sound] holds volume and mute";
   char *end;
   long v = strtol(value, &end, 10);
   if (!isdigit((unsigned char)value[0]) || *end != '\0' || v > 100)
      return "volume takes 0 to 100";
   settings.volume = (int)v;
   return NULL;
}

const char *key_setting(const char *name, const char *value)
{
   for (int i = 0; i < key_action_count; i++)
      if (strcmp(name, key_actions[i].name) == 0) {
         settings.keys[i] = keys_code_of(value);
         return settings.keys[i] ? NULL : "no key of that name (man 6 vorago lists them)";
      }
   return "no action of that name (man 6 vorago lists them)";
}

const char *take(void *, const char *section, const char *name, const char *value)
{
   if (strcmp(section, "display") == 0)
      return display_setting(name, value);
   if (strcmp(section, "sound") == 0)
      return sound_setting(name, value);
   if (strcmp(section, "keys") == 0)
      return key_setting(name, value);
   return "the sections are [display], [sound] and [keys]";
}

void forget(void)
{
   settings.scale = 0;
   settings.fullscreen = settings.mute = settings.volume = -1;
   memset(settings.keys, 0, sizeof settings.keys);
}

bool any_key(void)
{
   for (int i = 0; i < key_action_count; i++)
      if (settings.keys[i])
         return true;
   return false;
}

const char *scale_text(int scale)
{
   static char digit[2];
   if (scale == SCALE_AUTO || scale == SCALE_FIT)
      return scale == SCALE_AUTO ? "auto" : "fit";
   digit[0] = (char)('0' + scale);
   return digit;
}

std::string text_of(void)
{
   std::string t = "# Vorago's settings (man 6 vorago tells each).  The game rewrites this\n"
                   "# file when M or the volume keys change the sound.\n";
   if (settings.scale != 0 || settings.fullscreen != -1) {
      t += "\n[display]\n";
      if (settings.scale != 0)
         t += std::string("scale = ") + scale_text(settings.scale) + "\n";
      if (settings.fullscreen != -1)
         t += std::string("fullscreen = ") + (settings.fullscreen ? "yes" : "no") + "\n";
   }
   t += "\n[sound]\nvolume = " + std::to_string(settings.volume) + "\n";
   t += std::string("mute = ") + (settings.mute ? "yes" : "no") + "\n";
   if (any_key()) {
      t += "\n[keys]\n";
      for (int i = 0; i < key_action_count; i++)
         if (settings.keys[i])
            t += std::string(key_actions[i].name) + " = " + keys_name_of(settings.keys[i]) + "\n";
   }
   return t;
}

}  // namespace

void settings_load(void)
{
   forget();
   SETTINGS_READING r = settings_file_read(take, NULL);
   const char *why = NULL;
   if (r == SETTINGS_READ && any_key() && !keys_bind(settings.keys, &why)) {
      fprintf(stderr, "vorago: %s: %s; playing with the standard settings\n",
              settings_path().c_str(), why);
      r = SETTINGS_REFUSED;
   }
   refused = r == SETTINGS_REFUSED;
   if (r != SETTINGS_READ)
      forget();
   /* --scale, else the file's scale, else --default-scale. */
   if (options.scale == 0)
      options.scale = settings.scale != 0 ? settings.scale : options.default_scale;
   if (!options.fullscreen_given && settings.fullscreen != -1)
      options.fullscreen = settings.fullscreen != 0;
}

void settings_apply_sound(void)
{
   if (settings.volume != -1)
      sound_set_volume(settings.volume);
   if (settings.mute == 1)
      sound_mute(true);
}

void settings_keep_sound(void)
{
   if (refused)
      return;
   settings.volume = sound_volume();
   settings.mute = sound_muted();
   if (!settings_file_write(text_of()))
      refused = true;
}
