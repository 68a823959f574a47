/*
 * Holds the one installed audio backend and implements the silent one that stands in for it. Game
 * calls go through getInstance to whichever backend is set. The silent backend turns each call
 * into a text line, kept only while recording is on, and updates its volumes and music state
 * either way.
 */
#include "engine/audio/AudioEngine.h"

#include <cstdio>
#include <utility>

namespace eng {

namespace {
// Created on first use, so it is ready even for a call made during static initialisation. It
// returns a reference so that setBackend can replace the pointer itself.
std::unique_ptr<AudioEngine>& backend() {
    static std::unique_ptr<AudioEngine> instance = std::make_unique<NullAudioEngine>();
    return instance;
}

std::string number(float v) {
    char buf[32];
    // %g drops trailing zeros, so 0.5 is written as "0.5" and 1 as "1", which keeps recorded lines
    // short and predictable.
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}
}  // namespace

AudioEngine* AudioEngine::getInstance() { return backend().get(); }

void AudioEngine::setBackend(std::unique_ptr<AudioEngine> engine) {
    // The previous backend is destroyed here, so a pointer taken earlier from getInstance must not
    // be used afterwards.
    backend() = engine ? std::move(engine) : std::make_unique<NullAudioEngine>();
}

void NullAudioEngine::record(std::string line) {
    if (recording) calls.push_back(std::move(line));
}

void NullAudioEngine::preloadEffect(const std::string& file) { record("preloadEffect " + file); }
void NullAudioEngine::unloadEffect(const std::string& file) { record("unloadEffect " + file); }

int NullAudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    std::string line = "playEffect " + file;
    if (loop) line += " loop";
    // All three numbers are written as soon as one differs from its default: a gain of 0.5 alone
    // gives "playEffect snd/btn.mp3 1 0 0.5".
    if (pitch != 1 || pan != 0 || gain != 1) line += " " + number(pitch) + " " + number(pan) + " " + number(gain);
    record(line);
    return nextId_++;
}

void NullAudioEngine::stopAllEffects() { record("stopAllEffects"); }
void NullAudioEngine::pauseAllEffects() { record("pauseAllEffects"); }
void NullAudioEngine::resumeAllEffects() { record("resumeAllEffects"); }

void NullAudioEngine::setEffectsVolume(float v) {
    // Clamped before recording, so a request for 1.5 is recorded, and later returned, as 1.
    effectsVolume_ = v < 0 ? 0 : v > 1 ? 1 : v;
    record("setEffectsVolume " + number(effectsVolume_));
}

void NullAudioEngine::preloadBackgroundMusic(const std::string& file) { record("preloadBackgroundMusic " + file); }

void NullAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    record("playBackgroundMusic " + file + (loop ? " loop" : ""));
    music_ = file;
    musicState_ = Music::Playing;
}

void NullAudioEngine::pauseBackgroundMusic() {
    record("pauseBackgroundMusic");
    if (musicState_ == Music::Playing) musicState_ = Music::Paused;
}

void NullAudioEngine::resumeBackgroundMusic() {
    record("resumeBackgroundMusic");
    // Only paused music resumes; after a stop this leaves the state at Stopped.
    if (musicState_ == Music::Paused) musicState_ = Music::Playing;
}

void NullAudioEngine::stopBackgroundMusic(bool releaseData) {
    record(releaseData ? "stopBackgroundMusic release" : "stopBackgroundMusic");
    musicState_ = Music::Stopped;
    // Without releaseData the name stays, so currentMusic still answers after a stop.
    if (releaseData) music_.clear();
}

bool NullAudioEngine::isBackgroundMusicPlaying() { return musicState_ == Music::Playing; }

void NullAudioEngine::setBackgroundMusicVolume(float v) {
    musicVolume_ = v < 0 ? 0 : v > 1 ? 1 : v;
    record("setBackgroundMusicVolume " + number(musicVolume_));
}

}  // namespace eng
