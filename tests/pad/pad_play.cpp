/* Gamepads through real SDL.  This machine has no pad device of any kind,
 * so the pads here are SDL's virtual joysticks (SDL_JoystickAttachVirtualEx):
 * SDL adds and removes them with the same device events as real ones, and
 * reads them through the same game controller layer, under SDL's own
 * virtual layout (a:b0 start:b6 leftshoulder:b9 rightshoulder:b10
 * dpup..dpright:b11..b14, sticks a0..a3, triggers a4 and a5).  What a real
 * pad's raw layout becomes is the mapping database's answer for its ids,
 * checked at the end.
 *
 * The loop is driven as the unit tests drive it (loop_turn with
 * tick_count set), with the library's real window, so every turn's frame
 * can be compared exactly: play on the pads shows the same frames as the
 * same play on the keyboard, and its recording replays to them (the
 * replay's caption aside). */
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "game/game.h"
#include "game/main_loop.h"
#include "game/pause.h"
#include "game/session.h"
#include "game/startup.h"
#include "platform/display/display.h"
#include "platform/pad/gamepad.h"
#include "render/frame.h"

namespace {

/* SDL's virtual layout. */
enum { LX = 0, LY = 1, LT = 4, RT = 5 };
enum { PAD_A = 0, PAD_B = 1, PAD_BACK = 4, PAD_START = 6, PAD_LB = 9, PAD_RB = 10,
       DPAD_UP = 11, DPAD_DOWN = 12, DPAD_LEFT = 13, DPAD_RIGHT = 14 };
const int BUTTONS = 15, AXES = 6;

/* The virtual pads attached, in order, and the handle that moves each. */
std::vector<SDL_Joystick *> attached;

SDL_Joystick *attach_pad(void)
{
   SDL_VirtualJoystickDesc d = {};
   d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
   d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
   d.naxes = AXES;
   d.nbuttons = BUTTONS;
   d.name = "Vorago test pad";
   int index = SDL_JoystickAttachVirtualEx(&d);
   EXPECT_GE(index, 0) << SDL_GetError();
   SDL_Joystick *j = SDL_JoystickOpen(index);
   EXPECT_NE(j, nullptr) << SDL_GetError();
   attached.push_back(j);
   return j;
}

/* Pulled out: SDL reports the device removed. */
void pull_out(SDL_Joystick *j)
{
   SDL_JoystickID id = SDL_JoystickInstanceID(j);
   for (int i = 0; i < SDL_NumJoysticks(); i++)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) {
         SDL_JoystickClose(j);
         ASSERT_EQ(SDL_JoystickDetachVirtual(i), 0) << SDL_GetError();
         break;
      }
   for (size_t i = 0; i < attached.size(); i++)
      if (attached[i] == j)
         attached.erase(attached.begin() + (long)i);
}

void axis(SDL_Joystick *j, int n, int v)
{
   ASSERT_EQ(SDL_JoystickSetVirtualAxis(j, n, (Sint16)v), 0) << SDL_GetError();
}

void button(SDL_Joystick *j, int n, bool down)
{
   ASSERT_EQ(SDL_JoystickSetVirtualButton(j, n, down ? 1 : 0), 0) << SDL_GetError();
}

/* A pad as a player leaves it: sticks drifting inside the dead zone, both
 * triggers at the bottom of their raw travel, nothing pressed. */
void pad_rest(SDL_Joystick *j)
{
   axis(j, LX, 3000);
   axis(j, LY, -4000);
   axis(j, 2, -2500);
   axis(j, 3, 1800);
   axis(j, LT, -32768);
   axis(j, RT, -32768);
   for (int b = 0; b < BUTTONS; b++)
      button(j, b, false);
}

/* What a player holds in one turn, on either device. */
enum {
   LEFT = 1, RIGHT = 2, UP = 4, DOWN = 8, FINE = 16, FINE_TRIGGER = 32,
   ENTER = 64, START = 128
};

/* Left and up on the stick, right and down on the d-pad, so that any two
 * can be held at once. */
