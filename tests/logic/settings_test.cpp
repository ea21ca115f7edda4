/* The settings file read into the options, the key bindings and the sound:
 * each good file gives its values, the command line wins over it but for
 * --default-scale; each kind of bad line costs one line naming the file,
 * the line and the reason, and the game plays with the standard settings;
 * M and the volume keys write the file anew, keeping what it held. */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include <allegro.h>
#include <gtest/gtest.h>

#include "game/keys.h"
#include "game/settings.h"
#include "platform/files/settings_file.h"
#include "platform/process/options.h"
#include "platform/sound/sound.h"

namespace {

namespace fs = std::filesystem;

/* The command line: a scale, a default scale, and --fullscreen (1) or
 * --windowed (0) when given (-1: neither). */
OPTIONS given(int scale, int default_scale, int fullscreen)
{
   OPTIONS o = {};
   o.scale = scale;
   o.default_scale = default_scale;
   o.fullscreen = fullscreen == 1;
   o.fullscreen_given = fullscreen != -1;
   return o;
}

class Settings : public ::testing::Test {
protected:
   std::string home, file;

   void begin()
   {
      char name[] = "/tmp/vorago-settings-XXXXXX";
      ASSERT_NE(mkdtemp(name), nullptr);
      home = name;
      file = home + "/vorago/settings";
      setenv("XDG_CONFIG_HOME", home.c_str(), 1);
      options = OPTIONS{};
      sound_set_volume(100);
      sound_mute(false);
   }
   void end()
   {
      /* Every action back on its standard key for the tests after. */
      int standard[KEY_ACTIONS_MAX] = {};
      const char *why;
      keys_bind(standard, &why);
      options = OPTIONS{};
      sound_set_volume(100);
      sound_mute(false);
      unsetenv("XDG_CONFIG_HOME");
      fs::remove_all(home);
   }
   void write(const std::string &text)
   {
      fs::create_directories(home + "/vorago");
      std::ofstream(file) << text;
   }
   std::string read()
   {
      std::ifstream f(file);
      std::stringstream s;
      s << f.rdbuf();
      return s.str();
   }
   /* settings_load, then the sound it keeps; what it said on stderr. */
   std::string load()
   {
      ::testing::internal::CaptureStderr();
      settings_load();
      settings_apply_sound();
      return ::testing::internal::GetCapturedStderr();
   }
};

}  // namespace

TEST_F(Settings, AGoodFileGivesItsValues)
{
   struct {
      const char *text;
      int scale;
      bool fullscreen;
      int volume;
      bool mute;
      int left, quit;   /* the keys read for left and quit */
   } cases[] = {
      {"", 0, false, 100, false, KEY_LEFT, KEY_ESC},
      {"[display]\nscale = 3\nfullscreen = yes\n", 3, true, 100, false, KEY_LEFT, KEY_ESC},
      {"[display]\nscale = auto\n", SCALE_AUTO, false, 100, false, KEY_LEFT, KEY_ESC},
      {"[display]\nscale = fit\nfullscreen = NO\n", SCALE_FIT, false, 100, false, KEY_LEFT,
       KEY_ESC},
      {"[sound]\nvolume = 0\nmute = Yes\n", 0, false, 0, true, KEY_LEFT, KEY_ESC},
      {"[sound]\nvolume = 100\n", 0, false, 100, false, KEY_LEFT, KEY_ESC},
      {"; a comment\n[sound]\nvolume = 35 ; inline\n\n", 0, false, 35, false, KEY_LEFT, KEY_ESC},
      {"[keys]\nleft = a\nquit = q\n", 0, false, 100, false, KEY_A, KEY_Q},
      /* Two actions may trade keys. */
      {"[keys]\nleft = Right\nright = Left\n", 0, false, 100, false, KEY_RIGHT, KEY_ESC},
      {"[keys]\nquit = PadEnter\n[display]\nscale = 1\n", 1, false, 100, false, KEY_LEFT,
       KEY_ENTER_PAD},
   };
   for (const auto &c : cases) {
      SCOPED_TRACE(c.text);
      begin();
      write(c.text);
      EXPECT_EQ(load(), "");
      EXPECT_EQ(options.scale, c.scale);
      EXPECT_EQ(options.fullscreen, c.fullscreen);
      EXPECT_EQ(sound_volume(), c.volume);
      EXPECT_EQ(sound_muted(), c.mute);
      EXPECT_EQ(keys_bound(KEY_LEFT), c.left);
      EXPECT_EQ(keys_bound(KEY_ESC), c.quit);
      end();
   }
}

