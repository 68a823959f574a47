#pragma once
// Textures by name. The cache retains what it holds; removeUnusedTextures drops every texture that
// nothing else retains (a sprite, a frame, a particle system), which is how a scene change frees
// the pictures of the scene it leaves.
#include <cstddef>
#include <cstdint>
#include <future>
#include <string>
#include <unordered_map>

#include "engine/render/Texture2D.h"

namespace eng {

class Texture2D;

class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Loads a data file through FileUtils once; nullptr (and a log line) when missing or undecodable.
    Texture2D* addImage(const std::string& path);
    // Reads and decodes a data file on another thread, so that work overlaps the start of the window;
    // the addImage that asks for it takes the result (waiting for it if need be). Where there are no
    // threads (the web) it does nothing and addImage decodes as usual.
    void prefetch(const std::string& path);
    // Whether a prefetched 2x picture is also halved on that thread, for a renderer that will likely
    // keep it at half size (the desktop turns it on; a picture with no halved copy is halved by the
    // renderer, and one the renderer keeps whole drops the copy at its upload).
    void setPrefetchHalves(bool on) { prefetchHalves_ = on; }
    // Decodes bytes under a key of the caller's choosing (embedded pictures); the key is then cached.
    Texture2D* addImageData(const std::string& key, const uint8_t* bytes, size_t size);
    void addTexture(Texture2D* texture, const std::string& key);   // retains; replaces an older one
    Texture2D* getTextureForKey(const std::string& key) const;

    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeUnusedTextures();
    void removeAllTextures();
    size_t getTextureCount() const { return textures_.size(); }
    size_t getPixelBytes() const;                           // decoded pixels the cached textures hold

private:
    std::unordered_map<std::string, Texture2D*> textures_;
    std::unordered_map<std::string, std::future<Texture2D::Decoded>> prefetched_;
    bool prefetchHalves_ = false;
};

}  // namespace eng