void pad_hold(SDL_Joystick *j, int held, int was)
{
   int change = held ^ was;
   if (change & (LEFT | UP)) {
      axis(j, LX, held & LEFT ? -30000 : 3000);
      axis(j, LY, held & UP ? -20000 : -4000);
   }
   if (change & RIGHT)
      button(j, DPAD_RIGHT, held & RIGHT);
   if (change & DOWN)
      button(j, DPAD_DOWN, held & DOWN);
   if (change & FINE)
      button(j, PAD_RB, held & FINE);
   if (change & FINE_TRIGGER)
      axis(j, RT, held & FINE_TRIGGER ? 32767 : -32768);
   if (change & ENTER)
      button(j, PAD_A, held & ENTER);
   if (change & START)
      button(j, PAD_START, held & START);
}

/* The keyboard's way to the same play, as the player would type it: a
 * press of A or Start is a press of ENTER on the title and wreck
 * screens, and a press of Start in flight a press of P. */
void keyboard_hold(int held, int was)
{
   key[KEY_LEFT] = held & LEFT ? -1 : 0;
   key[KEY_RIGHT] = held & RIGHT ? -1 : 0;
   key[KEY_UP] = held & UP ? -1 : 0;
   key[KEY_DOWN] = held & DOWN ? -1 : 0;
   key_shifts = held & (FINE | FINE_TRIGGER) ? KB_SHIFT_FLAG : 0;
   bool flying = game.mode == MODE_FLYING && !game.restart_pending;
   int pressed = held & ~was;
   key[KEY_ENTER] = pressed & (ENTER | START) && !flying ? -1 : 0;
   key[KEY_P] = pressed & START && flying ? -1 : 0;
}

struct STEP {
   int turns, ticks, held;
};

/* From the title: A starts a descent; steering on stick and d-pad, with
 * the shoulder and the trigger; Start pauses, waits, resumes; the ship
 * hits the wall; Start on the wreck screen restarts, held on into the new
 * descent, which it neither holds back nor pauses; a little flight. */
const std::vector<STEP> PLAY = {
   {3, 2, 0},
   {1, 1, ENTER},
   {2, 3, 0},
   {6, 4, LEFT | UP},
   {4, 3, RIGHT},
   {5, 2, RIGHT | FINE},
   {4, 3, DOWN | FINE_TRIGGER},
   {2, 2, 0},
   {1, 2, START},
   {1, 2, 0},
   {5, 6, 0},
   {1, 2, START},
   {2, 3, 0},
   {20, 5, LEFT},
   {6, 5, 0},
   {4, 3, START},
   {2, 2, 0},
   {8, 3, RIGHT | UP},
};

struct SEEN {
   uint64_t screen;
   float x, y, vx, vy;
   int mode, score, ticks;
   bool paused;
   bool operator==(const SEEN &o) const
   {
      return screen == o.screen && x == o.x && y == o.y && vx == o.vx && vy == o.vy &&
             mode == o.mode && score == o.score && ticks == o.ticks && paused == o.paused;
   }
};

std::ostream &operator<<(std::ostream &os, const SEEN &s)
{
   return os << "{screen " << s.screen << " ship " << s.x << "," << s.y << " v " << s.vx << ","
             << s.vy << " mode " << s.mode << " score " << s.score << " ticks " << s.ticks
             << (s.paused ? " paused" : "") << "}";
}

/* What the screen shows, but for the box where a replay says "REPLAY"
 * (its only mark on the picture, top right). */
