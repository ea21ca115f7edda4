/* Frames as they reach the screen: the real draw_frame into the real
 * buffer, copied to the real 8-bit display, read back pixel by pixel. */
#include <cstring>
#include <initializer_list>
#include <set>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/main_loop.h"
#include "render/frame.h"
#include "support.h"

namespace {

int px(int x, int y) { return getpixel(screen, x, y); }

/* The 8x8-per-character box that centred text covers. */
struct BOX {
   int x0, y0, w;
};
BOX text_box(int cx, int y, const char *text)
{
   int w = 8 * (int)strlen(text);
   return BOX{cx - w / 2, y, w};
}

/* Colours found inside a box. */
std::set<int> colours_in(BOX b)
{
   std::set<int> seen;
   for (int y = b.y0; y < b.y0 + 8; y++)
      for (int x = b.x0; x < b.x0 + b.w; x++)
         seen.insert(px(x, y));
   return seen;
}

/* Drawn text: the box holds only colour 0 and the text's colour, both,
 * and ends exactly at its edges. */
void expect_text(int cx, int y, const char *text, int colour)
{
   SCOPED_TRACE(text);
   BOX b = text_box(cx, y, text);
   EXPECT_EQ(colours_in(b), (std::set<int>{0, colour}));
   for (int row = y; row < y + 8; row++) {
      EXPECT_NE(px(b.x0 - 1, row), 0);
      EXPECT_NE(px(b.x0 + b.w, row), 0);
   }
}

/* No text: no colour-0 box pixel anywhere in it. */
void expect_no_text(int cx, int y, const char *text)
{
   SCOPED_TRACE(text);
   EXPECT_EQ(colours_in(text_box(cx, y, text)).count(0), 0u);
}

class Frame : public ::testing::Test {
protected:
   void SetUp() override { fresh_game(); }
   void TearDown() override { release_keys(); }

   void show(void) { ASSERT_FALSE(draw_frame()); }
};

const char *HELP[] = { "ARROW keys to move", "Hold SHIFT for micro thrust",
                       "F for fullscreen, W for windowed" };
const int HELP_Y[] = { 400, 416, 432 };
const char *BUILT = "Built with Allegro " ALLEGRO_VERSION_STR;

}  // namespace

/* Every visible segment of the opening funnel is white, from its exact
 * start to its exact end. */
TEST_F(Frame, TitleShowsTheOpeningFunnelInWhite)
{
   show();
   auto on = [](int x, int y) { return x >= 0 && x < 640 && y >= 0 && y < 480; };
   for (int r = 0; r < 10; r++) {
      SCOPED_TRACE(testing::Message() << "row " << r);
      int y1 = 48 * r, y2 = 48 * r + 48;
      int ends[4][2] = { { 10 * r, y1 }, { 10 * r + 10, y2 },
                         { 640 - 10 * r, y1 }, { 630 - 10 * r, y2 } };
      for (auto &e : ends)
         if (on(e[0], e[1]) && !(e[0] == 0 && e[1] == 0)) {
            EXPECT_EQ(px(e[0], e[1]), game.col_white) << e[0] << "," << e[1];
         }
      /* a pixel beside each line is background */
      EXPECT_EQ(px(10 * r + 20, y1 + 24), game.col_black);
      EXPECT_EQ(px(620 - 10 * r, y1 + 24), game.col_black);
   }

   /* Nothing is blue but the captions' text and the best score. */
   for (int y = 0; y < 480; y++) {
      if ((y >= 400 && y < 440) || (y >= 16 && y < 24))
         continue;
      for (int x = 0; x < 640; x++)
         ASSERT_NE(px(x, y), game.col_blue) << x << "," << y;
   }
}

/* 750 untouched particles put colour 0 over the left wall's first pixel. */
TEST_F(Frame, TitleParticlesSitAtTheOrigin)
{
   show();
   EXPECT_EQ(px(0, 0), 0);
   EXPECT_EQ(px(1, 4), game.col_white);    /* the wall goes on below it */
}

