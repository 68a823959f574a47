#pragma once
// The audio interface the game calls. The platform installs its backend (SDL_mixer on the desktop,
// Web Audio in the browser); until then, and in headless runs, the null backend answers and keeps a
// record of every call so tests can read what the game asked for.
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioEngine {
public:
    virtual ~AudioEngine() = default;
    static AudioEngine* getInstance();                      // the installed backend, null backend by default
    static void setBackend(std::unique_ptr<AudioEngine> backend);   // nullptr restores a fresh null backend

    virtual void preloadEffect(const std::string& file) = 0;
    virtual void unloadEffect(const std::string& file) = 0;
    // Returns an id for the playing sound, or -1 when it cannot play.
    virtual int playEffect(const std::string& file, bool loop = false, float pitch = 1, float pan = 0,
                           float gain = 1) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;       // 0..1
    virtual float getEffectsVolume() const = 0;

    virtual void preloadBackgroundMusic(const std::string& file) = 0;
    virtual void playBackgroundMusic(const std::string& file, bool loop = true) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual void stopBackgroundMusic(bool releaseData = false) = 0;
    virtual bool isBackgroundMusicPlaying() = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;   // 0..1
    virtual float getBackgroundMusicVolume() const = 0;
};

// Plays nothing. While `recording` is on (tests turn it on) each call is recorded as one line:
// "playEffect snd/btn.mp3", "playBackgroundMusic snd/bgm.mp3 loop", "stopAllEffects",
// "setEffectsVolume 0.5", ...; a game without a sound device keeps no line for every sound it plays.
// Music state is tracked so that isBackgroundMusicPlaying answers as a real backend would.
class NullAudioEngine : public AudioEngine {
public:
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

    bool recording = false;
    std::vector<std::string> calls;
    const std::string& currentMusic() const { return music_; }

private:
    void record(std::string line);
    enum class Music { Stopped, Playing, Paused };
    Music musicState_ = Music::Stopped;
    std::string music_;
    float effectsVolume_ = 1, musicVolume_ = 1;
    int nextId_ = 1;
};

}  // namespace eng
