/* Reading back what the game asked of the library's sound voices.
 *
 * The ALSA driver, pointed at ALSA's "null" device, mixes real voices and
 * throws the output away, so the library keeps a true voice state on a
 * machine with no sound card.  The no-sound driver has no voices at all:
 * play_sample() there hands out a number that voice_check() disowns. */
#ifndef VORAGO_TEST_VOICES_H
#define VORAGO_TEST_VOICES_H

#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"

/* A voice as the library holds it.  Frequencies read back in Hz, so the
 * test samples are recorded at 1000 Hz: the read-back frequency is then
 * the game's own argument (1000 = recorded pitch). */
typedef struct VOICE_STATE {
   int volume, pan, frequency;
   bool looping;
} VOICE_STATE;

/* Every voice now playing the sample, oldest first. */
std::vector<int> voices_of(const SAMPLE *s);

/* The state of the sample's only voice; fails the test if it has none or
 * several. */
VOICE_STATE voice_state(const SAMPLE *s);

/* Gives the game three fresh 1000 Hz samples and starts the hum and jet
 * loops silently, as start-up does; puts the loaded ones back afterwards. */
class SoundTest : public ::testing::Test {
public:
   static void SetUpTestSuite();
   static void TearDownTestSuite();
protected:
   void SetUp() override;
   void TearDown() override;
private:
   SAMPLE *saved_[3] = {nullptr, nullptr, nullptr};
};

bool operator==(const VOICE_STATE &a, const VOICE_STATE &b);
void PrintTo(const VOICE_STATE &v, std::ostream *os);

#endif
