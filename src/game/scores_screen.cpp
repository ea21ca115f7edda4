/* The kept descents' screen (see scores_screen.h). */
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/game.h"
#include "game/input.h"
#include "game/keys.h"
#include "game/scores_screen.h"
#include "game/session.h"
#include "platform/files/kept_scores.h"
#include "platform/process/self_run.h"
#include "render/frame.h"

namespace {

const int MAX_LINES = 32;
SCORES_LINE lines[MAX_LINES];
int line_count;
unsigned version;
unsigned presses_at_open;

void add(int x, int y, int colour, const char *text)
{
   if (line_count < MAX_LINES) {
      SCORES_LINE *l = &lines[line_count++];
      l->x = x;
      l->y = y;
      l->colour = colour;
      snprintf(l->text, sizeof l->text, "%s", text);
   }
}

void add_centred(int y, int colour, const char *text)
{
   add(W() / 2 - (int)strlen(text) * 4, y, colour, text);
}

/* The key the player has for an action: its own name in capitals when
 * the settings bound another key to it, or the game's name for its
 * standard key. */
std::string key_of(int standard, const char *name)
{
   int k = keys_bound(standard);
   if (k == standard)
      return name;
   std::string bound = keys_name_of(k);
   for (char &c : bound)
      c = (char)toupper((unsigned char)c);
   return bound;
}

/* The keys the player has, as the settings bound them, the pad's
 * buttons too. */
void add_keys(void)
{
   std::string arrows = key_of(KEY_LEFT, "LEFT") + "/" + key_of(KEY_RIGHT, "RIGHT") + "/" +
                        key_of(KEY_UP, "UP") + "/" + key_of(KEY_DOWN, "DOWN");
   if (arrows == "LEFT/RIGHT/UP/DOWN")
      arrows = "ARROWS";
   const std::string keys[][2] = {
      {arrows, "thrust"},
      {key_of(KEY_CODE_SHIFT, "SHIFT"), "held: micro thrust"},
      {key_of(KEY_ENTER, "ENTER"), "start a descent"},
      {key_of(KEY_F, "F") + " / " + key_of(KEY_W, "W"), "full screen / window"},
      {key_of(KEY_P, "P") + " or PAUSE", "pause a descent, and go on"},
      {key_of(KEY_M, "M"), "mute the sound, and back"},
      {key_of(KEY_MINUS, "-") + " / " + key_of(KEY_EQUALS, "="), "volume down / up"},
      {"S", "these scores"},
      {key_of(KEY_ESC, "ESC"), "quit"},
   };
   int y = 276;
   add_centred(y - 16, SCORES_TITLE, "KEYS");
   for (const auto &k : keys) {
      char text[80];
      snprintf(text, sizeof text, "%-14s %s", k[0].c_str(), k[1].c_str());
      add(112, y, SCORES_TEXT, text);
      y += 12;
   }
   add(112, y, SCORES_TEXT, "PAD: stick or d-pad thrust, LB RB LT RT micro,");
   add(112, y + 12, SCORES_TEXT, "     A or START start, START pauses");
   add_centred(480 - 16, SCORES_TITLE, "Press any key to go back");
}

/* The screen's lines around a message or the table's rows: the lines of
 * --scores that read as rank, score, day and time, ten at most, so that
 * whatever it printed the keys still have their room. */
void layout(const char *message, const std::string &rows)
{
   line_count = 0;
   version++;
   add_centred(40, SCORES_TITLE, "THE TEN BEST DESCENTS");
   if (message) {
      add_centred(120, SCORES_TEXT, message);
   }
   else {
      add(152, 72, SCORES_TEXT, "RANK     SCORE   DATE");
      int y = 92, rank;
      unsigned score;
      char day[16], time[16];
      size_t at = 0;
      while (at < rows.size() && y < 92 + 14 * KEPT_MAX) {
         size_t end = rows.find('\n', at);
         std::string row = rows.substr(at, end == std::string::npos ? std::string::npos : end - at);
         at = end == std::string::npos ? rows.size() : end + 1;
         if (sscanf(row.c_str(), "%d %u %15s %15s", &rank, &score, day, time) != 4)
            continue;
         char text[80];
         snprintf(text, sizeof text, "%4d %9u   %s %s", rank, score, day, time);
         add(152, y, SCORES_ENTRY, text);
         y += 14;
      }
      if (y == 92)
         add_centred(120, SCORES_TEXT, "No descent kept yet");
   }
   add_keys();
   frame_text.scores = lines;
   frame_text.scores_count = line_count;
   frame_text.scores_version = version;
}

void open_screen(void)
{
   game.scores_shown = true;
   input_hold_keys(true);
   presses_at_open = input_presses();
   /* A recording not proven before is replayed once, which a long
    * session makes a long wait: the word says what it waits for. */
   layout("Proving the kept descents...", "");
   if (!self_run_start("--scores"))
      layout("The kept descents cannot be read", "");
   game.frame_dirty = true;
}

/* A reading still under way ends with the screen: its helper and the
 * proofs it started die at once, and what they proved is remembered. */
void close_screen(void)
{
   self_run_stop();
   game.scores_shown = false;
   input_hold_keys(false);
   game.frame_dirty = true;
}

/* The helper's answer: --scores's rows, or its one line on stderr. */
void take_answer(void)
{
   std::string out;
   int status;
   if (self_run_poll(&out, &status) != 1)
      return;
   if (status != 0)
      layout("The kept descents cannot be read (see the terminal)", "");
   else
      layout(nullptr, out);
   game.frame_dirty = game.frame_dirty || game.scores_shown;
}

}  // namespace

void scores_screen_turn(void)
{
   bool s = input_scores_pressed();
   if (game.scores_shown) {
      /* A pad's south button or Start comes as a press of ENTER. */
      if (input_presses() != presses_at_open)
         close_screen();
      take_answer();
      return;
   }
   take_answer();
   bool live = session_mode == SESSION_PLAY || session_mode == SESSION_RECORD;
   if (s && live && game.mode != MODE_FLYING && !game.paused)
      open_screen();
}

void scores_screen_take(const char *scores_output)
{
   layout(nullptr, scores_output);
}

void scores_screen_release(void)
{
   self_run_stop();
   release_scores_screen();
}