/* --scale and --fullscreen / --windowed win over the file; the file's
 * scale wins over --default-scale, which counts where neither names one. */
TEST_F(Settings, TheCommandLineWinsButForTheDefaultScale)
{
   struct {
      const char *text;
      OPTIONS given;
      int scale;
      bool fullscreen;
   } cases[] = {
      {"[display]\nscale = 3\n", given(2, 0, -1), 2, false},
      {"[display]\nscale = 3\n", given(0, SCALE_FIT, -1), 3, false},
      {"[sound]\nvolume = 5\n", given(0, SCALE_FIT, -1), SCALE_FIT, false},
      {"[display]\nfullscreen = yes\n", given(0, 0, 0), 0, false},
      {"[display]\nfullscreen = no\n", given(0, 0, 1), 0, true},
      {"[display]\nfullscreen = yes\n", given(0, 0, -1), 0, true},
   };
   for (const auto &c : cases) {
      SCOPED_TRACE(c.text);
      begin();
      write(c.text);
      options = c.given;
      EXPECT_EQ(load(), "");
      EXPECT_EQ(options.scale, c.scale);
      EXPECT_EQ(options.fullscreen, c.fullscreen);
      end();
   }
}

/* Each kind of bad line: one line on stderr naming the file, the line and
 * why; nothing of the file counts, not even its good lines before. */
TEST_F(Settings, ABadLineCostsOneLineAndTheStandardSettings)
{
   struct {
      const char *text, *why;
   } cases[] = {
      {"volume = 50", "line 1: the sections are [display], [sound] and [keys]"},
      {"[display]\nscale = 7", "line 2: scale takes 1 to 6, auto or fit"},
      {"[display]\nscale = 0", "line 2: scale takes 1 to 6, auto or fit"},
      {"[display]\nscale = 22", "line 2: scale takes 1 to 6, auto or fit"},
      {"[display]\nscale = Auto", "line 2: scale takes 1 to 6, auto or fit"},
      {"[display]\nvolume = 5", "line 2: [display] holds scale and fullscreen"},
      {"[display]\nfullscreen = 1", "line 2: takes yes or no"},
      {"[sound]\nvolume = 101", "line 2: volume takes 0 to 100"},
      {"[sound]\nvolume = -1", "line 2: volume takes 0 to 100"},
      {"[sound]\nvolume = 5x", "line 2: volume takes 0 to 100"},
      {"[sound]\nvolume =", "line 2: volume takes 0 to 100"},
      {"[sound]\nmute = maybe", "line 2: takes yes or no"},
      {"[sound]\nscale = 2", "line 2: [sound] holds volume and mute"},
      {"[keys]\nleft = Hyper", "line 2: no key of that name (man 6 vorago lists them)"},
      {"[keys]\njump = A", "line 2: no action of that name (man 6 vorago lists them)"},
      {"[keys]\nleft = F", "left and fullscreen are both on F"},
      {"[keys]\nleft = A\nright = a", "left and right are both on A"},
      {"[keys]\nquit = Left", "left and quit are both on Left"},
      {"[video]\nscale = 2", "line 2: the sections are [display], [sound] and [keys]"},
      {"[display]\nscale 2", "line 2: not a [section] nor a name = value"},
      {"[display]\n[sound", "line 2: not a [section] nor a name = value"},
      /* The first bad line is named; the good ones before count for nothing. */
      {"[display]\nscale = 2\n[sound]\nvolume = 50\nmute = on\nvolume = 200",
       "line 5: takes yes or no"},
   };
   for (const auto &c : cases) {
      SCOPED_TRACE(c.text);
      begin();
      write(std::string(c.text) + "\n");
      std::string before = read();
      EXPECT_EQ(load(), "vorago: " + file + ": " + c.why + "; playing with the standard settings\n");
      EXPECT_EQ(options.scale, 0);
      EXPECT_FALSE(options.fullscreen);
      EXPECT_EQ(sound_volume(), 100);
      EXPECT_FALSE(sound_muted());
      EXPECT_EQ(keys_bound(KEY_LEFT), KEY_LEFT);
      EXPECT_EQ(keys_bound(KEY_F), KEY_F);
      /* M or the volume keys never write over a damaged file. */
      sound_set_volume(40);
      settings_keep_sound();
      EXPECT_EQ(read(), before);
      end();
   }
}

