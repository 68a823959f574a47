// The one way the game makes sound: effects gated by the sound option, music by the music option.
#pragma once

#include <string>

class NuvSound {
public:
    static NuvSound* getInstance();

    void init_sound();
    void preloadEffect(const std::string& path);
    void playSoundEffect(const std::string& path);
    void stopSoundEffectAll();
    void pauseSoundEffectAll();
    void resumeSoundEffectAll();
    void playSoundBgm(const std::string& path, bool loop);
    void pauseSoundBgm();
    void resumeSoundBgm();
    void stopSoundBgm();

    bool bgmStarted = false;   // music was asked for and not stopped since (even while muted)

private:
    NuvSound() = default;
};