/* Captions change page every 5 s, help first; "Press ENTER to play"
 * blinks 0.2 s on, 0.2 s off. */
TEST_F(Frame, CaptionPagesAndBlinkFollowTheDescentTicks)
{
   struct { int t; bool help; bool enter; } cases[] = {
      { 0, true, true }, { 19, true, true }, { 20, true, false }, { 39, true, false },
      { 40, true, true }, { 499, true, true }, { 500, false, false },
      { 520, false, true }, { 999, false, false }, { 1000, true, true },
   };
   for (const auto &c : cases) {
      SCOPED_TRACE(testing::Message() << "descent_ticks " << c.t);
      fresh_game();
      game.descent_ticks = c.t;
      show();
      if (c.help) {
         for (int i = 0; i < 3; i++)
            expect_text(320, HELP_Y[i], HELP[i], game.col_blue);
      }
      else {
         expect_no_text(320, 400, HELP[0]);
         expect_text(320, 416, "Vorago... by Tamrel", game.col_blue);
         expect_text(320, 432, BUILT, game.col_blue);
      }
      if (c.enter)
         expect_text(320, 464, "Press ENTER to play", game.col_white);
      else
         expect_no_text(320, 464, "Press ENTER to play");
   }
}

TEST_F(Frame, BuiltWithNamesTheLibraryVersion)
{
   EXPECT_STREQ(BUILT, "Built with Allegro 4.4.3");
}

/* Only a score that beats the best is announced; a tie is not.  It
 * flashes magenta and green every 0.1 s. */
TEST_F(Frame, NewHighScoreOnlyWhenTheBestIsBeaten)
{
   struct { int mode, score, best, t; int colour; } cases[] = {
      { MODE_WRECKED, 5, 4, 0, 36 }, { MODE_WRECKED, 5, 4, 9, 36 },
      { MODE_WRECKED, 5, 4, 10, 48 }, { MODE_WRECKED, 5, 4, 19, 48 },
      { MODE_WRECKED, 5, 5, 0, -1 }, { MODE_WRECKED, 3, 5, 0, -1 },
      { MODE_FLYING, 5, 4, 0, -1 },
   };
   for (const auto &c : cases) {
      SCOPED_TRACE(testing::Message() << "score " << c.score << " best " << c.best
                                      << " t " << c.t);
      fresh_game();
      game.mode = c.mode;
      game.score = c.score;
      game.high_score = c.best;
      game.descent_ticks = c.t;
      show();
      if (c.colour < 0)
         expect_no_text(320, 336, "NEW HIGH SCORE!");
      else
         expect_text(320, 336, "NEW HIGH SCORE!", c.colour);
   }
}

/* The score in the middle in white, the best at the left in blue, in
 * every mode; a five-digit best spans x = 28 .. 67. */
TEST_F(Frame, ScoresInEveryMode)
{
   for (int mode : { MODE_TITLE, MODE_FLYING, MODE_WRECKED }) {
      SCOPED_TRACE(testing::Message() << "mode " << mode);
      fresh_game();
      game.mode = mode;
      game.score = 407;
      game.high_score = 12345;
      show();
      expect_text(320, 16, "407", game.col_white);
      expect_text(48, 16, "12345", game.col_blue);
      EXPECT_EQ(text_box(48, 16, "12345").x0, 28);
      EXPECT_EQ(px(27, 20), game.col_black);
      EXPECT_EQ(px(68, 20), game.col_black);
   }
}

/* Captions blank the box they cover: a wall behind one is cut off. */
TEST_F(Frame, TextBoxesCutTheWallsBehindThem)
{
   for (int i = 0; i < SHAFT_ROWS; i++)
      game.shaft.left[i] = 300;
   show();
   EXPECT_EQ(px(300, 399), game.col_white);
   for (int y = 400; y < 408; y++)
      EXPECT_NE(px(300, y), game.col_white) << y;
   EXPECT_EQ(px(300, 408), game.col_white);   /* between two captions */
   for (int y = 416; y < 424; y++)
      EXPECT_NE(px(300, y), game.col_white) << y;
}

