#pragma once
// Sprite frames by name, registered from texture-packer atlases: an XML property list with
// "frames" (formats 2 and 3: frame/offset/rotated/sourceSize or textureRect/spriteOffset/
// textureRotated/spriteSourceSize) and "metadata" (textureFileName relative to the atlas's folder,
// and our "scale", pixels per design unit, which overrides the PNG's own).
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class SpriteFrame;

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // False (one log line naming the file and the reason) when the atlas or its texture cannot be
    // used; then no frame of it is registered. Loading a file that is already loaded does nothing.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithData(const std::string& plist, const uint8_t* bytes, size_t size);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);   // retains; replaces
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();                              // every frame and every file
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;   // nullptr when unknown
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    size_t getSpriteFrameCount() const { return frames_.size(); }

private:
    SpriteFrameCache() = default;
    struct Entry {
        SpriteFrame* frame;                                 // retained
        std::string file;                                   // the atlas it came from, "" when added by hand
    };
    std::unordered_map<std::string, Entry> frames_;
    std::unordered_map<std::string, std::vector<std::string>> framesOfFile_;
};

}  // namespace eng
