/* Key names and bindings: every name reads back to its key whatever its
 * case; binding moves each action's read to its new key and leaves the
 * standard key of a moved action to nothing, trades are allowed, and two
 * actions on one key are refused with the bindings left as they were. */
#include <string>
#include <vector>

#include <allegro.h>
#include <gtest/gtest.h>

#include "game/keys.h"

namespace {

int action_index(const char *name)
{
   for (int i = 0; i < key_action_count; i++)
      if (std::string(key_actions[i].name) == name)
         return i;
   ADD_FAILURE() << "no action " << name;
   return 0;
}

class Keys : public ::testing::Test {
protected:
   void TearDown() override
   {
      int standard[KEY_ACTIONS_MAX] = {};
      const char *why;
      ASSERT_TRUE(keys_bind(standard, &why));
   }
   /* Binds `pairs` of action and key name; the rest stay standard. */
   bool bind(const std::vector<std::pair<const char *, const char *>> &pairs, const char **why)
   {
      int bound[KEY_ACTIONS_MAX] = {};
      for (const auto &p : pairs)
         bound[action_index(p.first)] = keys_code_of(p.second);
      return keys_bind(bound, why);
   }
};

}  // namespace

TEST_F(Keys, NamesReadBackWhateverTheirCase)
{
   struct {
      const char *name;
      int code;
   } cases[] = {
      {"A", KEY_A},          {"a", KEY_A},           {"z", KEY_Z},
      {"0", KEY_0},          {"F1", KEY_F1},         {"f12", KEY_F12},
      {"Left", KEY_LEFT},    {"LEFT", KEY_LEFT},     {"space", KEY_SPACE},
      {"Escape", KEY_ESC},   {"Enter", KEY_ENTER},   {"PadEnter", KEY_ENTER_PAD},
      {"Minus", KEY_MINUS},  {"Equals", KEY_EQUALS}, {"Period", KEY_STOP},
      {"Grave", KEY_TILDE},  {"Pad5", KEY_5_PAD},    {"PadAsterisk", KEY_ASTERISK},
      {"Shift", KEY_CODE_SHIFT}, {"LeftShift", KEY_LSHIFT}, {"AltGr", KEY_ALTGR},
      /* Not names. */
      {"", 0}, {"Hyper", 0}, {"F13", 0}, {"Left ", 0}, {"AA", 0}, {"Esc", 0},
   };
   for (const auto &c : cases) {
      EXPECT_EQ(keys_code_of(c.name), c.code) << "\"" << c.name << "\"";
      if (c.code) {
         EXPECT_EQ(keys_code_of(keys_name_of(c.code)), c.code) << c.name;
      }
   }
   EXPECT_STREQ(keys_name_of(KEY_F10), "F10");
   EXPECT_STREQ(keys_name_of(KEY_CODE_SHIFT), "Shift");
   EXPECT_STREQ(keys_name_of(0), "");
   EXPECT_STREQ(keys_name_of(KEY_CAPSLOCK), "");
}

/* Every action's standard key has a name, so a file can bind it back. */
TEST_F(Keys, EveryStandardKeyHasAName)
{
   for (int i = 0; i < key_action_count; i++) {
      int code = key_actions[i].standard;
      EXPECT_EQ(keys_code_of(keys_name_of(code)), code) << key_actions[i].name;
   }
}

/* Unbound, each key reads as itself. */
TEST_F(Keys, UnboundEveryKeyIsItself)
{
   for (int code : {(int)KEY_LEFT, (int)KEY_ESC, (int)KEY_A, (int)KEY_F, KEY_CODE_SHIFT}) {
      EXPECT_EQ(keys_bound(code), code);
      EXPECT_EQ(keys_action_of(code), code);
   }
   EXPECT_EQ(keys_action_of(0), 0);
   EXPECT_EQ(keys_action_of(-3), 0);
   EXPECT_EQ(keys_action_of(KEY_CODE_SHIFT + 1), 0);
}

TEST_F(Keys, BindingMovesTheReadAndFreesTheStandardKey)
{
   struct {
      std::vector<std::pair<const char *, const char *>> pairs;
      int standard, bound;   /* an action's standard key reads this key */
      int key, action;       /* this key serves this action's standard code (0: none) */
   } cases[] = {
      {{{"left", "A"}}, KEY_LEFT, KEY_A, KEY_A, KEY_LEFT},
      {{{"left", "A"}}, KEY_LEFT, KEY_A, KEY_LEFT, 0},
      {{{"left", "A"}}, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT},
      {{{"quit", "Q"}}, KEY_ESC, KEY_Q, KEY_ESC, 0},
      {{{"micro", "Space"}}, KEY_CODE_SHIFT, KEY_SPACE, KEY_SPACE, KEY_CODE_SHIFT},
      {{{"micro", "Space"}}, KEY_CODE_SHIFT, KEY_SPACE, KEY_CODE_SHIFT, 0},
      {{{"start", "Shift"}, {"micro", "Enter"}}, KEY_ENTER, KEY_CODE_SHIFT, KEY_CODE_SHIFT,
       KEY_ENTER},
      /* A trade: each key serves the other's action. */
      {{{"left", "Right"}, {"right", "Left"}}, KEY_LEFT, KEY_RIGHT, KEY_LEFT, KEY_RIGHT},
      {{{"left", "Right"}, {"right", "Left"}}, KEY_RIGHT, KEY_LEFT, KEY_RIGHT, KEY_LEFT},
      /* A key no action had stays nothing's. */
      {{{"pause", "Pad0"}}, KEY_P, KEY_0_PAD, KEY_B, KEY_B},
   };
   for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.pairs[0].first) + " on " + c.pairs[0].second);
      const char *why = nullptr;
      ASSERT_TRUE(bind(c.pairs, &why)) << why;
      EXPECT_EQ(keys_bound(c.standard), c.bound);
      EXPECT_EQ(keys_action_of(c.key), c.action);
      TearDown();
   }
}

TEST_F(Keys, TwoActionsOnOneKeyAreRefused)
{
   const char *first = nullptr;
   ASSERT_TRUE(bind({{"left", "A"}}, &first));
   struct {
      std::vector<std::pair<const char *, const char *>> pairs;
      const char *why;
   } cases[] = {
      {{{"right", "Left"}}, "left and right are both on Left"},
      {{{"left", "F"}}, "left and fullscreen are both on F"},
      {{{"quit", "Up"}}, "up and quit are both on Up"},
      {{{"mute", "B"}, {"pause", "B"}}, "pause and mute are both on B"},
      {{{"micro", "Enter"}}, "micro and start are both on Enter"},
   };
   for (const auto &c : cases) {
      const char *why = nullptr;
      EXPECT_FALSE(bind(c.pairs, &why));
      EXPECT_STREQ(why, c.why);
      /* The bindings before stand. */
      EXPECT_EQ(keys_bound(KEY_LEFT), KEY_A);
      EXPECT_EQ(keys_action_of(KEY_LEFT), 0);
      EXPECT_EQ(keys_bound(KEY_RIGHT), KEY_RIGHT);
   }
}
