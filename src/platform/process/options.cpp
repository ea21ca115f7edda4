/* Parsing the command line: GNU-style long options, each value either the
 * next argument or after '='. */
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <allegro.h>

#include "platform/process/options.h"
#include "platform/process/std_streams.h"

OPTIONS options;

static const char usage_text[] =
   "Usage: vorago [OPTION]...\n"
   "Thrust a ship down an endless shaft; touching a wall ends the descent.\n"
   "\n"
   "  --fullscreen     start in full screen\n"
   "  --windowed       start in a window (the default)\n"
   "  --scale N        show the 640x480 picture N times as large (N from 1 to 6);\n"
   "                   --scale auto picks the largest that fits the monitor,\n"
   "                   --scale fit fills the most of it at any size\n"
   "  --default-scale N\n"
   "                   the scale, as for --scale, when neither --scale nor the\n"
   "                   settings file names one (the menu entry gives fit)\n"
   "  --record FILE    write the session to FILE while playing\n"
   "  --replay FILE    show a recorded session again\n"
   "  --verify FILE    replay a recording without display or sound, print its scores\n"
   "  --scores         print the ten best descents kept, each with its recording,\n"
   "                   each proven by replaying it, and exit\n"
   "  --replay-best N  show the N-th best kept descent again (N from 1 to 10)\n"
   "  -h, --help       show this help and exit\n"
   "  --version        show the version and exit\n"
   "\n"
   "Keys: arrows thrust (SHIFT for micro thrust), ENTER plays, F full screen,\n"
   "W window, P or Pause pauses, M mutes, - and = lower and raise the volume,\n"
   "S shows the kept descents, ESC quits.  The keys, the scale and the sound can\n"
   "be set in $XDG_CONFIG_HOME/vorago/settings (~/.config/vorago/settings).\n"
   "Gamepads: left stick or d-pad thrusts, a shoulder button or trigger gives\n"
   "micro thrust, the south face button plays, Start plays and pauses.  Extra\n"
   "pad mappings: $XDG_CONFIG_HOME/vorago/gamecontrollerdb.txt, or\n"
   "SDL_GAMECONTROLLERCONFIG.\n"
   "\n"
   "The ten best descents are kept, each with its recording, in\n"
   "$XDG_STATE_HOME/vorago (~/.local/state/vorago when XDG_STATE_HOME is unset),\n"
   "as soon as the ship crashes.\n";

// Returns the exit status itself, so that a caller reports and leaves in one statement.
static int bad_argument(const char *what, const char *arg)
{
   fprintf(stderr, "vorago: %s '%s'\n%s", what, arg, usage_text);
   return 2;
}

/* "--name" or "--name=value": the value, or "" when none is attached. */
static const char *match(const char *arg, const char *name)
{
   size_t n = strlen(name);
   if (strncmp(arg, name, n) != 0)
      return NULL;
   if (arg[n] == '\0')
      return "";
   // The character after the name decides: "--replay-best" also begins with "--replay", but a '-'
   // follows there, so it gives NULL and the search goes on to the longer name.
   return arg[n] == '=' ? arg + n + 1 : NULL;
}

// On false *scale is left as it was.
static bool parse_scale(const char *text, int *scale)
{
   if (strcmp(text, "auto") == 0 || strcmp(text, "fit") == 0) {
      *scale = text[0] == 'a' ? SCALE_AUTO : SCALE_FIT;
      return true;
   }
   // One character from '1' to '6': "12", "2x" and "-1" already fail on their length. This holds
   // only while SCALE_MAX is a single digit.
   if (strlen(text) != 1 || text[0] < '1' || text[0] > '0' + SCALE_MAX)
      return false;
   *scale = text[0] - '0';
   return true;
}

int options_parse(int argc, char **argv)
{
   static const char *const with_value[] = { "--scale", "--default-scale", "--record",
                                             "--replay", "--verify", "--replay-best" };
   // The values stand in the order of the struct's fields, so a field added there needs its place
   // here too.
   options = OPTIONS{false, 0, 0, NULL, NULL, NULL, 0, false, false};

   for (int i = 1; i < argc; i++) {
      const char *arg = argv[i];
      // Help and version answer as soon as they are met: a bad argument before them still ends
      // with status 2, one after them is never looked at.
      if (strcmp(arg, "-h") == 0 || strcmp(arg, "--help") == 0) {
         fputs(usage_text, stdout);
         return stdout_finish() ? 0 : 1;
      }
      if (strcmp(arg, "--version") == 0) {
         printf("vorago %s (%s)\n", VORAGO_VERSION, allegro_id);
         return stdout_finish() ? 0 : 1;
      }
      if (strcmp(arg, "--fullscreen") == 0 || strcmp(arg, "--windowed") == 0) {
         // Only two words get here, so the letter after the dashes tells them apart; the last one
         // given wins. The second flag tells an explicit --windowed from no option at all, as both
         // leave fullscreen false.
         options.fullscreen = arg[2] == 'f';
         options.fullscreen_given = true;
         continue;
      }
      if (strcmp(arg, "--scores") == 0) {
         options.scores = true;
         continue;
      }

      const char *name = NULL, *value = NULL;
      for (const char *candidate : with_value)
         if ((value = match(arg, candidate)) != NULL) {
            name = candidate;
            break;
         }
      if (!name)
         return bad_argument("unknown argument", arg);
      // "--record" and "--record=" both match with an empty value; only the one without '=' takes
      // the next argument, whatever it looks like, and the loop then steps over it.
      if (*value == '\0' && strchr(arg, '=') == NULL) {
         if (i + 1 >= argc)
            return bad_argument("missing value after", arg);
         value = argv[++i];
      }
      // Reached by "--record=" and by an empty argument after "--record".
      if (*value == '\0')
         return bad_argument("empty value in", arg);

      if (strcmp(name, "--scale") == 0) {
         if (!parse_scale(value, &options.scale))
            return bad_argument("--scale takes 1 to 6, auto or fit, not", value);
         continue;
      }
      if (strcmp(name, "--default-scale") == 0) {
         if (!parse_scale(value, &options.default_scale))
            return bad_argument("--default-scale takes 1 to 6, auto or fit, not", value);
         continue;
      }
      if (strcmp(name, "--replay-best") == 0) {
         char *end;
         long n = strtol(value, &end, 10);
         // strtol would skip leading blanks and accept a sign, so the first character must be a
         // digit; *end refuses "3x", and a number too large for long comes back as LONG_MAX, which
         // is past 10.
         if (*end != '\0' || n < 1 || n > 10 || !isdigit((unsigned char)value[0]))
            return bad_argument("--replay-best takes 1 to 10, not", value);
         options.replay_best = (int)n;
         continue;
      }
      // The file names stay pointers into argv, so argv must outlive them. The last branch is
      // --verify only because the other names were dealt with above: a new entry in with_value
      // needs its own test before it.
      if (strcmp(name, "--record") == 0)
         options.record = value;
      else if (strcmp(name, "--replay") == 0)
         options.replay = value;
      else
         options.verify = value;
   }
   // Each comparison adds 1, so "--scores --replay-best 3" makes 2 and is refused, while a
   // repeated --replay counts once and its last file stands.
   if ((options.record != NULL) + (options.replay != NULL) + (options.verify != NULL) +
       (options.replay_best != 0) + options.scores > 1) {
      fprintf(stderr, "vorago: --record, --replay, --verify, --replay-best and --scores "
                      "cannot be combined\n%s", usage_text);
      return 2;
   }
   return -1;
}