uint64_t screen_hash(void)
{
   BITMAP *copy = create_bitmap_ex(bitmap_color_depth(screen), SCREEN_W, SCREEN_H);
   blit(screen, copy, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
   rectfill(copy, SCREEN_W - 8 - 6 * 8, REPLAY_CAPTION_Y, SCREEN_W - 9, REPLAY_CAPTION_Y + 7, 0);
   uint64_t h = 1469598103934665603ull;
   int bytes = SCREEN_W * ((bitmap_color_depth(screen) + 7) / 8);
   for (int y = 0; y < SCREEN_H; y++)
      for (int i = 0; i < bytes; i++)
         h = (h ^ copy->line[y][i]) * 1099511628211ull;
   destroy_bitmap(copy);
   return h;
}

SEEN seen_now(void)
{
   return SEEN{screen_hash(), game.ship.x, game.ship.y, game.ship.vx, game.ship.vy,
               game.mode, game.score, game.descent_ticks, game.paused};
}

void release_keyboard(void)
{
   for (int k = 0; k < KEY_MAX; k++)
      key[k] = 0;
   key_shifts = 0;
}

/* The title screen of a fresh run, the screen cleared, no press of the
 * pad left untaken. */
void fresh_run(unsigned seed)
{
   release_keyboard();
   gamepad_poll();
   gamepad_enter_pressed();
   gamepad_start_pressed();
   tick_count = 0;
   srand(seed);
   game_reset();
   start_descent();
   pause_keys_resync();
   clear_to_color(game.buffer, game.col_black);
   clear_to_color(screen, 0);
}

/* One turn as main_loop runs it, the descent ended and the next begun
 * when the turn says so. */
void one_turn(int ticks)
{
   tick_count = ticks;
   if (loop_turn()) {
      ASSERT_FALSE(game.quit_requested);
      end_descent();
      start_descent();
   }
}

enum DEVICE { KEYBOARD, PAD, NOTHING };

/* Plays the steps on one device (the first pad attached); what every
 * turn left on the screen. */
std::vector<SEEN> play(const std::vector<STEP> &steps, DEVICE device, unsigned seed)
{
   std::vector<SEEN> seen;
   fresh_run(seed);
   int was = 0;
   for (const STEP &s : steps) {
      for (int t = 0; t < s.turns; t++) {
         if (device == KEYBOARD)
            keyboard_hold(s.held, was);
         else if (device == PAD)
            pad_hold(attached[0], s.held, was);
         was = s.held;
         one_turn(s.ticks);
         seen.push_back(seen_now());
      }
   }
   if (device == PAD)
      pad_hold(attached[0], 0, was);
   release_keyboard();
   gamepad_poll();
   return seen;
}

/* Each test starts SDL's game controllers afresh, with one pad at rest. */
class Gamepad : public ::testing::Test {
protected:
   void SetUp() override
   {
      gamepad_start();
      ASSERT_TRUE(gamepad_wait(30000)) << "SDL's game controllers did not start within 30 s";
      pad_rest(attach_pad());
      gamepad_poll();
      ASSERT_EQ(gamepad_count(), 1) << "the game did not take up the virtual pad";
   }
   void TearDown() override
   {
      while (!attached.empty())
         pull_out(attached.back());
      gamepad_stop();
      release_keyboard();
   }
};

void expect_same(const std::vector<SEEN> &keyboard, const std::vector<SEEN> &pad)
{
   ASSERT_EQ(keyboard.size(), pad.size());
   for (size_t i = 0; i < keyboard.size(); i++)
      ASSERT_EQ(keyboard[i], pad[i]) << "turn " << i;
}

}  // namespace

TEST_F(Gamepad, DescentOnThePadShowsTheFramesOfTheSameDescentOnTheKeyboard)
{
   std::vector<SEEN> keyboard = play(PLAY, KEYBOARD, 7);
   std::vector<SEEN> pad = play(PLAY, PAD, 7);
   expect_same(keyboard, pad);

   /* The play did what it says: it flew, paused, crashed and restarted. */
   bool flew = false, paused = false, wrecked = false, restarted = false;
   for (const SEEN &s : pad) {
      flew = flew || (s.mode == MODE_FLYING && s.vx != 0.0f && s.vy != 0.0f);
      paused = paused || s.paused;
      wrecked = wrecked || s.mode == MODE_WRECKED;
      restarted = restarted || (wrecked && s.mode == MODE_FLYING && s.score > 0);
   }
   EXPECT_TRUE(flew);
   EXPECT_TRUE(paused);
   EXPECT_TRUE(wrecked);
   EXPECT_TRUE(restarted);
   EXPECT_EQ(pad.back().mode, MODE_FLYING);
   EXPECT_NE(pad.back().vx, 0.0f);
}

/* What the game does with each named control, against the keyboard's way
 * to the same: from the title, the control held for a few turns after the
 * flight (if any) began on ENTER. */
