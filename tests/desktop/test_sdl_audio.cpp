// The SDL_mixer backend on SDL's dummy output: decoding the game's MP3s, ids, music states, volumes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "engine/audio/sdl/SdlAudioEngine.h"
#include "engine/eng.h"

using namespace eng;

// Runs a real SdlAudioEngine without sound hardware and judges it by returned ids and state
// getters, not by what is heard. The framework builds a new fixture for each test, so ids,
// channels, music state and volumes start from a newly opened engine. FileUtils is a singleton
// that outlives the fixture, so the search path added in SetUp is undone in TearDown.
class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before open(), because SDL reads the driver name when its audio starts; the 1
        // replaces a value already in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        FileUtils::getInstance()->addSearchPath("res");
        audio_ = SdlAudioEngine::open();
        // A fatal failure here makes the framework skip the test body, so no test dereferences a
        // null engine.
        ASSERT_NE(audio_, nullptr) << "the dummy driver always opens";
    }
    void TearDown() override {
        audio_.reset();
        FileUtils::getInstance()->reset();
    }
    std::unique_ptr<SdlAudioEngine> audio_;
};

TEST_F(SdlAudioTest, EffectsDecodeAndGetDistinctIdsMissingOrBrokenOnesDoNot) {
    std::set<int> ids;
    for (int i = 0; i < 3; ++i) ids.insert(audio_->playEffect("snd/btn.mp3"));
    ids.insert(audio_->playEffect("snd/c3.mp3", true, 1, -1, 0.5f));
    EXPECT_EQ(ids.size(), 4u);
    // The set is ordered, so a positive smallest id proves all four are positive.
    EXPECT_GT(*ids.begin(), 0);
    EXPECT_EQ(audio_->playEffect("snd/none.mp3"), -1);
    EXPECT_EQ(audio_->playEffect("font/game.ttf"), -1) << "not a sound";
    EXPECT_EQ(audio_->playEffect("../etc/passwd"), -1);
    audio_->unloadEffect("snd/btn.mp3");                     // while it may still play
    EXPECT_GT(audio_->playEffect("snd/btn.mp3"), 0) << "loads again after an unload";
    audio_->pauseAllEffects();
    audio_->resumeAllEffects();
    audio_->stopAllEffects();
}

TEST_F(SdlAudioTest, MoreEffectsThanChannelsDropTheExtraOnes) {
    int played = 0, dropped = 0;
    // The exact counts rely on no effect ending during the loop, since that would free a channel
    // for a later one.
    for (int i = 0; i < SdlAudioEngine::kChannels + 5; ++i)
        (audio_->playEffect("snd/c3.mp3", true) > 0 ? played : dropped)++;
    EXPECT_EQ(played, SdlAudioEngine::kChannels);
    EXPECT_EQ(dropped, 5);
    audio_->stopAllEffects();
    EXPECT_GT(audio_->playEffect("snd/c3.mp3"), 0) << "stopping frees the channels";
}

TEST_F(SdlAudioTest, MusicPlaysPausesResumesAndStops) {
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    audio_->resumeBackgroundMusic();                         // nothing to resume
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    audio_->playBackgroundMusic("snd/bgm.mp3");
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
    audio_->pauseBackgroundMusic();
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    audio_->resumeBackgroundMusic();
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
    audio_->playBackgroundMusic("snd/none.mp3");             // missing: the old music keeps playing
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
    audio_->stopBackgroundMusic(true);
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    audio_->resumeBackgroundMusic();
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying()) << "a stopped track does not resume";
    audio_->playBackgroundMusic("snd/bgm.mp3", false);
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
}

TEST_F(SdlAudioTest, VolumesAreClampedToZeroToOne) {
    // Pairs of input and expected result: 1.5 comes back as 1, and NAN, which compares false with
    // every bound, must come back as 0.
    const float cases[][2] = {{0.25f, 0.25f}, {1.5f, 1}, {-1, 0}, {NAN, 0}};
    for (auto& c : cases) {
        audio_->setEffectsVolume(c[0]);
        audio_->setBackgroundMusicVolume(c[0]);
        EXPECT_FLOAT_EQ(audio_->getEffectsVolume(), c[1]) << c[0];
        EXPECT_FLOAT_EQ(audio_->getBackgroundMusicVolume(), c[1]) << c[0];
    }
}