/* The arrowhead: nose 10 below the centre, tail tips 10 above and 5 to
 * each side, notch 5 above, each coordinate truncated on its own. */
TEST_F(Frame, ShipGlyphAtItsTruncatedPoints)
{
   struct { float x, y; } ships[] = { { 300.5f, 200.5f }, { 4.5f, 100.75f } };
   for (const auto &s : ships) {
      SCOPED_TRACE(testing::Message() << "ship at " << s.x << "," << s.y);
      fresh_game();
      game.mode = MODE_FLYING;
      game.ship.x = s.x;
      game.ship.y = s.y;
      game.descent_ticks = 5;       /* flames dark */
      show();
      int x = (int)s.x, y = (int)s.y;
      int xl = (int)((double)s.x - 5), xr = (int)((double)s.x + 5);
      int m = game.col_magenta;
      EXPECT_EQ(px(x, y + 10), m);      /* nose */
      EXPECT_EQ(px(xl, y - 10), m);     /* tail tips */
      EXPECT_EQ(px(xr, y - 10), m);
      EXPECT_EQ(px(x, y - 5), m);       /* notch */
      EXPECT_EQ(px(x, y), m);           /* centre */
      EXPECT_EQ(px(x, y - 6), game.col_black);
   }
   /* At x = 4.5 the left tip is truncate(-0.5) = 0, not 4 - 5 = -1. */
   EXPECT_EQ(px(0, 90), game.col_magenta);
}

/* A flame pixel opposite each held arrow key, lit for ticks 0-4 of every
 * 10; SHIFT changes nothing. */
TEST_F(Frame, ThrustFlamesBlinkOppositeThePush)
{
   struct { int k; int x, y; } flames[] = {
      { KEY_LEFT, 305, 200 }, { KEY_RIGHT, 295, 200 },
      { KEY_UP, 300, 212 }, { KEY_DOWN, 300, 191 },
   };
   struct { int t; bool lit; } phases[] = { { 0, true }, { 4, true }, { 5, false },
                                            { 9, false }, { 10, true } };
   for (const auto &f : flames)
      for (const auto &p : phases)
         for (int shift : { 0, (int)KB_SHIFT_FLAG }) {
            SCOPED_TRACE(testing::Message() << "key " << f.k << " t " << p.t
                                            << " shift " << shift);
            fresh_game();
            game.mode = MODE_FLYING;
            game.ship.x = 300.5f;
            game.ship.y = 200.5f;
            game.descent_ticks = p.t;
            key[f.k] = -1;
            key_shifts = shift;
            show();
            EXPECT_EQ(px(f.x, f.y), p.lit ? game.col_green : game.col_black);
            release_keys();
         }
}

/* With the ship near the left edge a flame's x is truncate(4.5 - 5) = 0. */
TEST_F(Frame, FlameCoordinatesAreTruncatedOnTheirOwn)
{
   game.mode = MODE_FLYING;
   game.ship.x = 4.5f;
   game.ship.y = 100.5f;
   key[KEY_RIGHT] = -1;
   show();
   EXPECT_EQ(px(0, 100), game.col_green);
}

/* Blue slants away from the opening going down; white is vertical or
 * closing in. */
TEST_F(Frame, WallColourFollowsTheSlant)
{
   struct { int l0, l1, r0, r1; int left_colour, right_colour; } cases[] = {
      { 100, 90, 500, 510, 9, 9 },     /* opening out: blue */
      { 100, 110, 500, 490, 15, 15 },  /* closing in: white */
      { 100, 100, 500, 500, 15, 15 },  /* vertical: white */
   };
   for (const auto &c : cases) {
      fresh_game();
      game.shaft.left[0] = c.l0;
      game.shaft.left[1] = c.l1;
      game.shaft.right[0] = c.r0;
      game.shaft.right[1] = c.r1;
      show();
      EXPECT_EQ(px(c.l0, 1), c.left_colour);
      EXPECT_EQ(px((c.l0 + c.l1) / 2, 24), c.left_colour);
      EXPECT_EQ(px(c.r0, 1), c.right_colour);
      EXPECT_EQ(px((c.r0 + c.r1) / 2, 24), c.right_colour);
   }
}

