// Atlas reading. Texture packers write geometry as strings: "{{x,y},{w,h}}" for a rectangle,
// "{x,y}" for a point or a size. An atlas is taken whole or not at all: one bad frame rejects the
// file, so a half-registered atlas never leaves some tiles drawing and others not.
#include "engine/render/SpriteFrameCache.h"

#include "engine/core/Number.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

namespace eng {

namespace {

// Reads exactly `count` numbers from a brace string such as "{{1,2},{3,4}}"; braces must balance
// and only spaces, braces and commas may separate the numbers.
bool braceNumbers(const plist::Value* v, float* out, int count) {
    // An absent key arrives here as null and fails like malformed text, so callers need no
    // separate test.
    if (!v || !v->isString()) return false;
    const std::string& s = v->str();
    int found = 0, depth = 0;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == '{') { ++depth; ++i; continue; }
        // Checking at each closing brace rejects text such as "}1,2{", whose braces would balance
        // by the end.
        if (c == '}') { if (--depth < 0) return false; ++i; continue; }
        if (c == ',' || c == ' ' || c == '\t') { ++i; continue; }
        // Stops before a surplus number could be written past the end of out.
        if (found == count) return false;
        size_t start = i;
        // A leading plus is skipped and kept out of the text given to parseDecimal.
        if (c == '+') ++start, ++i;
        while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.' || s[i] == '-' ||
                                s[i] == 'e' || s[i] == 'E'))
            ++i;
        // Nothing was consumed, so the character cannot belong to a number; a lone plus ends up
        // here too.
        if (i == start) return false;
        double d;
        if (!parseDecimal(s.substr(start, i - start), d)) return false;
        out[found++] = static_cast<float>(d);
    }
    return depth == 0 && found == count;
}

// Holds a checked frame until the whole atlas has passed. It owns no references, so giving up
// halfway needs no cleanup.
struct ParsedFrame {
    std::string name;
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size original;
};

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache instance;
    return &instance;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    // Loaded files are recognised by the exact string passed in, before any reading or parsing.
    if (isSpriteFramesWithFileLoaded(plist)) return true;
    Data data = FileUtils::getInstance()->getDataFromFile(plist);
    if (data.isNull()) {
        log("SpriteFrameCache: %s: file not found", plist.c_str());
        return false;
    }
    return addSpriteFramesWithData(plist, data.getBytes(), data.getSize());
}