TEST_F(Gamepad, EachNamedControlDoesWhatItsKeyDoes)
{
   struct CASE {
      const char *what;
      bool in_flight;
      int held;            /* the keyboard's equivalent, and pad_hold's */
      void (*press)(SDL_Joystick *, bool);
      bool moves;          /* the ship's speed changes */
   } cases[] = {
      {"at rest, triggers at -32768: nothing", true, 0, nullptr, false},
      {"the south button starts", false, ENTER,
       [](SDL_Joystick *j, bool d) { button(j, PAD_A, d); }, false},
      {"Start starts", false, START, [](SDL_Joystick *j, bool d) { button(j, PAD_START, d); },
       false},
      {"Start in flight pauses", true, START,
       [](SDL_Joystick *j, bool d) { button(j, PAD_START, d); }, false},
      {"d-pad up", true, UP, [](SDL_Joystick *j, bool d) { button(j, DPAD_UP, d); }, true},
      {"d-pad down", true, DOWN, [](SDL_Joystick *j, bool d) { button(j, DPAD_DOWN, d); }, true},
      {"d-pad left", true, LEFT, [](SDL_Joystick *j, bool d) { button(j, DPAD_LEFT, d); }, true},
      {"d-pad right", true, RIGHT, [](SDL_Joystick *j, bool d) { button(j, DPAD_RIGHT, d); },
       true},
      {"stick left", true, LEFT, [](SDL_Joystick *j, bool d) { axis(j, LX, d ? -32768 : 0); },
       true},
      {"stick down", true, DOWN, [](SDL_Joystick *j, bool d) { axis(j, LY, d ? 32767 : 0); },
       true},
      {"left trigger and d-pad left: fine thrust", true, LEFT | FINE,
       [](SDL_Joystick *j, bool d) {
          axis(j, LT, d ? 32767 : -32768);
          button(j, DPAD_LEFT, d);
       }, true},
      {"right trigger and d-pad up: fine thrust", true, UP | FINE,
       [](SDL_Joystick *j, bool d) {
          axis(j, RT, d ? 32767 : -32768);
          button(j, DPAD_UP, d);
       }, true},
      {"left shoulder and d-pad right: fine thrust", true, RIGHT | FINE,
       [](SDL_Joystick *j, bool d) {
          button(j, PAD_LB, d);
          button(j, DPAD_RIGHT, d);
       }, true},
      {"Back and B do nothing", true, 0,
       [](SDL_Joystick *j, bool d) {
          button(j, PAD_BACK, d);
          button(j, PAD_B, d);
       }, false},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.what);
      std::vector<STEP> steps;
      if (c.in_flight)
         steps = {{1, 1, ENTER}, {2, 2, 0}};
      steps.push_back({5, 2, c.held});
      steps.push_back({2, 2, 0});
      std::vector<SEEN> keyboard = play(steps, KEYBOARD, 3);

      SDL_Joystick *j = attached[0];
      fresh_run(3);
      std::vector<SEEN> pad;
      auto turns = [&pad](int n, int ticks) {
         for (int t = 0; t < n; t++) {
            one_turn(ticks);
            pad.push_back(seen_now());
         }
      };
      if (c.in_flight) {
         button(j, PAD_A, true);
         turns(1, 1);
         button(j, PAD_A, false);
         turns(2, 2);
      }
      if (c.press)
         c.press(j, true);
      turns(5, 2);
      if (c.press)
         c.press(j, false);
      turns(2, 2);
      pad_rest(j);
      expect_same(keyboard, pad);
      if (c.in_flight) {
         const SEEN &before = pad[2], &after = pad[7];
         EXPECT_EQ(before.vx != after.vx || before.vy != after.vy, c.moves)
            << "ship " << before << " then " << after;
         if (c.held == 0) {
            EXPECT_TRUE(after.vx == 0.0f && after.vy == 0.0f && after.x == before.x &&
                        after.y == before.y) << "ship " << before << " then " << after;
         }
         EXPECT_EQ(after.paused, c.held == START);
      }
      if (!c.in_flight) {
         EXPECT_TRUE(pad.back().mode == MODE_FLYING && pad.back().score > 0) << pad.back();
      }
   }
}

/* SDL passes a stick's raw value through; past the dead zone it holds its
 * direction.  A trigger rests at 0 whatever its raw axis does, and holds
 * SHIFT a quarter of the way down. */
