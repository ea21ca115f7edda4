/* The settings file on the disk, in a config folder of the test's own:
 * what the reader hands over (comments and long lines among them), the
 * lines the writer sets and all it leaves as it was (text, mode, a link,
 * another game's lock), and the game's table of settings over both. */
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game/keys.h"
#include "game/settings.h"
#include "platform/files/settings_file.h"
#include "platform/files/xdg_folder.h"
#include "platform/process/options.h"
#include "platform/sound/sound.h"

namespace {

// Runs the settings code against real files in a temporary folder and compares what it hands over,
// prints and leaves on the disk, byte for byte. The SettingsFile fixture points XDG_CONFIG_HOME at
// that folder and calls the reader and writer with note() as the judge of each value;
// SettingsTable builds on it to drive settings_load and settings_keep_sound with the game's own
// table. The environment, options, keys and sound are shared by the whole process, so what a test
// changes is put back afterwards. The folder lookup is tested apart, without the fixture.
std::string slurp(const std::string &path)
{
   std::ifstream in(path, std::ios::binary);
   std::stringstream s;
   // A file that cannot be opened reads as an empty string, so a missing file shows up as a
   // mismatch against the expected text.
   s << in.rdbuf();
   return s.str();
}

// Creates the file or replaces all its text. The temporary stream closes at the end of the
// statement, so the text is on hand for the very next call; the folder must exist.
void spill(const std::string &path, const std::string &text)
{
   std::ofstream(path, std::ios::binary) << text;
}

/* Takes any setting but the value "bad"; notes each as section.name=value. */
const char *note(void *user, const char *section, const char *name, const char *value)
{
   std::string *seen = static_cast<std::string *>(user);
   if (strcmp(value, "bad") == 0)
      return "bad value";
   *seen += (seen->empty() ? "" : ";") + std::string(section) + "." + name + "=" + value;
   return NULL;
}

class SettingsFile : public ::testing::Test {
protected:
   // root is the temporary folder, dir the game's config folder under it, and path the settings
   // file in dir, which SetUp does not create.
   std::string root, dir, path;
   std::string saved_config;
   // Tells an unset variable from an empty one, as saved_config is "" for both.
   bool had_config = false;

   void SetUp() override
   {
      char name[] = "/tmp/vorago-settings-XXXXXX";
      // mkdtemp writes the folder's real name over the X's, so name has to be a writable array.
      ASSERT_NE(mkdtemp(name), nullptr);
      root = name;
      const char *config = getenv("XDG_CONFIG_HOME");
      had_config = config != NULL;
      saved_config = config ? config : "";
      // An absolute path, since a relative XDG_CONFIG_HOME is passed over in favour of HOME and
      // the tests would then touch the player's own file.
      setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
      dir = root + "/config/vorago";
      path = dir + "/settings";
      ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
   }

   void TearDown() override
   {
      if (had_config)
         setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
      else
         unsetenv("XDG_CONFIG_HOME");
      ASSERT_EQ(system(("rm -rf '" + root + "'").c_str()), 0);
   }

   /* What the reader handed over, or the line it said. */
   std::string read_back(const std::string &text)
   {
      spill(path, text);
      std::string seen;
      testing::internal::CaptureStderr();
      SETTINGS_READING r = settings_file_read(note, &seen);
      std::string said = testing::internal::GetCapturedStderr();
      // Settings come back only if the file was read and nothing was printed, so a row that
      // expects settings also checks for silence.
      if (r == SETTINGS_READ && said.empty())
         return seen;
      return said;
   }

   // note goes along as the check on what the file already holds, which is how a "bad" value in it
   // stops the write. What it collects is not looked at here.
   bool set(const SETTING_LINE *lines, int count, std::string *said)
   {
      std::string seen;
      testing::internal::CaptureStderr();
      bool ok = settings_file_set(lines, count, note, &seen);
      *said = testing::internal::GetCapturedStderr();
      return ok;
   }

