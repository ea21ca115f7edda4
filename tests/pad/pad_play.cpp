/* A gamepad through the library's real Linux joystick driver.  Run by
 * tests/e2e/gamepad.sh with tests/tools/fake_pad.cpp preloaded: the
 * driver opens /dev/input/js0, gets the FIFO this program writes struct
 * js_event records into, and reads them as a pad's events.
 *
 * The loop is driven as the unit tests drive it (loop_turn with
 * tick_count set), with the library's real window, so every turn's frame
 * can be compared exactly: a descent steered, paused and restarted on the
 * pad shows the same frames as the same play on the keyboard, and its
 * recording replays to them (the replay's caption aside). */
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/joystick.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/main_loop.h"
#include "game/pause.h"
#include "game/session.h"
#include "game/startup.h"
#include "platform/display/display.h"
#include "platform/pad/gamepad.h"
#include "render/frame.h"

namespace {

int pad_writer = -1;

/* The axes and buttons of the stand-in, as joydev numbers an Xbox 360
 * pad: left stick 0 and 1, triggers 2 and 5 (at -32767 resting), d-pad 6
 * and 7; A is 0, RB 5, Start 7. */
enum { LX = 0, LY = 1, LT = 2, RT = 5, HAT_X = 6, HAT_Y = 7 };
enum { PAD_A = 0, PAD_RB = 5, PAD_START = 7 };

void pad_event(int type, int number, int value)
{
   js_event e = {0, (__s16)value, (__u8)type, (__u8)number};
   ASSERT_EQ(write(pad_writer, &e, sizeof e), (ssize_t)sizeof e) << strerror(errno);
}
void axis(int n, int v) { pad_event(JS_EVENT_AXIS, n, v); }
void button(int n, bool down) { pad_event(JS_EVENT_BUTTON, n, down); }

/* What a player holds in one turn, on either device. */
enum {
   LEFT = 1, RIGHT = 2, UP = 4, DOWN = 8, FINE = 16, FINE_TRIGGER = 32,
   ENTER = 64, START = 128
};

/* The pad as a player leaves it: sticks drifting inside the dead zone,
 * triggers at rest, nothing pressed. */
void pad_rest(void)
{
   axis(LX, 3000);
   axis(LY, -4000);
   axis(LT, -32767);
   axis(RT, -32767);
   axis(HAT_X, 0);
   axis(HAT_Y, 0);
   button(PAD_A, false);
   button(PAD_RB, false);
   button(PAD_START, false);
}

/* Left and up on the stick, right and down on the d-pad, so that any two
 * can be held at once. */
void pad_hold(int held, int was)
{
   int change = held ^ was;
   if (change & (LEFT | UP)) {
      axis(LX, held & LEFT ? -30000 : 3000);
      axis(LY, held & UP ? -20000 : -4000);
   }
   if (change & RIGHT)
      axis(HAT_X, held & RIGHT ? 32767 : 0);
   if (change & DOWN)
      axis(HAT_Y, held & DOWN ? 32767 : 0);
   if (change & FINE)
      button(PAD_RB, held & FINE);
   if (change & FINE_TRIGGER)
      axis(RT, held & FINE_TRIGGER ? 32767 : -32767);
   if (change & ENTER)
      button(PAD_A, held & ENTER);
   if (change & START)
      button(PAD_START, held & START);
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

/* Plays PLAY on one device; what every turn left on the screen. */
std::vector<SEEN> play(DEVICE device, unsigned seed)
{
   std::vector<SEEN> seen;
   fresh_run(seed);
   int was = 0;
   for (const STEP &s : PLAY) {
      for (int t = 0; t < s.turns; t++) {
         if (device == KEYBOARD)
            keyboard_hold(s.held, was);
         else if (device == PAD)
            pad_hold(s.held, was);
         was = s.held;
         one_turn(s.ticks);
         seen.push_back(seen_now());
      }
   }
   if (device == PAD)
      pad_hold(0, was);
   release_keyboard();
   gamepad_poll();
   return seen;
}

class Gamepad : public ::testing::Test {
protected:
   void SetUp() override
   {
      pad_rest();
      gamepad_poll();
   }
   void TearDown() override
   {
      pad_rest();
      gamepad_poll();
      release_keyboard();
   }
};

}  // namespace

TEST_F(Gamepad, DescentOnThePadShowsTheFramesOfTheSameDescentOnTheKeyboard)
{
   std::vector<SEEN> keyboard = play(KEYBOARD, 7);
   std::vector<SEEN> pad = play(PAD, 7);
   ASSERT_EQ(keyboard.size(), pad.size());
   for (size_t i = 0; i < keyboard.size(); i++)
      ASSERT_EQ(keyboard[i], pad[i]) << "turn " << i;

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

/* The pad is read through the session: a recording of the pad's play
 * replays, with no pad and no key touched, to the same frames. */
TEST_F(Gamepad, RecordingOfThePadReplaysToTheSameFrames)
{
   std::string name = std::string(getenv("VORAGO_PAD_WORK")) + "/pad.vrec";
   FILE *out = fopen(name.c_str(), "wb");
   ASSERT_NE(out, nullptr);
   ASSERT_TRUE(session_start(SESSION_RECORD, out, name.c_str(), false, 11));
   std::vector<SEEN> live = play(PAD, 11);
   ASSERT_TRUE(session_close());

   FILE *in = fopen(name.c_str(), "rb");
   ASSERT_NE(in, nullptr);
   ASSERT_TRUE(session_start(SESSION_REPLAY, in, name.c_str(), false, 0));
   std::vector<SEEN> replayed = play(NOTHING, game_seed());
   EXPECT_TRUE(session_close());
   ASSERT_EQ(live.size(), replayed.size());
   for (size_t i = 0; i < live.size(); i++)
      ASSERT_EQ(live[i], replayed[i]) << "turn " << i;
}

/* A held by a pad whose button sticks (its last event left it down):
 * its press starts one descent, which begins though A stays down; on the
 * wreck screen A starts nothing more, the keyboard's ENTER starts the
 * next descent, and its ESC ends the game. */
TEST_F(Gamepad, ButtonStuckDownStartsOneDescentAndLeavesTheKeysToTheKeyboard)
{
   fresh_run(3);
   button(PAD_A, true);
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
   button(PAD_A, false);
}

/* The library scales -32767 .. 32767 to -127 .. 127 (x 127 / 32767,
 * truncated); past 48 of that, a stick holds its direction. */
TEST_F(Gamepad, StickHoldsADirectionOnlyPastTheDeadZone)
{
   struct CASE {
      int value;
      bool left, right;
   } cases[] = {
      {-32767, true, false}, {-12800, true, false}, {-12544, false, false},
      {0, false, false},     {12544, false, false}, {12800, false, true},
      {32767, false, true},
   };
   for (const CASE &c : cases) {
      axis(LX, c.value);
      gamepad_poll();
      EXPECT_EQ(gamepad_key(KEY_LEFT), c.left) << c.value;
      EXPECT_EQ(gamepad_key(KEY_RIGHT), c.right) << c.value;
   }
   axis(LX, 0);
   axis(LY, -12800);
   gamepad_poll();
   EXPECT_TRUE(gamepad_key(KEY_UP));
   EXPECT_FALSE(gamepad_key(KEY_DOWN));
}

/* Pulled out, the library keeps the pad's last state for good; the game
 * lets go of it once the device file is gone, and takes the pad up again
 * when it comes back. */
TEST_F(Gamepad, PulledOutLetsGoAndPluggedBackPlaysAgain)
{
   std::string gone = getenv("VORAGO_FAKE_PAD_GONE");
   axis(LX, -32767);
   button(PAD_START, true);
   gamepad_poll();
   ASSERT_TRUE(gamepad_key(KEY_LEFT));
   ASSERT_TRUE(gamepad_start_pressed());

   FILE *f = fopen(gone.c_str(), "w");
   ASSERT_NE(f, nullptr);
   fclose(f);
   int polls = 0;
   while (gamepad_key(KEY_LEFT) && polls < 100) {
      gamepad_poll();
      polls++;
   }
   EXPECT_FALSE(gamepad_key(KEY_LEFT)) << "still held after " << polls << " polls";
   EXPECT_FALSE(gamepad_start_pressed());
   EXPECT_LE(polls, 25);

   /* Events sent meanwhile wait in the device; the pad found again reads
    * them (a real one reports its state when opened). */
   axis(LX, 0);
   button(PAD_START, false);
   axis(HAT_X, 32767);
   ASSERT_EQ(unlink(gone.c_str()), 0);
   polls = 0;
   while (!gamepad_key(KEY_RIGHT) && polls < 100) {
      gamepad_poll();
      polls++;
   }
   EXPECT_TRUE(gamepad_key(KEY_RIGHT)) << "not found again after " << polls << " polls";
   EXPECT_FALSE(gamepad_key(KEY_LEFT));
   EXPECT_LE(polls, 25);
   axis(HAT_X, 0);
}

int main(int argc, char **argv)
{
   ::testing::InitGoogleTest(&argc, argv);
   const char *fifo = getenv("VORAGO_FAKE_PAD");
   if (!fifo || !getenv("VORAGO_FAKE_PAD_GONE") || !getenv("VORAGO_PAD_WORK")) {
      fprintf(stderr, "run by tests/e2e/gamepad.sh, with the stand-in pad preloaded\n");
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
   gamepad_start();
   if (num_joysticks != 1) {
      fprintf(stderr, "the library found %d pads where the stand-in offers one\n", num_joysticks);
      return 2;
   }
   pad_writer = open(fifo, O_WRONLY | O_NONBLOCK);
   if (pad_writer < 0) {
      fprintf(stderr, "%s: %s\n", fifo, strerror(errno));
      return 2;
   }
   int status = RUN_ALL_TESTS();
   destroy_bitmap(game.buffer);
   game.buffer = nullptr;
   return status;
}