TEST_F(Gamepad, SticksAndTriggersHoldOnlyPastTheirThresholds)
{
   SDL_Joystick *j = attached[0];
   struct CASE {
      int axis, value;
      bool left, right, up, down, fine;
   } cases[] = {
      {LX, -32768, true, false, false, false, false},
      {LX, -12289, true, false, false, false, false},
      {LX, -12288, false, false, false, false, false},
      {LX, 12288, false, false, false, false, false},
      {LX, 12289, false, true, false, false, false},
      {LY, -12289, false, false, true, false, false},
      {LY, 32767, false, false, false, true, false},
      {2, -32768, false, false, false, false, false},    /* the right stick steers nothing */
      {3, 32767, false, false, false, false, false},
      {LT, -32768, false, false, false, false, false},
      {LT, -16384, false, false, false, false, false},
      {LT, -16000, false, false, false, false, true},
      {RT, 0, false, false, false, false, true},
      {RT, 32767, false, false, false, false, true},
   };
   for (const CASE &c : cases) {
      pad_rest(j);
      axis(j, c.axis, c.value);
      gamepad_poll();
      SCOPED_TRACE(::testing::Message() << "axis " << c.axis << " at " << c.value);
      EXPECT_EQ(gamepad_key(KEY_LEFT), c.left);
      EXPECT_EQ(gamepad_key(KEY_RIGHT), c.right);
      EXPECT_EQ(gamepad_key(KEY_UP), c.up);
      EXPECT_EQ(gamepad_key(KEY_DOWN), c.down);
      EXPECT_EQ(gamepad_shift(), c.fine);
   }
}

/* Two pads at once play as one: each holds what it holds, and the game
 * sees both; Start is a press on each pad of its own. */
TEST_F(Gamepad, TwoPadsPlayTogether)
{
   SDL_Joystick *first = attached[0];
   SDL_Joystick *second = attach_pad();
   pad_rest(second);
   gamepad_poll();
   ASSERT_EQ(gamepad_count(), 2);

   axis(first, LX, -30000);
   button(second, DPAD_UP, true);
   axis(second, LT, 32767);
   gamepad_poll();
   EXPECT_TRUE(gamepad_key(KEY_LEFT));
   EXPECT_TRUE(gamepad_key(KEY_UP));
   EXPECT_TRUE(gamepad_shift());
   EXPECT_FALSE(gamepad_key(KEY_RIGHT));

   button(first, PAD_START, true);
   gamepad_poll();
   EXPECT_TRUE(gamepad_start_pressed());
   button(second, PAD_START, true);     /* the first still holds its own */
   gamepad_poll();
   EXPECT_TRUE(gamepad_start_pressed());
   gamepad_poll();
   EXPECT_FALSE(gamepad_start_pressed());
}

/* Pulled out mid-flight, a pad holds nothing from the next read on; the
 * other pad plays on, and a pad plugged in is taken up. */
TEST_F(Gamepad, PadPulledOutMidFlightLeavesNothingHeld)
{
   SDL_Joystick *first = attached[0];
   std::vector<SEEN> flight = play({{1, 1, ENTER}, {3, 2, 0}}, KEYBOARD, 5);
   ASSERT_EQ(flight.back().mode, MODE_FLYING);
   axis(first, LX, -32768);
   button(first, DPAD_DOWN, true);
   button(first, PAD_RB, true);
   button(first, PAD_A, true);
   one_turn(2);
   ASSERT_TRUE(gamepad_key(KEY_LEFT));
   ASSERT_TRUE(gamepad_shift());

   pull_out(first);
   one_turn(2);
   EXPECT_EQ(gamepad_count(), 0);
   for (int k : {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_ENTER})
      EXPECT_FALSE(gamepad_key(k)) << "key " << k;
   EXPECT_FALSE(gamepad_shift());
   float vx = game.ship.vx, vy = game.ship.vy;
   one_turn(3);
   EXPECT_EQ(game.ship.vx, vx);
   EXPECT_EQ(game.ship.vy, vy);
   EXPECT_EQ(game.mode, MODE_FLYING);

   SDL_Joystick *again = attach_pad();
   pad_rest(again);
   button(again, DPAD_RIGHT, true);
   gamepad_poll();
   EXPECT_EQ(gamepad_count(), 1);
   EXPECT_TRUE(gamepad_key(KEY_RIGHT));
}

/* The pad is read through the session: a recording of the pad's play
 * replays, with no pad and no key touched, to the same frames. */
