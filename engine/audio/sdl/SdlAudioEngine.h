#pragma once
// SDL2_mixer backend. Sounds are read through FileUtils (so the same lookup rules hold as for every
// other data file) and decoded from memory: effects once into chunks cached by name, music streamed
// from a buffer kept alive while it plays. MP3 and OGG decode through the system's SDL2_mixer.
// Not supported: pitch (SDL_mixer has no resampling per channel; effects play at their own pitch).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace eng {

class SdlAudioEngine : public AudioEngine {
public:
    // Opens the default output device; nullptr and a log line when there is none (the caller keeps
    // the null backend). The SDL audio subsystem is started here and stopped by the destructor.
    static std::unique_ptr<SdlAudioEngine> open();
    ~SdlAudioEngine() override;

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

    static constexpr int kChannels = 24;

private:
    SdlAudioEngine() = default;
    Mix_Chunk* chunkFor(const std::string& file);           // loaded on first use; nullptr when unreadable
    bool loadMusic(const std::string& file);
    void freeMusic();
    void applyVolume(int channel);

    struct Channel { int id = 0; float gain = 1; const Mix_Chunk* chunk = nullptr; };

    std::map<std::string, Mix_Chunk*> chunks_;
    std::vector<Channel> channels_ = std::vector<Channel>(kChannels);
    int nextId_ = 1;
    Mix_Music* music_ = nullptr;
    std::string musicFile_;
    std::vector<uint8_t> musicBytes_;                       // the stream reads from here while it plays
    float effectsVolume_ = 1, musicVolume_ = 1;
};

}  // namespace eng
