/*
 * Plays effects and music through SDL_mixer. open brings up the audio subsystem, the decoders and
 * the device before it constructs an engine, and the destructor takes them down again. Effects are
 * decoded once into cached chunks and played on a fixed set of channels, with a record per channel
 * of its gain and chunk. Music is a single track streamed from musicBytes_, so those bytes must
 * outlive music_.
 */
#include "engine/audio/sdl/SdlAudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#if defined(__linux__)
#include <dlfcn.h>
#endif

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

namespace eng {

namespace {

#if defined(__linux__)
// The signature has to match ALSA's error handler type, variadic part included.
extern "C" void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints every failed probe of a missing card to stderr, several lines a run on a machine
// without sound; the one line below says what matters. Only ALSA's own handler is replaced, in the
// library SDL loads itself.
void silenceAlsaProbes() {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);   // kept loaded: SDL uses it
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    // If the library lacks the symbol, dlsym gives null and ALSA's handler stays in place.
    if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"))) set(quietAlsa);
}
#else
void silenceAlsaProbes() {}
#endif

float clamp01(float v) { return std::isnan(v) ? 0.f : std::min(1.f, std::max(0.f, v)); }
// SDL_mixer volumes run from 0 to 128, so 0.5 becomes 64 and 0.3 becomes 38.
int mixVolume(float v) { return static_cast<int>(std::lround(clamp01(v) * MIX_MAX_VOLUME)); }
}  // namespace

std::unique_ptr<SdlAudioEngine> SdlAudioEngine::open() {
    // Must come before the audio subsystem starts, as that is when the devices are probed.
    silenceAlsaProbes();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: no sound device (%s); playing silence", SDL_GetError());
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);   // what is missing shows when a file of that kind loads
    // Asks for stereo at 44100 Hz in buffers of 1024 sample frames, about 23 ms each. A failure
    // undoes the earlier steps by hand, since no engine exists yet whose destructor could.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log("audio: the sound device does not open (%s); playing silence", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // Matches the size of channels_, so a channel number from the mixer can index the records.
    Mix_AllocateChannels(kChannels);
    std::unique_ptr<SdlAudioEngine> engine(new SdlAudioEngine());
    return engine;
}

SdlAudioEngine::~SdlAudioEngine() {
    // Playback stops before chunks and music are freed, and both are freed before the device
    // closes.
    Mix_HaltChannel(-1);
    freeMusic();
    for (auto& [name, chunk] : chunks_) Mix_FreeChunk(chunk);
    chunks_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudioEngine::chunkFor(const std::string& file) {
    auto it = chunks_.find(file);
    if (it != chunks_.end()) return it->second;
    Data data = FileUtils::getInstance()->getDataFromFile(file);
    if (data.isNull()) return nullptr;   // FileUtils has logged why
    SDL_RWops* rw = SDL_RWFromConstMem(data.getBytes(), static_cast<int>(data.getSize()));
    // The 1 makes the loader close rw, also on failure. rw only points into data, which therefore
    // has to live until decoding ends.
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;   // decoded whole: the bytes may go
    if (!chunk) {
        log("audio: %s: cannot decode (%s)", file.c_str(), Mix_GetError());
        return nullptr;
    }
    // Only successes are cached; a file that failed is read and tried again on the next call.
    chunks_[file] = chunk;
    return chunk;
}

void SdlAudioEngine::preloadEffect(const std::string& file) { chunkFor(file); }

void SdlAudioEngine::unloadEffect(const std::string& file) {
    auto it = chunks_.find(file);
    if (it == chunks_.end()) return;
    // Halts and resets each channel whose record names this chunk, so no record is left pointing
    // at freed memory. A record outlasts its sound, so a channel that has already fallen silent
    // may be among them.
    for (int c = 0; c < kChannels; ++c)
        if (channels_[c].chunk == it->second) {
            Mix_HaltChannel(c);
            channels_[c] = Channel{};
        }
    Mix_FreeChunk(it->second);
    chunks_.erase(it);
}

void SdlAudioEngine::applyVolume(int channel) {
    // The overall volume and the sound's own gain multiply: 0.5 and 0.5 give 0.25, a mixer volume
    // of 32.
    Mix_Volume(channel, mixVolume(effectsVolume_ * channels_[channel].gain));
}

int SdlAudioEngine::playEffect(const std::string& file, bool loop, float /*pitch*/, float pan, float gain) {
    Mix_Chunk* chunk = chunkFor(file);
    if (!chunk) return -1;
    // Channel -1 asks for a free one. The last argument counts extra repeats: 0 plays once, -1
    // loops without end.
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) return -1;   // every channel busy: this one is dropped
    const int id = nextId_++;
    // The record is written first because applyVolume reads the gain from it.
    channels_[channel] = Channel{id, clamp01(gain), chunk};
    applyVolume(channel);
    // pan -1 (left) .. 1 (right); centre keeps both sides at full
    const float p = std::isnan(pan) ? 0.f : std::min(1.f, std::max(-1.f, pan));
    // Panning only lowers the far side: a pan of 0.5 gives left 128 and right 255, and -1 gives
    // left 255 and right 0.
    const Uint8 left = static_cast<Uint8>(std::lround(255 * std::min(1.f, 1 - p)));
    const Uint8 right = static_cast<Uint8>(std::lround(255 * std::min(1.f, 1 + p)));
    Mix_SetPanning(channel, left, right);
    return id;
}

