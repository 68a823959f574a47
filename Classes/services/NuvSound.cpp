/*
 * Plays effects and music through the audio engine, subject to the player's options. The options
 * are read from GameData at each play call, so a change applies from the next sound on. The
 * bgmStarted flag links the music methods: pause and resume do nothing unless music was requested
 * and not stopped since.
 */
#include "NuvSound.h"

#include "GameData.h"
#include "engine/eng.h"

NuvSound* NuvSound::getInstance() {
    static NuvSound* instance = [] {
        auto* s = new NuvSound();
        s->bgmStarted = false;
        s->init_sound();
        return s;
    }();
    return instance;
}

void NuvSound::init_sound() {
    eng::AudioEngine* audio = eng::AudioEngine::getInstance();
    // The music volume is taken from the effects volume, so both start out equal.
    const float v = audio->getEffectsVolume();
    audio->setEffectsVolume(v);
    audio->setBackgroundMusicVolume(v);
}

void NuvSound::preloadEffect(const std::string& path) { eng::AudioEngine::getInstance()->preloadEffect(path); }

void NuvSound::playSoundEffect(const std::string& path) {
    if (!GameData::getInstance()->soundOn) return;
    eng::AudioEngine::getInstance()->playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

void NuvSound::stopSoundEffectAll() { eng::AudioEngine::getInstance()->stopAllEffects(); }
void NuvSound::pauseSoundEffectAll() { eng::AudioEngine::getInstance()->pauseAllEffects(); }
void NuvSound::resumeSoundEffectAll() { eng::AudioEngine::getInstance()->resumeAllEffects(); }

void NuvSound::playSoundBgm(const std::string& path, bool loop) {
    // Set before the option is checked, so a request made while music is off still counts as
    // started.
    bgmStarted = true;
    if (GameData::getInstance()->bgmOn) eng::AudioEngine::getInstance()->playBackgroundMusic(path, loop);
}

void NuvSound::pauseSoundBgm() {
    if (bgmStarted) eng::AudioEngine::getInstance()->pauseBackgroundMusic();
}

void NuvSound::resumeSoundBgm() {
    if (bgmStarted) eng::AudioEngine::getInstance()->resumeBackgroundMusic();
}

void NuvSound::stopSoundBgm() {
    bgmStarted = false;
    eng::AudioEngine::getInstance()->stopBackgroundMusic(false);
}
