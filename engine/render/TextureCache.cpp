#include "engine/render/TextureCache.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Texture2D.h"

namespace eng {

TextureCache::~TextureCache() { removeAllTextures(); }

Texture2D* TextureCache::addImage(const std::string& path) {
    if (Texture2D* t = getTextureForKey(path)) return t;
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
    t->setReloadFromBytes(std::vector<uint8_t>(bytes, bytes + size));
    addTexture(t, key);
    return t;
}

void TextureCache::addTexture(Texture2D* texture, const std::string& key) {
    if (!texture) return;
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

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->getReferenceCount() == 1) {
            Texture2D* t = it->second;
            it = textures_.erase(it);
            t->release();
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    auto all = std::move(textures_);
    textures_.clear();
    for (auto& [key, t] : all) t->release();
}

}  // namespace eng