// Works in two phases: everything up to the end of the parsing loop only checks and collects, and
// the last loop registers. Any new check that can fail belongs before framesOfFile_ is touched, or
// a rejected atlas would leave traces in the cache.
bool SpriteFrameCache::addSpriteFramesWithData(const std::string& plistName, const uint8_t* bytes, size_t size) {
    // Logs the reason and yields false, so each check can return its result directly.
    auto fail = [&](const std::string& why) {
        log("SpriteFrameCache: %s: %s", plistName.c_str(), why.c_str());
        return false;
    };
    plist::Result doc = plist::parse(bytes, size);
    if (!doc.ok) return fail(doc.error);
    const plist::Value* frames = doc.value.find("frames");
    if (!frames || !frames->isDict()) return fail("no \"frames\" dictionary");
    const plist::Value* meta = doc.value.find("metadata");
    if (meta && !meta->isDict()) return fail("\"metadata\" is not a dictionary");

    int format = -1;
    if (const plist::Value* f = meta ? meta->find("format") : nullptr) format = static_cast<int>(f->asInt(-1));
    // Without a stated format the first frame decides: a "textureRect" key means format 3,
    // otherwise 2. An empty "frames" dictionary passes whatever the format.
    if (format == -1 && !frames->dict().empty()) {
        const plist::Value& first = frames->dict().front().second;
        format = first.find("textureRect") ? 3 : 2;
    }
    if (format != 2 && format != 3 && !frames->dict().empty())
        return fail("unsupported atlas format " + std::to_string(format));

    std::string textureName;
    if (meta) {
        for (const char* key : {"textureFileName", "realTextureFileName"}) {
            const plist::Value* t = meta->find(key);
            if (t && t->isString() && !t->str().empty()) { textureName = t->str(); break; }
        }
    }
    // With no texture named in the metadata, the atlas's own name is used: "ui/hud.plist" loses
    // its folder and extension and becomes "hud.png", which is then looked up in "ui/".
    if (textureName.empty()) {
        size_t dot = plistName.rfind('.');
        textureName = plistName.substr(FileUtils::directoryOf(plistName).size(),
                                       dot == std::string::npos ? std::string::npos : dot - FileUtils::directoryOf(plistName).size()) + ".png";
    }
    if (!FileUtils::isSafeRelativeName(textureName)) return fail("texture name \"" + textureName + "\" is not a plain relative name");
    const std::string texturePath = FileUtils::directoryOf(plistName) + textureName;

    // Zero makes SpriteFrame fall back to the texture's own scale.
    float scale = 0;
    if (const plist::Value* s = meta ? meta->find("scale") : nullptr) {
        double d = s->asDouble(-1);
        // Written as a negated range so that NaN is refused as well.
        if (!(d > 0 && d <= 64)) return fail("bad metadata scale");
        scale = static_cast<float>(d);
    }

    // The texture is needed before the frames are read, because each rectangle is checked against
    // its pixel size.
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(texturePath);
    if (!texture) return fail("texture " + texturePath + " cannot be loaded");
    const float W = static_cast<float>(texture->getPixelsWide()), H = static_cast<float>(texture->getPixelsHigh());

    std::vector<ParsedFrame> parsed;
    parsed.reserve(frames->dict().size());
    for (const auto& [name, f] : frames->dict()) {
        const std::string where = "frame \"" + name + "\": ";
        if (!f.isDict()) return fail(where + "not a dictionary");
        float r[4], o[2], z[2];
        ParsedFrame pf;
        pf.name = name;
        const plist::Value* rot;
        if (format == 2) {
            if (!braceNumbers(f.find("frame"), r, 4)) return fail(where + "bad or missing \"frame\"");
            // A missing or malformed offset is not an error. Both values are reset because
            // braceNumbers may have stored the first before failing.
            if (!braceNumbers(f.find("offset"), o, 2)) o[0] = o[1] = 0;
            // Without a usable source size the picture counts as untrimmed, its original being as
            // large as the rectangle.
            if (!braceNumbers(f.find("sourceSize"), z, 2)) { z[0] = r[2]; z[1] = r[3]; }
            rot = f.find("rotated");
        } else {
            if (!braceNumbers(f.find("textureRect"), r, 4)) return fail(where + "bad or missing \"textureRect\"");
            if (!braceNumbers(f.find("spriteOffset"), o, 2)) o[0] = o[1] = 0;
            if (!braceNumbers(f.find("spriteSourceSize"), z, 2)) { z[0] = r[2]; z[1] = r[3]; }
            rot = f.find("textureRotated");
        }
        pf.rotated = rot && rot->asBool(false);
        // The rectangle as stored: turned frames occupy height x width in the texture.
        const float sw = pf.rotated ? r[3] : r[2], sh = pf.rotated ? r[2] : r[3];
        // A turned frame {{10,20},{30,50}} covers 50 x 30 pixels, so the texture must reach at
        // least x = 60 and y = 50.
        if (r[2] <= 0 || r[3] <= 0 || r[0] < 0 || r[1] < 0 || r[0] + sw > W || r[1] + sh > H)
            return fail(where + "rectangle lies outside the " + std::to_string(int(W)) + "x" + std::to_string(int(H)) + " texture");
        if (z[0] <= 0 || z[1] <= 0) return fail(where + "bad source size");
        pf.rect.origin.x = r[0]; pf.rect.origin.y = r[1];
        pf.rect.size.width = r[2]; pf.rect.size.height = r[3];
        pf.offset.x = o[0]; pf.offset.y = o[1];
        pf.original.width = z[0]; pf.original.height = z[1];
        parsed.push_back(pf);
        // An alias is a full copy of the frame under another name. Aliases are read in format 3
        // only, and one that is not a string rejects the whole atlas.
        if (format == 3) {
            if (const plist::Value* aliases = f.find("aliases"); aliases && aliases->isArray()) {
                for (const auto& a : aliases->array()) {
                    if (!a.isString()) return fail(where + "alias is not a string");
                    ParsedFrame alias = pf;
                    alias.name = a.str();
                    parsed.push_back(alias);
                }
            }
        }
    }

    // Indexing creates the entry even when there are no frames, so an empty atlas also counts as
    // loaded.
    auto& names = framesOfFile_[plistName];
    for (const auto& pf : parsed) {
        SpriteFrame* frame = SpriteFrame::create(texture, pf.rect, pf.rotated, pf.offset, pf.original, scale);
        addSpriteFrame(frame, pf.name);
        // Must follow addSpriteFrame, which stores an empty file name; without this line
        // removeSpriteFramesFromFile would pass the frame over.
        frames_[pf.name].file = plistName;
        names.push_back(pf.name);
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retaining before the old frame is released keeps a frame alive when it is added again under
    // the name it already has.
    frame->retain();
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        it->second.frame->release();
        // Clearing the file detaches the name from its former atlas, so removing that atlas later
        // leaves the replacement in place.
        it->second = Entry{frame, ""};
    } else {
        frames_.emplace(name, Entry{frame, ""});
    }
}

// Drops the names that still belong to this atlas. If two atlases define "star", the one loaded
// last owns it, and removing the first leaves it registered.
void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = framesOfFile_.find(plist);
    if (it == framesOfFile_.end()) return;
    for (const auto& name : it->second) {
        auto f = frames_.find(name);
        // A later atlas may have taken the name over; its frame stays.
        if (f != frames_.end() && f->second.file == plist) {
            f->second.frame->release();
            frames_.erase(f);
        }
    }
    framesOfFile_.erase(it);
}

// Only the name goes; the atlas still counts as loaded, so addSpriteFramesWithFile will not bring
// the frame back until the atlas has been removed.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto f = frames_.find(name);
    if (f == frames_.end()) return;
    f->second.frame->release();
    frames_.erase(f);
}

void SpriteFrameCache::removeSpriteFrames() {
    // The entries are moved out first, so the cache is already empty while the frames are being
    // released.
    auto all = std::move(frames_);
    frames_.clear();
    framesOfFile_.clear();
    for (auto& [name, e] : all) e.frame->release();
}

// The pointer is not retained for the caller, who must retain it to use it after the cache lets go
// of the frame.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto f = frames_.find(name);
    return f == frames_.end() ? nullptr : f->second.frame;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return framesOfFile_.count(plist) > 0;
}

}  // namespace eng
