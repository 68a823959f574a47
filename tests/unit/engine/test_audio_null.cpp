/*
 * Runs the silent audio backend through effects and one music track, checking the music state
 * after each change and, at the end, the journal of calls it kept. Recording has to be switched on
 * before calls are journalled.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioEngine.h"

using eng::AudioEngine;
using eng::NullAudioEngine;

TEST(NullAudio, RecordsCallsAndTracksMusicState) {
    AudioEngine::setBackend(std::make_unique<NullAudioEngine>());
    auto* a = dynamic_cast<NullAudioEngine*>(AudioEngine::getInstance());
    ASSERT_NE(a, nullptr);
    a->playEffect("snd/unheard.mp3");                                     // not recording yet
    a->recording = true;
    a->preloadEffect("snd/btn.mp3");
    const int first = a->playEffect("snd/btn.mp3");
    const int second = a->playEffect("snd/c3.mp3", true, 1.5f, 0, 0.5f);
    EXPECT_NE(first, second);
    EXPECT_GT(first, 0);
    EXPECT_FALSE(a->isBackgroundMusicPlaying());
    a->playBackgroundMusic("snd/bgm.mp3");
    EXPECT_TRUE(a->isBackgroundMusicPlaying());
    a->pauseBackgroundMusic();
    EXPECT_FALSE(a->isBackgroundMusicPlaying());
    a->resumeBackgroundMusic();
    EXPECT_TRUE(a->isBackgroundMusicPlaying());
    a->stopBackgroundMusic();
    // The call changes no state but is still journalled, hence the second resume in the expected
    // list.
    a->resumeBackgroundMusic();                                          // a stopped track stays stopped
    EXPECT_FALSE(a->isBackgroundMusicPlaying());
    EXPECT_EQ(a->currentMusic(), "snd/bgm.mp3");
    // Volume is capped at 1, and the journal shows the capped value, not the 2 passed in.
    a->setBackgroundMusicVolume(2);
    EXPECT_EQ(a->getBackgroundMusicVolume(), 1);
    a->stopAllEffects();
    const std::vector<std::string> expected = {
        "preloadEffect snd/btn.mp3", "playEffect snd/btn.mp3", "playEffect snd/c3.mp3 loop 1.5 0 0.5",
        "playBackgroundMusic snd/bgm.mp3 loop", "pauseBackgroundMusic", "resumeBackgroundMusic",
        "stopBackgroundMusic", "resumeBackgroundMusic", "setBackgroundMusicVolume 1", "stopAllEffects"};
    EXPECT_EQ(a->calls, expected);

    // The engine owned the backend behind `a`, so that pointer must not be used from here on.
    AudioEngine::setBackend(nullptr);                                    // back to a fresh null backend
    auto* fresh = dynamic_cast<NullAudioEngine*>(AudioEngine::getInstance());
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->calls.empty());
}
