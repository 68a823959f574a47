/*
 * Decodes each picture the first time its name is asked for and keeps one retained texture per
 * name. A prefetch parks a future in a second map; addImage looks among the textures, then takes
 * the parked future, and failing both reads and decodes in place. The worker thread gets copies
 * and hands back plain pixels, so neither map is touched off the calling thread. Returned pointers
 * are borrowed: a caller that needs one beyond its removal from the cache must retain it.
 */
#include "engine/render/TextureCache.h"

#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <system_error>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Texture2D.h"

namespace eng {

TextureCache::~TextureCache() { removeAllTextures(); }

void TextureCache::prefetch(const std::string& path) {
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
    // Without the second test a repeated name would start another decode, and emplace would refuse
    // its future, whose destructor waits for the thread.
    if (getTextureForKey(path) || prefetched_.count(path)) return;
    // the name is resolved here, on the main thread; the worker only reads, decodes (and halves)
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) return;                               // addImage says why
    try {
        const bool halve = prefetchHalves_;
        // The async policy forces a thread now; the default policy could defer the work until
        // addImage calls get.
        prefetched_.emplace(path, std::async(std::launch::async, [full, halve] {
            Texture2D::Decoded d;
            std::FILE* f = std::fopen(full.c_str(), "rb");
            if (!f) {
                d.error = "cannot be read";
                return d;
            }
            std::vector<uint8_t> bytes;
            uint8_t chunk[65536];
            for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
            std::fclose(f);
            d = Texture2D::decode(bytes.data(), bytes.size());
            if (halve && d.error.empty() && d.scale >= 2)
                d.half = Texture2D::reducePixels(d.rgba.data(), d.width, d.height, 2, d.halfWidth, d.halfHeight);
            return d;
        }));
    } catch (const std::system_error&) {
        // no thread to be had: addImage decodes it
    }
#else
    (void)path;
#endif
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (Texture2D* t = getTextureForKey(path)) return t;
    if (auto it = prefetched_.find(path); it != prefetched_.end()) {
        // The entry goes before get, which can be called only once on a future. After a failed
        // decode the next addImage therefore reads the file afresh.
        std::future<Texture2D::Decoded> pending = std::move(it->second);
        prefetched_.erase(it);
        Texture2D* t = Texture2D::createDecoded(pending.get(), path);
        if (!t) return nullptr;
        t->setReloadFromFile(path);
        addTexture(t, path);
        return t;
    }
    Data data = FileUtils::getInstance()->getDataFromFile(path);
    if (data.isNull()) {
        log("TextureCache: %s: file not found", path.c_str());
        return nullptr;
    }
    Texture2D* t = Texture2D::createWithImageData(data.getBytes(), data.getSize(), path);
    if (!t) return nullptr;
    t->setReloadFromFile(path);                             // not the bytes: the file is there to read again
    addTexture(t, path);
    return t;
}

Texture2D* TextureCache::addImageData(const std::string& key, const uint8_t* bytes, size_t size) {
    if (Texture2D* t = getTextureForKey(key)) return t;
    Texture2D* t = Texture2D::createWithImageData(bytes, size, key);
    if (!t) return nullptr;
    // Copied because a later reload needs the encoded bytes after the caller's buffer may be gone.
    t->setReloadFromBytes(std::vector<uint8_t>(bytes, bytes + size));
    addTexture(t, key);
    return t;
}

void TextureCache::addTexture(Texture2D* texture, const std::string& key) {
    if (!texture) return;
    // Retained before the older one is released: adding the same texture again under its key goes
    // from 1 to 2 and back to 1, never through 0.
    texture->retain();
    texture->setPath(key);
    auto it = textures_.find(key);
    if (it != textures_.end()) {
        it->second->release();
        it->second = texture;
    } else {
        textures_.emplace(key, texture);
    }
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second == texture) {
            // Erased before the release, which may destroy the texture, so the map never holds a
            // dead pointer. Only one entry goes, matching the one retain given back.
            textures_.erase(it);
            texture->release();
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = textures_.find(key);
    if (it == textures_.end()) return;
    Texture2D* t = it->second;
    textures_.erase(it);
    t->release();
}

size_t TextureCache::getPixelBytes() const {
    size_t bytes = 0;
    for (const auto& [key, t] : textures_)
        if (t->hasPixels()) bytes += size_t(t->getPixelsWide()) * size_t(t->getPixelsHigh()) * 4;
    return bytes;
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the cache's own retain. A texture cached under two keys counts at least
        // 2 and stays.
        if (it->second->getReferenceCount() == 1) {
            Texture2D* t = it->second;
            it = textures_.erase(it);
            t->release();
        } else {
            ++it;
        }
    }
#if defined(__GLIBC__)
    // A scene has gone with its nodes and pictures: the whole free pages they leave inside the heap go
    // back to the system (glibc gives back only the heap's top by itself).
    malloc_trim(0);
#endif
}

void TextureCache::removeAllTextures() {
    prefetched_.clear();                                    // waits for any still decoding
    // The releases walk a local map, so anything they set off finds the cache already empty; the
    // clear is there because a moved-from map has no guaranteed contents.
    auto all = std::move(textures_);
    textures_.clear();
    for (auto& [key, t] : all) t->release();
}

}  // namespace eng