TEST_F(Gamepad, RecordingOfThePadReplaysToTheSameFrames)
{
   std::string name = std::string(getenv("VORAGO_PAD_WORK")) + "/pad.vrec";
   FILE *out = fopen(name.c_str(), "wb");
   ASSERT_NE(out, nullptr);
   ASSERT_TRUE(session_start(SESSION_RECORD, out, name.c_str(), false, 11));
   std::vector<SEEN> live = play(PLAY, PAD, 11);
   ASSERT_TRUE(session_close());

   FILE *in = fopen(name.c_str(), "rb");
   ASSERT_NE(in, nullptr);
   ASSERT_TRUE(session_start(SESSION_REPLAY, in, name.c_str(), false, 0));
   std::vector<SEEN> replayed = play(PLAY, NOTHING, game_seed());
   EXPECT_TRUE(session_close());
   expect_same(live, replayed);
}

/* A held by a pad whose button sticks (its last event left it down):
 * its press starts one descent, which begins though A stays down; on the
 * wreck screen A starts nothing more, the keyboard's ENTER starts the
 * next descent, and its ESC ends the game. */
TEST_F(Gamepad, ButtonStuckDownStartsOneDescentAndLeavesTheKeysToTheKeyboard)
{
   SDL_Joystick *j = attached[0];
   fresh_run(3);
   button(j, PAD_A, true);
   one_turn(1);
   one_turn(1);
   EXPECT_EQ(game.mode, MODE_FLYING);
   EXPECT_FALSE(game.restart_pending);
   key[KEY_LEFT] = -1;
   for (int i = 0; i < 500 && game.mode == MODE_FLYING; i++)
      one_turn(2);
   key[KEY_LEFT] = 0;
   ASSERT_EQ(game.mode, MODE_WRECKED);
   for (int i = 0; i < 5; i++)
      one_turn(2);
   EXPECT_EQ(game.mode, MODE_WRECKED);

   key[KEY_ENTER] = -1;
   one_turn(1);
   key[KEY_ENTER] = 0;
   one_turn(1);
   EXPECT_EQ(game.mode, MODE_FLYING);
   EXPECT_FALSE(game.restart_pending);
   EXPECT_EQ(game.score, 0);

   key[KEY_ESC] = -1;
   tick_count = 1;
   EXPECT_TRUE(loop_turn());
   EXPECT_TRUE(game.quit_requested);
   key[KEY_ESC] = 0;
   game.quit_requested = false;
   button(j, PAD_A, false);
}

namespace {

std::map<std::string, std::string> mapping_fields(const char *mapping)
{
   std::map<std::string, std::string> f;
   std::string m = mapping ? mapping : "";
   size_t at = 0;
   for (int field = 0; at < m.size(); field++) {
      size_t end = m.find(',', at);
      if (end == std::string::npos)
         end = m.size();
      std::string item = m.substr(at, end - at);
      size_t colon = item.find(':');
      if (field >= 2 && colon != std::string::npos)
         f[item.substr(0, colon)] = item.substr(colon + 1);
      at = end + 1;
   }
   return f;
}

/* A Linux GUID as SDL makes it from the kernel's ids: bus, vendor,
 * product and version, 16 bits each, little-endian, in every other slot. */
SDL_JoystickGUID linux_guid(int bus, int vendor, int product, int version)
{
   SDL_JoystickGUID g = {};
   int words[8] = {bus, 0, vendor, 0, product, 0, version, 0};
   for (int i = 0; i < 8; i++) {
      g.data[2 * i] = (Uint8)(words[i] & 0xff);
      g.data[2 * i + 1] = (Uint8)(words[i] >> 8);
   }
   return g;
}

void write_file(const std::string &name, const std::string &text)
{
   FILE *f = fopen(name.c_str(), "w");
   ASSERT_NE(f, nullptr) << name;
   fputs(text.c_str(), f);
   fclose(f);
}

}  // namespace

/* Real pads, by the ids their kernel drivers give: the database names the
 * controls the game reads, wherever the pad has them.  Start sits at
 * three different indices, the south button at two, the triggers are
 * axes or buttons, the d-pad a hat or four buttons.  The game asks SDL for
 * buttons by position, so the Switch Pro's south button (labelled B) is A. */