/* A file that is no file to read: one line, the standard settings. */
TEST_F(Settings, AFileThatCannotBeReadCostsOneLine)
{
   struct {
      const char *what, *why;
   } cases[] = {
      {"folder", "is a directory"},
      {"large", "larger than a settings file (64 KiB)"},
   };
   for (const auto &c : cases) {
      SCOPED_TRACE(c.what);
      begin();
      if (std::string(c.what) == "folder")
         fs::create_directories(file);
      else
         write("[display]\nscale = 2\n" + std::string(70000, '#') + "\n");
      EXPECT_EQ(load(), "vorago: " + file + ": " + c.why + "; playing with the standard settings\n");
      EXPECT_EQ(options.scale, 0);
      end();
   }
}

/* M and the volume keys change only the sound's lines that changed, and
 * leave the rest of the file as it was; a new file opens with the game's
 * own words. */
TEST_F(Settings, TheSoundIsKeptWithTheRestOfTheFile)
{
   const std::string HEAD =
      "# Vorago's settings (man 6 vorago tells each).  The game sets the sound's\n"
      "# lines when M or the volume keys change it, and leaves the rest as it is.\n";
   struct {
      const char *text;
      int volume;
      bool mute;
      std::string after;
   } cases[] = {
      {nullptr, 70, false, HEAD + "\n[sound]\nvolume = 70\n"},
      {"[sound]\nmute = yes\n", 20, true, "[sound]\nmute = yes\nvolume = 20\n"},
      {"[display]\nscale = auto\n", 50, false, "[display]\nscale = auto\n\n[sound]\nvolume = 50\n"},
      {"[keys]\nleft = a\n; mine\n[display]\nfullscreen = yes\nscale = fit\n", 100, true,
       "[keys]\nleft = a\n; mine\n[display]\nfullscreen = yes\nscale = fit\n\n[sound]\nmute = yes\n"},
   };
   for (const auto &c : cases) {
      SCOPED_TRACE(c.after);
      begin();
      if (c.text)
         write(c.text);
      EXPECT_EQ(load(), "");
      sound_set_volume(c.volume);
      sound_mute(c.mute);
      settings_keep_sound();
      EXPECT_EQ(read(), c.after);
      /* And the file written reads back to the same. */
      options = OPTIONS{};
      sound_set_volume(100);
      sound_mute(false);
      EXPECT_EQ(load(), "");
      EXPECT_EQ(sound_volume(), c.volume);
      EXPECT_EQ(sound_muted(), c.mute);
      end();
   }
}

/* Without a home nothing is read and nothing said; keeping the sound
 * then says once that it cannot. */
TEST_F(Settings, NoHomeReadsNothing)
{
   begin();
   unsetenv("XDG_CONFIG_HOME");
   const char *home = getenv("HOME");
   std::string was = home ? home : "";
   unsetenv("HOME");
   EXPECT_EQ(settings_path(), "");
   EXPECT_EQ(load(), "");
   EXPECT_EQ(options.scale, 0);
   sound_set_volume(50);
   ::testing::internal::CaptureStderr();
   settings_keep_sound();
   settings_keep_sound();
   EXPECT_EQ(::testing::internal::GetCapturedStderr(),
             "vorago: cannot keep the settings: neither XDG_CONFIG_HOME nor HOME names a folder\n");
   if (!was.empty())
      setenv("HOME", was.c_str(), 1);
   end();
}
