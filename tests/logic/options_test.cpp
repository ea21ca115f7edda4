/* The command line: each option sets its field, a value follows as the
 * next argument or after '='; a bad argument is named in one line, with
 * the usage, and status 2; the modes exclude each other. */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/process/options.h"

namespace {

// Tables of command lines run through options_parse, checked by the status it returns, what it
// prints on stderr and the fields of the global options. parse() builds an argv from each row,
// captures stderr around the call and hands status and text back together, while the test reads
// the fields from options itself. No row resets options before the next, so a row that expects
// defaults also shows that an earlier row's values do not linger. Both tests leave options fresh
// for whatever runs after them.
struct PARSED {
   int status;
   std::string err;
};

/* The arguments outlive the parse: options points into them. */
PARSED parse(const std::vector<std::string> &args)
{
   // Static, since the tests read options.record and its like after parse has returned. The next
   // call replaces the strings, so a pointer from one parse must not be used after another.
   static std::vector<std::string> kept;
   kept = args;
   // The program's name goes in before any pointer is taken: inserting at the front moves the
   // strings, and their text may move with them.
   kept.insert(kept.begin(), "vorago");
   std::vector<char *> argv;
   for (std::string &a : kept)
      argv.push_back(a.data());
   // As main gets it, argv ends in a null pointer that the count passed on does not include.
   argv.push_back(nullptr);
   ::testing::internal::CaptureStderr();
   int status = options_parse((int)kept.size(), argv.data());
   return {status, ::testing::internal::GetCapturedStderr()};
}

// Lets null and text be compared by content: EXPECT_EQ on two char pointers would compare
// addresses, and a std::string cannot be made from null.
std::string text(const char *s)
{
   return s ? s : "(none)";
}

}  // namespace

TEST(Options, EachOptionSetsItsField)
{
   struct {
      std::vector<std::string> args;
      // The second flag tells that the choice was made at all: --fullscreen then --windowed ends
      // with fullscreen false but fullscreen_given true.
      bool fullscreen, fullscreen_given;
      // 0 stands for not given. A later option wins: --scale=auto followed by --scale fit leaves
      // SCALE_FIT.
      int scale, default_scale;
      // A value is taken as it stands even if it looks like an option, so --verify -h names a file
      // "-h".
      const char *record, *replay, *verify;
      int replay_best;
      bool scores;
   } cases[] = {
      {{}, false, false, 0, 0, nullptr, nullptr, nullptr, 0, false},
      {{"--fullscreen"}, true, true, 0, 0, nullptr, nullptr, nullptr, 0, false},
      {{"--fullscreen", "--windowed"}, false, true, 0, 0, nullptr, nullptr, nullptr, 0, false},
      {{"--scale", "3"}, false, false, 3, 0, nullptr, nullptr, nullptr, 0, false},
      {{"--scale=6"}, false, false, 6, 0, nullptr, nullptr, nullptr, 0, false},
      {{"--scale=auto", "--scale", "fit"}, false, false, SCALE_FIT, 0, nullptr, nullptr, nullptr,
       0, false},
      {{"--default-scale", "fit"}, false, false, 0, SCALE_FIT, nullptr, nullptr, nullptr, 0,
       false},
      {{"--default-scale=auto", "--scale", "1"}, false, false, 1, SCALE_AUTO, nullptr, nullptr,
       nullptr, 0, false},
      {{"--record", "a.vrec"}, false, false, 0, 0, "a.vrec", nullptr, nullptr, 0, false},
      {{"--replay=--scale"}, false, false, 0, 0, nullptr, "--scale", nullptr, 0, false},
      {{"--verify", "-h"}, false, false, 0, 0, nullptr, nullptr, "-h", 0, false},
      {{"--replay-best", "10", "--scale", "2"}, false, false, 2, 0, nullptr, nullptr, nullptr,
       10, false},
      {{"--scores"}, false, false, 0, 0, nullptr, nullptr, nullptr, 0, true},
   };
   for (const auto &c : cases) {
      std::string line;
      for (const std::string &a : c.args)
         line += a + " ";
      SCOPED_TRACE(line);
      PARSED p = parse(c.args);
      // -1 is the result for a command line that was accepted; nothing may be printed with it.
      EXPECT_EQ(p.status, -1);
      EXPECT_EQ(p.err, "");
      EXPECT_EQ(options.fullscreen, c.fullscreen);
      EXPECT_EQ(options.fullscreen_given, c.fullscreen_given);
      EXPECT_EQ(options.scale, c.scale);
      EXPECT_EQ(options.default_scale, c.default_scale);
      EXPECT_EQ(text(options.record), text(c.record));
      EXPECT_EQ(text(options.replay), text(c.replay));
      EXPECT_EQ(text(options.verify), text(c.verify));
      EXPECT_EQ(options.replay_best, c.replay_best);
      EXPECT_EQ(options.scores, c.scores);
   }
   // Drops the pointers into parse's kept strings along with the last row's values.
   options = OPTIONS{};
}

TEST(Options, ABadArgumentIsNamedWithStatus2)
{
   // One line serves for any clashing pair, whatever the order of the two options.
   const std::string BOTH = "vorago: --record, --replay, --verify, --replay-best and --scores "
                            "cannot be combined";
   struct {
      std::vector<std::string> args;
      std::string line;
   } cases[] = {
      {{"--fast"}, "vorago: unknown argument '--fast'"},
      {{"-f"}, "vorago: unknown argument '-f'"},
      {{"--scales=2"}, "vorago: unknown argument '--scales=2'"},
      {{"--fullscreen=yes"}, "vorago: unknown argument '--fullscreen=yes'"},
      {{"--scale"}, "vorago: missing value after '--scale'"},
      {{"--scale="}, "vorago: empty value in '--scale='"},
      {{"--record", ""}, "vorago: empty value in '--record'"},
      {{"--scale", "7"}, "vorago: --scale takes 1 to 6, auto or fit, not '7'"},
      {{"--scale", "0"}, "vorago: --scale takes 1 to 6, auto or fit, not '0'"},
      {{"--scale", "2x"}, "vorago: --scale takes 1 to 6, auto or fit, not '2x'"},
      {{"--scale", "Auto"}, "vorago: --scale takes 1 to 6, auto or fit, not 'Auto'"},
      {{"--default-scale=9"}, "vorago: --default-scale takes 1 to 6, auto or fit, not '9'"},
      {{"--replay-best", "0"}, "vorago: --replay-best takes 1 to 10, not '0'"},
      {{"--replay-best", "11"}, "vorago: --replay-best takes 1 to 10, not '11'"},
      {{"--replay-best", "+1"}, "vorago: --replay-best takes 1 to 10, not '+1'"},
      {{"--replay-best", "1 "}, "vorago: --replay-best takes 1 to 10, not '1 '"},
      {{"--record", "a", "--replay", "b"}, BOTH},
      {{"--verify", "a", "--scores"}, BOTH},
      {{"--replay-best", "1", "--replay", "b"}, BOTH},
   };
   for (const auto &c : cases) {
      std::string line;
      for (const std::string &a : c.args)
         line += a + " ";
      SCOPED_TRACE(line);
      PARSED p = parse(c.args);
      EXPECT_EQ(p.status, 2);
      // Only the first line is compared; were there no newline, find would give npos and substr
      // the whole text.
      EXPECT_EQ(p.err.substr(0, p.err.find('\n')), c.line);
      // The newline in the pattern makes the usage start a line of its own below the message.
      EXPECT_NE(p.err.find("\nUsage: "), std::string::npos) << "the usage follows";
   }
   options = OPTIONS{};
}