void SdlAudioEngine::stopAllEffects() {
    Mix_HaltChannel(-1);
    for (Channel& c : channels_) c = Channel{};
}

void SdlAudioEngine::pauseAllEffects() { Mix_Pause(-1); }
void SdlAudioEngine::resumeAllEffects() { Mix_Resume(-1); }

void SdlAudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clamp01(volume);
    // Applied to the channels at once, so sounds already playing change too.
    for (int c = 0; c < kChannels; ++c) applyVolume(c);
}

void SdlAudioEngine::freeMusic() {
    if (music_) {
        Mix_HaltMusic();
        // The track goes before its bytes, since it streams from them.
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }
    musicBytes_.clear();
    musicBytes_.shrink_to_fit();
    musicFile_.clear();
}

bool SdlAudioEngine::loadMusic(const std::string& file) {
    if (music_ && musicFile_ == file) return true;
    Data data = FileUtils::getInstance()->getDataFromFile(file);
    if (data.isNull()) return false;
    // The new file has been read by now, so an unreadable one leaves the current track alone. From
    // here the old track is stopped and gone, even if the new one does not decode. Preloading
    // another file therefore also ends the music that is playing.
    freeMusic();
    musicBytes_ = data.takeBytes();
    SDL_RWops* rw = SDL_RWFromConstMem(musicBytes_.data(), static_cast<int>(musicBytes_.size()));
    music_ = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (!music_) {
        log("audio: %s: cannot decode (%s)", file.c_str(), Mix_GetError());
        musicBytes_.clear();
        return false;
    }
    musicFile_ = file;
    return true;
}

void SdlAudioEngine::preloadBackgroundMusic(const std::string& file) { loadMusic(file); }

void SdlAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    if (!loadMusic(file)) return;
    Mix_HaltMusic();
    Mix_VolumeMusic(mixVolume(musicVolume_));
    // For music the count is of plays, not extra repeats, so 1 plays once where Mix_PlayChannel
    // takes 0. The track starts from the beginning even if it was already playing.
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) log("audio: %s: does not play (%s)", file.c_str(), Mix_GetError());
}

void SdlAudioEngine::pauseBackgroundMusic() {
    if (Mix_PlayingMusic()) Mix_PauseMusic();
}

void SdlAudioEngine::resumeBackgroundMusic() {
    if (Mix_PausedMusic()) Mix_ResumeMusic();
}

void SdlAudioEngine::stopBackgroundMusic(bool releaseData) {
    Mix_HaltMusic();
    // Without the release the track stays loaded, and playing the same file again skips the read.
    if (releaseData) freeMusic();
}

// Mix_PlayingMusic also answers yes for paused music, hence the second test.
bool SdlAudioEngine::isBackgroundMusicPlaying() { return music_ && Mix_PlayingMusic() && !Mix_PausedMusic(); }

void SdlAudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clamp01(volume);
    Mix_VolumeMusic(mixVolume(musicVolume_));
}

}  // namespace eng
