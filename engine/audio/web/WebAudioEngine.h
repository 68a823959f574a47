#pragma once
// Web Audio backend. Sounds are read through FileUtils (the bundle's data files live in the page's
// memory file system), decoded by the browser's decodeAudioData and cached by name. Browsers start
// audio only after a user gesture: the context is resumed on the first touch, click or key.
// Not supported: pitch changes of music, per-effect pause of short sounds (pause stops them; looping
// effects start again on resume).
#include <set>
#include <string>

#include "engine/audio/AudioEngine.h"

namespace eng {

class WebAudioEngine : public AudioEngine {
public:
    WebAudioEngine();
    void preloadEffect(const std::string& file) override;
    void unloadEffect(const std::string& file) override;
    int playEffect(const std::string& file, bool loop = false, float pitch = 1, float pan = 0,
                   float gain = 1) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() const override { return effectsVolume_; }

    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop = true) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void stopBackgroundMusic(bool releaseData = false) override;
    bool isBackgroundMusicPlaying() override;
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override { return musicVolume_; }

private:
    bool upload(const std::string& file);   // hands the file's bytes to the page once; false when missing

    std::set<std::string> uploaded_;
    std::string music_;
    float effectsVolume_ = 1, musicVolume_ = 1;
};

}  // namespace eng