/* Rows follow the ring from head, and move up by the truncated scroll; a
 * negative scroll leaves the top of the display without walls. */
TEST_F(Frame, RowsFollowTheRingAndTheScroll)
{
   game.shaft.head = 5;
   game.shaft.scroll = -30.0f;
   show();
   /* Screen row 0 is slot 5 (x = 50) to slot 6 (x = 60), from y = 30. */
   EXPECT_EQ(px(50, 30), game.col_white);
   EXPECT_EQ(px(55, 54), game.col_white);
   for (int x = 0; x < 640; x++)
      ASSERT_EQ(px(x, 29), game.col_black) << x;

   fresh_game();
   game.shaft.scroll = 0.5f;            /* y1 = truncate(-0.5) = 0, y2 = 47 */
   show();
   EXPECT_EQ(px(10, 47), game.col_white);
   EXPECT_EQ(px(10, 48), game.col_white);  /* next row starts at 47 too */
}

/* The wreck: particles in their colour, no ship, walls as they were. */
TEST_F(Frame, WreckShowsParticlesNotTheShip)
{
   game.mode = MODE_WRECKED;
   game.ship.x = 320.0f;
   game.ship.y = 240.0f;
   game.particles[10] = PARTICLE{200.9f, 150.9f, 0, 0, game.col_green};
   game.particles[11] = PARTICLE{-3.0f, 700.0f, 0, 0, game.col_green};  /* clipped */
   show();
   EXPECT_EQ(px(200, 150), game.col_green);
   EXPECT_EQ(px(320, 250), game.col_black);    /* no nose */
   EXPECT_EQ(px(320, 240), game.col_black);
}

/* Each coordinate truncates toward zero, so a particle just left of or
 * above the display still lands on its edge; one a whole pixel beyond any
 * edge is not drawn, and nothing wraps onto another row. */
TEST_F(Frame, ParticlesAtTheEdgesTruncateAndClip)
{
   struct { float x, y; int px, py; } on[] = {
      { -0.9f, 100.0f, 0, 100 }, { 639.9f, 479.9f, 639, 479 },
      { 300.0f, -0.5f, 300, 0 }, { 0.0f, 479.0f, 0, 479 },
   };
   struct { float x, y; } off[] = {
      { -1.0f, 100.0f }, { 640.0f, 100.0f }, { 100.0f, 480.0f }, { 100.0f, -1.0f },
      { 1e9f, 1e9f }, { -1e9f, 5.0f }, { 100.0f, 3e9f },   /* past any int */
   };
   game.mode = MODE_WRECKED;
   game.descent_ticks = 20;            /* "Press ENTER" dark */
   for (int i = 0; i < PARTICLE_COUNT; i++)
      game.particles[i] = PARTICLE{320.0f, 200.0f, 0, 0, game.col_green};
   int n = 0;
   for (const auto &p : on)
      game.particles[n++] = PARTICLE{p.x, p.y, 0, 0, game.col_magenta};
   for (const auto &p : off)
      game.particles[n++] = PARTICLE{p.x, p.y, 0, 0, game.col_magenta};
   show();
   for (const auto &p : on)
      EXPECT_EQ(px(p.px, p.py), game.col_magenta) << p.x << "," << p.y;
   int magenta = 0;
   for (int y = 0; y < 480; y++)
      for (int x = 0; x < 640; x++)
         magenta += px(x, y) == game.col_magenta;
   EXPECT_EQ(magenta, 4);
}

/* A frame clears the buffer behind it, ready for the next. */
TEST_F(Frame, BufferIsClearedAfterTheCopy)
{
   show();
   for (int y = 0; y < 480; y += 7)
      for (int x = 0; x < 640; x += 7)
         ASSERT_EQ(getpixel(game.buffer, x, y), game.col_black);
}
