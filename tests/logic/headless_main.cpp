/* Brings the library up once for the tests that need no window, as
 * --verify does: headless, with no display, keyboard, timer or sound, the
 * colours a display's default palette gives and a frame buffer that is
 * never shown.  So this program runs where there is no X server. */
#include <gtest/gtest.h>

#include "game/game.h"
#include "game/verify.h"

namespace {

class HeadlessEnvironment : public ::testing::Environment {
public:
   void SetUp() override
   {
      ASSERT_TRUE(verify_headless_start());
   }
   void TearDown() override
   {
      destroy_bitmap(game.buffer);
      game.buffer = nullptr;
   }
};

}  // namespace

int main(int argc, char **argv)
{
   ::testing::InitGoogleTest(&argc, argv);
   ::testing::AddGlobalTestEnvironment(new HeadlessEnvironment);
   return RUN_ALL_TESTS();
}