   bool set_mute(std::string *said)
   {
      SETTING_LINE line = {"sound", "mute", "yes"};
      return set(&line, 1, said);
   }
};

TEST_F(SettingsFile, ReadsEachSettingAndRefusesABadLineByItsNumber)
{
   // 2 + 290 + 9 = 301 characters, ending in what looks like a setting: a reader that took long
   // lines in pieces would hand over keys.quit from the tail.
   const std::string c300 = "# " + std::string(290, 'x') + " quit = Q";
   // Either side of the limit: "x = " and 194 letters make 198 characters, still accepted; one
   // letter more is refused.
   const std::string v198 = "x = " + std::string(194, 'v');
   const std::string v199 = "x = " + std::string(195, 'v');
   const std::string refused = "vorago: " + path + ": ";
   const std::string standard = "; playing with the standard settings\n";
   struct {
      std::string text, want;
   } cases[] = {
      {"", ""},
      {"[a]\nx = 1\ny=2\n", "a.x=1;a.y=2"},
      {"; c\n# c\n\n[a]\nx = 1 ; note\nz : 3\n", "a.x=1;a.z=3"},
      {"[a]\r\nx = 1\r\n", "a.x=1"},
      {"\xEF\xBB\xBF[a]\nx = 1", "a.x=1"},
      /* a comment of any length is a comment, its tail too */
      {"[keys]\n" + c300 + "\nleft = A\n", "keys.left=A"},
      {"[keys]\n;" + c300 + "\n", ""},
      {"[keys]\n   " + c300 + "\n", ""},
      /* an indented line is a setting of its own, not a continuation */
      {"[a]\nx = 1\n  y = 2\n", "a.x=1;a.y=2"},
      {"[a]\n" + v198 + "\n", "a.x=" + std::string(194, 'v')},
      {"[a]\n" + v199 + "\n", refused + "line 2: longer than 198 characters" + standard},
      {"[a]\n" + c300 + "\n" + c300 + "\n" + v199 + "\nx = 1\n",
       refused + "line 4: longer than 198 characters" + standard},
      {"[a]\nscale 2\n" + v199 + "\n",
       refused + "line 2: not a [section] nor a name = value" + standard},
      {"[a]\nx = bad\n" + v199 + "\n", refused + "line 2: bad value" + standard},
      {"[a]\n" + c300 + "\nscale 2\n",
       refused + "line 3: not a [section] nor a name = value" + standard},
      {"[a]\nx = 1\n[b\n", refused + "line 3: not a [section] nor a name = value" + standard},
      {"[a]\n" + c300 + "\nx = 1\ny = bad\nz = bad\n", refused + "line 4: bad value" + standard},
      {std::string("[a]\nx = 1\0\n", 11), refused + "line 2: not text (a zero byte)" + standard},
   };
   for (const auto &c : cases)
      EXPECT_EQ(read_back(c.text), c.want) << c.text;
}

TEST_F(SettingsFile, NoFileIsNothingAndAFolderOrALargeFileIsRefused)
{
   std::string seen;
   // A missing file is a result of its own, not a refusal.
   EXPECT_EQ(settings_file_read(note, &seen), SETTINGS_NONE);
   ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
   testing::internal::CaptureStderr();
   EXPECT_EQ(settings_file_read(note, &seen), SETTINGS_REFUSED);
   EXPECT_EQ(testing::internal::GetCapturedStderr(),
             "vorago: " + path + ": is a directory; playing with the standard settings\n");
   // The folder has to go before read_back can create a file under the same name.
   ASSERT_EQ(rmdir(path.c_str()), 0);
   // One byte over 64 KiB. It is all one comment, which is allowed at any length, so only the size
   // of the file can refuse it.
   EXPECT_EQ(read_back(std::string(64 * 1024 + 1, '#')),
             "vorago: " + path + ": larger than a settings file (64 KiB); "
             "playing with the standard settings\n");
}

TEST_F(SettingsFile, SetsOnlyTheLinesItMeansTo)
{
   // Expected only where the writer makes the file; the rows that start with a file get no heading
   // added.
   const std::string head = "# Vorago's settings (man 6 vorago tells each).  The game sets "
                            "the sound's\n# lines when M or the volume keys change it, and "
                            "leaves the rest as it is.\n";
   // A changed value keeps the comment's column if there is room: "volume = 80" and five spaces
   // put the semicolon after 16 characters, and so do "volume = 100" and four. With a single space
   // that space stays and the comment moves right. A missing name goes after the section's last
   // setting, ahead of trailing comments and blank lines, and takes over the file's CRLF endings.
   struct {
      const char *label;
      std::string before;       /* "-": no file */
      SETTING_LINE line;
      std::string after;
   } cases[] = {
      {"no file", "-", {"sound", "mute", "yes"}, head + "\n[sound]\nmute = yes\n"},
      {"in place", "[sound]\nvolume = 80\nmute = no\n", {"sound", "mute", "yes"},
       "[sound]\nvolume = 80\nmute = yes\n"},
      {"comment kept in its column", "[sound]\nvolume = 80     ; percent\n",
       {"sound", "volume", "100"}, "[sound]\nvolume = 100    ; percent\n"},
      {"comment moved right", "[sound]\nvolume = 80 ; percent\n", {"sound", "volume", "100"},
       "[sound]\nvolume = 100 ; percent\n"},
      {"shorter value", "[sound]\nvolume =80\t; percent\n", {"sound", "volume", "5"},
       "[sound]\nvolume =5 \t; percent\n"},
      {"colon", "[sound]\nmute: no\n", {"sound", "mute", "yes"}, "[sound]\nmute: yes\n"},
      {"end of its section",
       "# mine\n[display]\nscale = 2\n\n[sound]\nvolume = 80\n; loud\n\n[keys]\nleft = A\n",
       {"sound", "mute", "yes"},
       "# mine\n[display]\nscale = 2\n\n[sound]\nvolume = 80\nmute = yes\n; loud\n\n[keys]\n"
       "left = A\n"},
      {"empty section", "[sound]\n[keys]\nleft = A\n", {"sound", "mute", "yes"},
       "[sound]\nmute = yes\n[keys]\nleft = A\n"},
      {"new section", "[display]\nscale = 2\n", {"sound", "mute", "yes"},
       "[display]\nscale = 2\n\n[sound]\nmute = yes\n"},
      {"no last newline", "[sound]\nvolume = 80", {"sound", "mute", "yes"},
       "[sound]\nvolume = 80\nmute = yes\n"},
      {"CRLF", "[sound]\r\nvolume = 80\r\n", {"sound", "mute", "yes"},
       "[sound]\r\nvolume = 80\r\nmute = yes\r\n"},
      {"every line of it", "[sound]\nmute = no\n[sound]\nmute = no\n", {"sound", "mute", "yes"},
       "[sound]\nmute = yes\n[sound]\nmute = yes\n"},
      {"another section's name", "[other]\nmute = no\n[sound]\nmute = no\n",
       {"sound", "mute", "yes"}, "[other]\nmute = no\n[sound]\nmute = yes\n"},
      {"commented out", "[sound]\n# mute = no\n  mute = no\n", {"sound", "mute", "yes"},
       "[sound]\n# mute = no\n  mute = yes\n"},
      {"a longer name", "[sound]\nmuted = no\n", {"sound", "mute", "yes"},
       "[sound]\nmuted = no\nmute = yes\n"},
      {"BOM", "\xEF\xBB\xBF[sound]\nmute = no\n", {"sound", "mute", "yes"},
       "\xEF\xBB\xBF[sound]\nmute = yes\n"},
   };
   for (const auto &c : cases) {
      // Clears the previous row's file, without which the "no file" row would depend on its place
      // in the table.
      unlink(path.c_str());
      if (c.before != "-")
         spill(path, c.before);
      std::string said;
      EXPECT_TRUE(set(&c.line, 1, &said)) << c.label;
      EXPECT_EQ(said, "") << c.label;
      // The whole file is compared, so a change to any other line fails the row too.
      EXPECT_EQ(slurp(path), c.after) << c.label;
   }
}

TEST_F(SettingsFile, SetsSeveralLinesAtOnce)
{
   spill(path, "[sound]\nvolume = 80\n");
   // The three ways of setting a line in one call: volume is changed in place, mute joins the
   // section after it, and keys needs a new section at the end.
   SETTING_LINE lines[] = {{"sound", "volume", "70"}, {"sound", "mute", "yes"},
                           {"keys", "quit", "Q"}};
   std::string said;
   EXPECT_TRUE(set(lines, 3, &said));
   EXPECT_EQ(slurp(path), "[sound]\nvolume = 70\nmute = yes\n\n[keys]\nquit = Q\n");
}

TEST_F(SettingsFile, LeavesADamagedFileAsItIs)
{
   const std::string c300 = "# " + std::string(300, 'x') + "\n";
   struct {
      std::string text, why;
   } cases[] = {
      {"[sound]\nmute = bad\n", "line 2: bad value"},
      {"[sound]\n" + c300 + "mute no\n", "line 3: not a [section] nor a name = value"},
      {"[sound]\nvolume = " + std::string(200, '9') + "\n", "line 2: longer than 198 characters"},
   };
   for (const auto &c : cases) {
      spill(path, c.text);
      std::string said;
      EXPECT_FALSE(set_mute(&said));
      // The reason reads as it does on loading, but the ending tells that the write was given up.
      EXPECT_EQ(said, "vorago: " + path + ": " + c.why + "; the settings are not written over it\n");
      EXPECT_EQ(slurp(path), c.text);
   }
}

TEST_F(SettingsFile, KeepsTheModeAndWritesALinksTarget)
{
   std::string said;
   for (mode_t mode : {0600, 0640, 0644}) {
      spill(path, "[sound]\nmute = no\n");
      // chmod sets the exact mode, which creating the file would not, as the umask takes bits
      // away.
      ASSERT_EQ(chmod(path.c_str(), mode), 0);
      ASSERT_TRUE(set_mute(&said)) << said;
      struct stat st;
      ASSERT_EQ(stat(path.c_str(), &st), 0);
      // Masks off the file type, leaving the permission bits to compare.
      EXPECT_EQ(st.st_mode & 07777, mode);
   }
   /* A link to the player's dotfiles, relative, and one to a file not made yet. */
   ASSERT_EQ(mkdir((root + "/dotfiles").c_str(), 0700), 0);
   // A relative link is resolved from the folder it lies in, root/config/vorago, so ../../dotfiles
   // is root/dotfiles.
   for (const char *to : {"../../dotfiles/vorago.ini", "../../dotfiles/new.ini"}) {
      std::string target = root + "/dotfiles/" + (strrchr(to, '/') + 1);
      // Only the first target exists beforehand; the second link dangles, and the writer has to
      // create the file it points to.
      if (strstr(to, "vorago"))
         spill(target, "[sound]\nmute = no\n");
      // symlink fails on a name that exists, so the file or link of the round before goes first.
      unlink(path.c_str());
      ASSERT_EQ(symlink(to, path.c_str()), 0);
      ASSERT_TRUE(set_mute(&said)) << said;
      struct stat st;
      // lstat looks at the link itself. A writer that renamed a new file over path would leave a
      // regular file here, and the target unchanged.
      ASSERT_EQ(lstat(path.c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode)) << to;
      EXPECT_NE(slurp(target).find("mute = yes\n"), std::string::npos) << to;
   }
}

TEST_F(SettingsFile, RemovesItsOwnLeftovers)
{
   // Six characters after the dash, as mkstemp fills them in, mark a leftover; "mine" has four, so
   // that file is the player's and stays.
   spill(dir + "/.settings-a1B2c3", "[sound]\n");
   spill(dir + "/.settings-mine", "the player's\n");
   std::string said;
   ASSERT_TRUE(set_mute(&said)) << said;
   EXPECT_NE(access((dir + "/.settings-a1B2c3").c_str(), F_OK), 0);
   EXPECT_EQ(slurp(dir + "/.settings-mine"), "the player's\n");
   // Two entries remain, settings and .settings-mine: the write left no temporary or lock file of
   // its own. ls -A counts the dot files as well.
   EXPECT_EQ(system(("test $(ls -A '" + dir + "' | wc -l) = 2").c_str()), 0);
   /* Through a link, beside the link and beside its target. */
   ASSERT_EQ(mkdir((root + "/dotfiles").c_str(), 0700), 0);
   // The settings move to the dotfiles and a link takes their place, so the next write has two
   // folders to clear.
   ASSERT_EQ(rename(path.c_str(), (root + "/dotfiles/vorago.ini").c_str()), 0);
   ASSERT_EQ(symlink("../../dotfiles/vorago.ini", path.c_str()), 0);
   spill(dir + "/.settings-d4E5f6", "");
   spill(root + "/dotfiles/.settings-g7H8i9", "");
   ASSERT_TRUE(set_mute(&said)) << said;
   EXPECT_NE(access((dir + "/.settings-d4E5f6").c_str(), F_OK), 0);
   EXPECT_NE(access((root + "/dotfiles/.settings-g7H8i9").c_str(), F_OK), 0);
}

/* Another game holding the lock for good: the file is left alone, and
 * the game says so once it gives up. */
TEST_F(SettingsFile, WaitsForAnotherGamesLock)
{
   spill(path, "[sound]\nmute = no\n");
   // The child sends a byte through this pipe once it has the lock, so the parent cannot try to
   // write before the lock is held.
   int ready[2];
   ASSERT_EQ(pipe(ready), 0);
   pid_t holder = fork();
   ASSERT_GE(holder, 0);
   if (holder == 0) {
      // The lock is taken on the config folder, not on the settings file. It belongs to the
      // child's own opening of the folder and ends with the child.
      int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
      flock(fd, LOCK_EX);
      ssize_t w = write(ready[1], "L", 1);
      (void)w;
      pause();
      // _exit, so that the child never runs on into the test program's remaining tests or its exit
      // handlers.
      _exit(0);
   }
   char c;
   ASSERT_EQ(read(ready[0], &c, 1), 1);
   std::string said;
   // The wait takes place in this call, which returns false only once the writer gives up.
   EXPECT_FALSE(set_mute(&said));
   kill(holder, SIGKILL);
   // Once the child is reaped its descriptors are closed and the lock is gone, so the second
   // set_mute can succeed.
   waitpid(holder, NULL, 0);
   close(ready[0]);
   close(ready[1]);
   EXPECT_EQ(said, "vorago: cannot keep the settings in " + path +
                      ": held by another game for too long\n");
   EXPECT_EQ(slurp(path), "[sound]\nmute = no\n");
   ASSERT_TRUE(set_mute(&said)) << said;
   EXPECT_EQ(slurp(path), "[sound]\nmute = yes\n");
}

TEST(XdgFolder, TakesAnAbsoluteVariableElseTheHome)
{
   struct {
      // NULL leaves the variable unset, "" sets it empty. Unset, empty and relative XDG values all
      // fall back to HOME, which is needed only then: with /c and /s given, a missing HOME is no
      // error.
      const char *config, *state, *home;
      std::string config_dir, state_dir, why;
   } cases[] = {
      {"/c", "/s", "/h", "/c/vorago", "/s/vorago", ""},
      {NULL, NULL, "/h", "/h/.config/vorago", "/h/.local/state/vorago", ""},
      {"", "", "/h", "/h/.config/vorago", "/h/.local/state/vorago", ""},
      {"rel/cfg", "rel/state", "/h", "/h/.config/vorago", "/h/.local/state/vorago", ""},
      {"/c", "/s", NULL, "/c/vorago", "/s/vorago", ""},
      {NULL, NULL, NULL, "", "", "HOME is not set"},
      {"rel", NULL, "", "", "", "HOME is not set"},
      {NULL, "rel", "home", "", "", "HOME is not an absolute path"},
   };
   const char *names[] = {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "HOME"};
   std::string saved[3];
   bool had[3];
   for (int i = 0; i < 3; i++) {
      const char *v = getenv(names[i]);
      had[i] = v != NULL;
      // Copied, because the text getenv points to may not outlive the setenv calls below.
      saved[i] = v ? v : "";
   }
   for (const auto &c : cases) {
      const char *values[] = {c.config, c.state, c.home};
      for (int i = 0; i < 3; i++)
         values[i] ? setenv(names[i], values[i], 1) : unsetenv(names[i]);
      const char *why = "";
      EXPECT_EQ(xdg_folder(XDG_CONFIG, &why), c.config_dir) << c.config << " " << c.home;
      EXPECT_EQ(xdg_folder(XDG_STATE, &why), c.state_dir) << c.state << " " << c.home;
      // Both calls share why. In each row that fails, both folders fail for the same reason, so it
      // does not matter which call set it last.
      EXPECT_EQ(why, c.why);
   }
   for (int i = 0; i < 3; i++)
      had[i] ? setenv(names[i], saved[i].c_str(), 1) : unsetenv(names[i]);
}

/* The game's table over the file: what settings_load takes, what it
 * refuses, and what settings_keep_sound sets. */
class SettingsTable : public SettingsFile {
protected:
   OPTIONS saved_options;
   int saved_volume;
   bool saved_mute;