TEST_F(Gamepad, DatabaseNamesTheControlsOfRealPads)
{
   struct CASE {
      const char *pad;
      int vendor, product, version;
      const char *a, *start, *lefttrigger, *righttrigger, *dpup, *leftshoulder;
   } cases[] = {
      {"Xbox 360 pad (wired)", 0x045e, 0x028e, 0x0114, "b0", "b7", "a2", "a5", "h0.1", "b4"},
      {"Xbox 360 wireless receiver", 0x045e, 0x0719, 0x0100, "b0", "b7", "a2", "a5", "b13",
       "b4"},
      {"PS4 pad, kernels before 4.10", 0x054c, 0x05c4, 0x0111, "b1", "b9", "a3", "a4", "h0.1",
       "b4"},
      {"PS4 pad, kernels since 4.10", 0x054c, 0x05c4, 0x8111, "b0", "b9", "a2", "a5", "h0.1",
       "b4"},
      {"Switch Pro pad", 0x057e, 0x2009, 0x8111, "b0", "b10", "b7", "b8", "h0.1", "b5"},
   };
   const char *read[] = {"a", "start", "leftshoulder", "rightshoulder", "lefttrigger",
                         "righttrigger", "leftx", "lefty", "dpup", "dpdown", "dpleft",
                         "dpright"};
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.pad);
      char *m = SDL_GameControllerMappingForGUID(linux_guid(3, c.vendor, c.product, c.version));
      ASSERT_NE(m, nullptr) << "no mapping";
      std::map<std::string, std::string> f = mapping_fields(m);
      SDL_free(m);
      for (const char *name : read)
         EXPECT_EQ(f.count(name), 1u) << "the mapping does not name " << name;
      EXPECT_EQ(f["a"], c.a);
      EXPECT_EQ(f["start"], c.start);
      EXPECT_EQ(f["lefttrigger"], c.lefttrigger);
      EXPECT_EQ(f["righttrigger"], c.righttrigger);
      EXPECT_EQ(f["dpup"], c.dpup);
      EXPECT_EQ(f["leftshoulder"], c.leftshoulder);
   }
}

/* The player's gamecontrollerdb.txt adds mappings when the pads start;
 * SDL_GAMECONTROLLERCONFIG wins over it for the same pad. */
TEST_F(Gamepad, PlayersMappingsAreAddedAndTheEnvironmentWins)
{
   std::string config = std::string(getenv("VORAGO_PAD_WORK")) + "/config";
   mkdir(config.c_str(), 0700);
   mkdir((config + "/vorago").c_str(), 0700);
   const char *file_only = "03000000341200007856000001000000";
   const char *both = "03000000341200007856000002000000";
   write_file(config + "/vorago/gamecontrollerdb.txt",
              std::string("# the player's own\n") + file_only +
                 ",Pad of the file,a:b3,start:b2,platform:Linux,\n" + both +
                 ",Pad of both (file),a:b5,start:b4,platform:Linux,\n" +
                 "0300000034120000bc9a000001000000,Pad of another system,a:b1,platform:Windows,\n");
   std::string env = std::string(both) + ",Pad of both (environment),a:b7,start:b6";
   const char *old_config = getenv("XDG_CONFIG_HOME");
   std::string kept = old_config ? old_config : "";
   gamepad_stop();
   setenv("XDG_CONFIG_HOME", config.c_str(), 1);
   setenv("SDL_GAMECONTROLLERCONFIG", env.c_str(), 1);
   gamepad_start();
   ASSERT_TRUE(gamepad_wait(30000)) << "SDL's game controllers did not start within 30 s";
   unsetenv("SDL_GAMECONTROLLERCONFIG");
   if (old_config)
      setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
   else
      unsetenv("XDG_CONFIG_HOME");

   struct CASE {
      const char *guid, *a, *start;
   } cases[] = {
      {file_only, "b3", "b2"},
      {both, "b7", "b6"},
      {"0300000034120000bc9a000001000000", "", ""},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.guid);
      char *m = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(c.guid));
      std::map<std::string, std::string> f = mapping_fields(m);
      SDL_free(m);
      EXPECT_EQ(f["a"], c.a);
      EXPECT_EQ(f["start"], c.start);
   }
}

int main(int argc, char **argv)
{
   ::testing::InitGoogleTest(&argc, argv);
   if (!getenv("VORAGO_PAD_WORK")) {
      fprintf(stderr, "needs VORAGO_PAD_WORK, a folder of its own\n");
      return 2;
   }
   if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0) {
      fprintf(stderr, "needs an X display\n");
      return 2;
   }
   install_keyboard();
   if (!display_open())
      return 2;
   take_colours();
   game.buffer = create_bitmap(640, 480);
   int status = RUN_ALL_TESTS();
   destroy_bitmap(game.buffer);
   game.buffer = nullptr;
   return status;
}