   void SetUp() override
   {
      SettingsFile::SetUp();
      saved_options = options;
      saved_volume = sound_volume();
      saved_mute = sound_muted();
   }

   /* The settings as the game leaves them for the other tests: the
    * standard keys, and a refused file, so that nothing writes one. */
   void TearDown() override
   {
      // All zeros asks keys_bind for the standard key of every action.
      int standard[KEY_ACTIONS_MAX] = {};
      const char *why;
      keys_bind(standard, &why);
      // This has to come before the base TearDown, which removes the folder. The complaint is
      // captured and dropped, and options and sound are put back after the load, since loading may
      // change them.
      spill(path, "damaged\n");
      testing::internal::CaptureStderr();
      settings_load();
      testing::internal::GetCapturedStderr();
      options = saved_options;
      sound_set_volume(saved_volume);
      sound_mute(saved_mute);
      SettingsFile::TearDown();
   }

   /* The file loaded over fresh options: what it said on stderr. */
   std::string load(const std::string &text)
   {
      spill(path, text);
      options = saved_options;
      // As if the command line had given no scale: the empty row then expects 1, the default_scale
      // set here.
      options.scale = 0;
      options.default_scale = 1;
      options.fullscreen = options.fullscreen_given = false;
      // Undoes the bindings of the row before, so that each row starts from the standard keys.
      int standard[KEY_ACTIONS_MAX] = {};
      const char *why;
      keys_bind(standard, &why);
      testing::internal::CaptureStderr();
      settings_load();
      return testing::internal::GetCapturedStderr();
   }
};

TEST_F(SettingsTable, EachRowReadsItsSetting)
{
   struct {
      std::string text;
      int scale;
      bool fullscreen;
      // The key that does the work of the left arrow: "left = a" gives KEY_A, and KEY_LEFT means
      // it is unchanged. Names and values are taken in either case, as "a" and "No" show.
      int left;
   } cases[] = {
      {"", 1, false, KEY_LEFT},
      {"[display]\nscale = 3\nfullscreen = yes\n", 3, true, KEY_LEFT},
      {"[display]\nscale = auto\nfullscreen = No\n", SCALE_AUTO, false, KEY_LEFT},
      {"[display]\nscale = fit\n", SCALE_FIT, false, KEY_LEFT},
      {"[keys]\nleft = a\n", 1, false, KEY_A},
      {"[keys]\n# " + std::string(200, '-') + " left = A\n", 1, false, KEY_LEFT},
   };
   for (const auto &c : cases) {
      EXPECT_EQ(load(c.text), "") << c.text;
      EXPECT_EQ(options.scale, c.scale) << c.text;
      EXPECT_EQ(options.fullscreen, c.fullscreen) << c.text;
      EXPECT_EQ(keys_bound(KEY_LEFT), c.left) << c.text;
   }
}

TEST_F(SettingsTable, TheTableNamesWhatIsWrong)
{
   struct {
      // The last reason has no line number, as the clash is with a key the file does not mention:
      // fullscreen is on F by default.
      const char *text, *why;
   } cases[] = {
      {"[display]\nvolume = 50\n", "line 2: [display] holds scale and fullscreen"},
      {"[sound]\nscale = 2\n", "line 2: [sound] holds volume and mute"},
      {"[video]\nscale = 2\n", "line 2: the sections are [display], [sound] and [keys]"},
      {"scale = 2\n", "line 1: the sections are [display], [sound] and [keys]"},
      {"[display]\nscale = 7\n", "line 2: scale takes 1 to 6, auto or fit"},
      {"[display]\nscale = 0\n", "line 2: scale takes 1 to 6, auto or fit"},
      {"[display]\nfullscreen = 1\n", "line 2: takes yes or no"},
      {"[sound]\nvolume = 101\n", "line 2: volume takes 0 to 100"},
      {"[sound]\nvolume = -1\n", "line 2: volume takes 0 to 100"},
      {"[sound]\nvolume = 5%\n", "line 2: volume takes 0 to 100"},
      {"[keys]\nleft = Hyper\n", "line 2: no key of that name (man 6 vorago lists them)"},
      {"[keys]\njump = A\n", "line 2: no action of that name (man 6 vorago lists them)"},
      {"[keys]\nleft = F\n", "left and fullscreen are both on F"},
   };
   for (const auto &c : cases) {
      EXPECT_EQ(load(c.text),
                "vorago: " + path + ": " + c.why + "; playing with the standard settings\n");
      // A refused file leaves nothing behind: scale comes from default_scale, and the left key
      // stays standard even in the row that binds it to F.
      EXPECT_EQ(options.scale, 1) << c.text;
      EXPECT_EQ(keys_bound(KEY_LEFT), KEY_LEFT) << c.text;
   }
}

/* A hand edit and another game's volume, made while this game plays,
 * survive its M: only the mute line is set. */
TEST_F(SettingsTable, KeepsOnlyWhatChanged)
{
   ASSERT_EQ(load("[sound]\nvolume = 80\nmute = no\n"), "");
   settings_apply_sound();
   EXPECT_EQ(sound_volume(), 80);
   // Changes the file behind the game's back: the game still has volume 80 while the file now says
   // 50.
   spill(path, "# mine\n[display]\nscale = 2\n[sound]\nvolume = 50 ; the other game's\n"
               "mute = no\n");
   sound_mute(true);
   // Only mute differs from what the game last loaded, so the 50 stays and is not overwritten with
   // the game's 80.
   settings_keep_sound();
   EXPECT_EQ(slurp(path), "# mine\n[display]\nscale = 2\n[sound]\nvolume = 50 ; the other "
                          "game's\nmute = yes\n");
   // Now the volume itself changes in this game, so its 70 replaces the other game's 50, and the
   // comment after it stays.
   sound_set_volume(70);
   settings_keep_sound();
   EXPECT_EQ(slurp(path), "# mine\n[display]\nscale = 2\n[sound]\nvolume = 70 ; the other "
                          "game's\nmute = yes\n");
}

}  // namespace
