// The layout reader. One walk over the JSON does both jobs: it checks every key and value of a node
// and, when building, makes the node. Errors carry the node's path ("root/ndPanel/btnOk", or
// "#2" for an unnamed third child), so a broken layout names the exact place to fix. This is the
// only translation unit that includes nlohmann/json.
#include "engine/ui/CSLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ActionTimeline.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"

namespace eng::ui {

using json = nlohmann::json;

namespace {

// Records where the JSON parser stopped, without exceptions (the web build has none).
struct ErrorCatcher : json::json_sax_t {
    // Filled in by parse_error alone, so it stays empty when the parser reports no error.
    std::string message;
    // Returning true tells the parser to go on. The values themselves are ignored, because this
    // pass is only after the error position.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        message = "JSON syntax error at byte " + std::to_string(position) + ": " + ex.what();
        // Returning false stops the parse at the first error.
        return false;
    }
};

// Checks the size before parsing, so an oversized text costs no parsing work. On failure `error`
// holds the reason and `out` must not be used.
bool parseJson(std::string_view text, json& out, std::string& error) {
    if (text.size() > CSLoader::kMaxBytes) {
        error = "larger than " + std::to_string(CSLoader::kMaxBytes) + " bytes";
        return false;
    }
    // The last argument turns exceptions off: a syntax error gives a discarded value instead of a
    // throw. That value does not say where the error was.
    out = json::parse(text.begin(), text.end(), nullptr, false);
    if (!out.is_discarded()) return true;
    // Parses the text a second time, on the failure path alone, to learn the byte position. A
    // sound file is parsed once.
    ErrorCatcher catcher;
    json::sax_parse(text.begin(), text.end(), &catcher);
    error = catcher.message.empty() ? "JSON syntax error" : catcher.message;
    return false;
}

enum class Kind { Node, Sprite, ImageView, Button, Text, LoadingBar, CheckBox, ProjectNode };

// Compares the exact, case-sensitive type name. `k` is written only on a match, so the caller must
// not read it after false.
bool kindOf(const std::string& s, Kind& k) {
    static const std::pair<const char*, Kind> kinds[] = {
        {"Node", Kind::Node}, {"Sprite", Kind::Sprite}, {"ImageView", Kind::ImageView}, {"Button", Kind::Button},
        {"Text", Kind::Text}, {"LoadingBar", Kind::LoadingBar}, {"CheckBox", Kind::CheckBox},
        {"ProjectNode", Kind::ProjectNode}};
    for (const auto& [name, kind] : kinds)
        if (s == name) { k = kind; return true; }
    return false;
}

// Keys that every node type accepts. Together with extraKeys() this is the whole list node()
// allows, so a new key has to be added here or there before a layout can use it.
const std::set<std::string>& commonKeys() {
    static const std::set<std::string> keys = {"type", "name", "tag", "position", "anchor", "size", "scale",
                                               "rotation", "opacity", "color", "visible", "z", "children"};
    return keys;
}

// Keys that belong to one type on top of the common ones. For example "percent" is accepted on a
// LoadingBar but refused as unknown on a Text.
const std::set<std::string>& extraKeys(Kind k) {
    static const std::set<std::string> none, image = {"image", "imageType"},
        button = {"normal", "pressed", "disabled", "imageType", "title"},
        text = {"text", "font", "fontSize", "hAlign", "vAlign", "wrap"},
        bar = {"image", "imageType", "percent", "direction"}, check = {"background", "cross", "imageType", "selected"},
        project = {"file"};
    switch (k) {
    case Kind::Sprite: case Kind::ImageView: return image;
    case Kind::Button: return button;
    case Kind::Text: return text;
    case Kind::LoadingBar: return bar;
    case Kind::CheckBox: return check;
    case Kind::ProjectNode: return project;
    // A plain Node ends here: it has the common keys and nothing more.
    default: return none;
    }
}

// Reads one document, either building its nodes (build_ true) or only checking it. The bool
// methods return false once something is wrong, after fail() has stored the reason, and callers
// pass that false straight up. In a checking pass no node is made, no atlas is registered and no
// included layout is opened, but the document's own keys and values go through the same tests.
class Reader {
public:
    Reader(std::string file, bool build, std::vector<std::string> chain)
        : file_(std::move(file)), build_(build), chain_(std::move(chain)) {}

    const std::string& error() const { return error_; }

    // The whole document: checks the top level, registers the atlases, builds the tree.
    bool document(const json& doc, Node** root) {
        if (!doc.is_object()) return fail("", "the file is not a JSON object");
        // Unknown keys are refused rather than skipped, so a misspelt key shows up as an error
        // instead of being silently ignored.
        for (const auto& [key, v] : doc.items()) {
            if (key != "version" && key != "atlases" && key != "root" && key != "timeline")
                return fail("", "unknown key \"" + key + "\"");
        }
        // The key is optional. When present it has to be the integer 1; 1.0 is parsed as a float
        // and refused.
        if (doc.contains("version") && !(doc["version"].is_number_integer() && doc["version"].get<int64_t>() == 1))
            return fail("", "\"version\" must be 1");
        // Atlases are registered before the tree is read, because nodes with "imageType" "frame"
        // look their pictures up while they are built. Atlases registered here stay registered
        // even if the tree below fails.
        if (doc.contains("atlases")) {
            const json& a = doc["atlases"];
            if (!a.is_array()) return fail("", "\"atlases\" must be an array of names");
            for (const auto& name : a) {
                if (!name.is_string() || !FileUtils::isSafeRelativeName(name.get<std::string>()))
                    return fail("", "\"atlases\" must hold plain relative file names");
                if (build_) SpriteFrameCache::getInstance()->addSpriteFramesWithFile(name.get<std::string>());   // logs when missing
            }
        }
        if (!doc.contains("root")) return fail("", "no \"root\" node");
        // The timeline is checked even when only the tree is wanted, and its result is thrown
        // away. A bad timeline therefore makes createNode() fail as well.
        if (doc.contains("timeline")) {
            TimelineData unused;
            if (!timeline(doc["timeline"], unused)) return false;
        }
        return node(doc["root"], "", 0, root);
    }

    // Fills `out` from the "timeline" object. It is public because createTimelineFromText() calls
    // it again to keep the data that document() discards. On failure `out` may be partly filled.
    bool timeline(const json& t, TimelineData& out) {
        const std::string where = "timeline";
        if (!t.is_object()) return fail(where, "must be an object");
        for (const auto& [key, v] : t.items())
            if (key != "duration" && key != "fps" && key != "tracks") return fail(where, "unknown key \"" + key + "\"");
        // Has to be read before the tracks, since out.duration is the upper limit for every key's
        // frame.
        if (!t.contains("duration") || !integer(t["duration"], 0, 1000000, out.duration))
            return fail(where, "\"duration\" must be a frame number");
        // Without the key, out.fps keeps the 60 it starts with in TimelineData.
        if (t.contains("fps")) {
            if (!t["fps"].is_number() || !(t["fps"].get<double>() > 0 && t["fps"].get<double>() <= 1000))
                return fail(where, "\"fps\" must be a positive number");
            out.fps = t["fps"].get<float>();
        }
        // A timeline without tracks is valid: it animates nothing but still has its duration.
        if (!t.contains("tracks")) return true;
        if (!t["tracks"].is_array()) return fail(where, "\"tracks\" must be an array");
        int index = 0;
        for (const auto& tr : t["tracks"]) {
            // The index goes into the path, so an error in the second track's first key reads
            // "timeline/tracks[1]/keys[0]: ...".
            const std::string tw = where + "/tracks[" + std::to_string(index++) + "]";
            if (!tr.is_object()) return fail(tw, "must be an object");
            for (const auto& [key, v] : tr.items())
                if (key != "node" && key != "property" && key != "keys") return fail(tw, "unknown key \"" + key + "\"");
            TimelineTrack track;
            if (!tr.contains("node") || !tr["node"].is_string()) return fail(tw, "\"node\" must be a path of names");
            track.node = tr["node"].get<std::string>();
            // "" is allowed and means the target itself. "/a", "a/" and "a//b" are refused,
            // because each would contain an empty name.
            if (!track.node.empty() && (track.node.front() == '/' || track.node.back() == '/' ||
                                        track.node.find("//") != std::string::npos))
                return fail(tw, "\"node\" has an empty name in its path");
            static const std::pair<const char*, TimelineTrack::Property> props[] = {
                {"visible", TimelineTrack::Property::Visible}, {"frame", TimelineTrack::Property::Frame},
                {"position", TimelineTrack::Property::Position}, {"scale", TimelineTrack::Property::Scale},
                {"rotation", TimelineTrack::Property::Rotation}, {"opacity", TimelineTrack::Property::Opacity},
                {"color", TimelineTrack::Property::Color}};
            // Stays false when the key is absent, is not a string or names no property, so one
            // message below covers all three cases.
            bool known = false;
            if (tr.contains("property") && tr["property"].is_string()) {
                for (const auto& [name, p] : props)
                    if (tr["property"].get<std::string>() == name) { track.property = p; known = true; }
            }
            if (!known) return fail(tw, "\"property\" must be one of visible, frame, position, scale, rotation, opacity, color");
            if (!tr.contains("keys") || !tr["keys"].is_array()) return fail(tw, "\"keys\" must be an array");
            int ki = 0;
            for (const auto& k : tr["keys"]) {
                const std::string kw = tw + "/keys[" + std::to_string(ki++) + "]";
                TimelineKey key;
                if (!k.is_object()) return fail(kw, "must be an object");
                for (const auto& [name, v] : k.items())
                    if (name != "frame" && name != "value" && name != "tween") return fail(kw, "unknown key \"" + name + "\"");
                // With a duration of 60, frames 0 and 60 are both accepted and 61 is refused.
                if (!k.contains("frame") || !integer(k["frame"], 0, out.duration, key.frame))
                    return fail(kw, "\"frame\" must be a frame number from 0 to the duration");
                // Comparing with the last key is enough to keep the whole track sorted and free of
                // duplicates, as TimelineTrack::keys requires. Frames 0, 10, 10 fail at the third
                // key.
                if (!track.keys.empty() && key.frame <= track.keys.back().frame)
                    return fail(kw, "keys must come in increasing frame order");
                if (k.contains("tween")) {
                    if (!k["tween"].is_boolean()) return fail(kw, "\"tween\" must be true or false");
                    key.tween = k["tween"].get<bool>();
                }
                if (!k.contains("value")) return fail(kw, "no \"value\"");
                // keyValue() needs the property, so it has to be settled before the keys are read.
                // It returns a plain false, and the message with the key's path is added here.
                if (!keyValue(k["value"], track.property, key)) return fail(kw, "bad \"value\" for this property");
                track.keys.push_back(std::move(key));
            }
            out.tracks.push_back(std::move(track));
        }
        return true;
    }

private:
    // Keeps the first error and ignores later ones, so the innermost and most exact message
    // survives while callers unwind. Returns false so that a check can end in "return fail(...)".
    bool fail(const std::string& path, const std::string& what) {
        if (error_.empty()) error_ = path.empty() ? what : path + ": " + what;
        return false;
    }

    // Tests the range in 64 bits before narrowing, so 4294967296 is refused as a tag instead of
    // being cut down to 0. Floats such as 5.0 do not count as integers. `out` is written only on
    // success.
    static bool integer(const json& v, int lo, int hi, int& out) {
        if (!v.is_number_integer()) return false;
        const int64_t i = v.get<int64_t>();
        if (i < lo || i > hi) return false;
        out = static_cast<int>(i);
        return true;
    }
    // Takes integers and floats up to 1e7 in either direction, so 2e7 is refused. The limit is
    // tested on the double, before the conversion to float.
    static bool number(const json& v, float& out) {
        if (!v.is_number()) return false;
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 1e7) return false;
        out = static_cast<float>(d);
        return true;
    }
    // out[0] may already be overwritten when the second number turns out bad, so callers give up
    // on the whole node or key after false.
    static bool pair(const json& v, float out[2]) {
        return v.is_array() && v.size() == 2 && number(v[0], out[0]) && number(v[1], out[1]);
    }
    // Three whole numbers from 0 to 255, kept as floats to suit TimelineKey::v. The range makes
    // the later casts to uint8_t exact.
    static bool colour(const json& v, float out[3]) {
        if (!v.is_array() || v.size() != 3) return false;
        for (int i = 0; i < 3; ++i) {
            int c;
            if (!integer(v[i], 0, 255, c)) return false;
            out[i] = static_cast<float>(c);
        }
        return true;
    }
    // Puts the value into the field the property uses: flag for visible, text for frame, and v for
    // the rest. In v, position and scale fill two slots, rotation and opacity the first, and
    // colour all three.
    static bool keyValue(const json& v, TimelineTrack::Property p, TimelineKey& k) {
        switch (p) {
        case TimelineTrack::Property::Visible:
            if (!v.is_boolean()) return false;
            k.flag = v.get<bool>();
            return true;
        case TimelineTrack::Property::Frame:
            if (!v.is_string()) return false;
            k.text = v.get<std::string>();
            return true;
        case TimelineTrack::Property::Position: return pair(v, k.v);
        case TimelineTrack::Property::Scale:
            // A single number scales both axes: 2 becomes (2, 2).
            if (v.is_number()) { if (!number(v, k.v[0])) return false; k.v[1] = k.v[0]; return true; }
            return pair(v, k.v);
        case TimelineTrack::Property::Rotation: return number(v, k.v[0]);
        case TimelineTrack::Property::Opacity: {
            int o;
            if (!integer(v, 0, 255, o)) return false;
            k.v[0] = static_cast<float>(o);
            return true;
        }
        case TimelineTrack::Property::Color: return colour(v, k.v);
        }
        return false;
    }

    // A missing key counts as success and leaves `out` alone, so the caller's initial value serves
    // as the default. Only a value of the wrong type is an error. boolean() works the same way.
    bool str(const json& n, const char* key, const std::string& path, std::string& out) {
        if (!n.contains(key)) return true;
        if (!n[key].is_string()) return fail(path, std::string("\"") + key + "\" must be a string");
        out = n[key].get<std::string>();
        return true;
    }
    bool boolean(const json& n, const char* key, const std::string& path, bool& out) {
        if (!n.contains(key)) return true;
        if (!n[key].is_boolean()) return fail(path, std::string("\"") + key + "\" must be true or false");
        out = n[key].get<bool>();
        return true;
    }

    // Checks one node, makes it when building, then does the same for its children. *out is set
    // only when a build succeeds, after all children are attached; a checking pass returns true
    // with *out null. `index` is the place among the siblings and is used only to label an unnamed
    // node.
    bool node(const json& n, const std::string& parentPath, int depth, Node** out, int index = 0) {
        *out = nullptr;
        // Bounds the recursion between node() and children(). An included layout is read by its
        // own Reader and starts again from depth 0.
        if (depth > CSLoader::kMaxDepth) return fail(parentPath, "nodes nested too deep");
        if (!n.is_object()) return fail(parentPath, "a node must be an object");
        std::string name;
        // A name of the wrong type is passed over for now, because the path has to exist before
        // any error can carry it. It is reported further down, under the "#index" label.
        if (n.contains("name") && n["name"].is_string()) name = n["name"].get<std::string>();
        const std::string path = (parentPath.empty() ? "" : parentPath + "/") +
                                 (name.empty() ? "#" + std::to_string(index) : name);
        if (!n.contains("type") || !n["type"].is_string()) return fail(path, "no \"type\"");
        Kind kind;
        const std::string type = n["type"].get<std::string>();
        if (!kindOf(type, kind)) return fail(path, "unknown node type \"" + type + "\"");
        const auto& extra = extraKeys(kind);
        // Runs once the type is known, since the type decides which keys are allowed.
        for (const auto& [key, v] : n.items())
            if (!commonKeys().count(key) && !extra.count(key))
                return fail(path, "unknown key \"" + key + "\" for a " + type);

        // Geometry and look, checked before anything is made.
        float position[2] = {0, 0}, anchor[2] = {0, 0}, size[2] = {0, 0}, scale[2] = {1, 1}, rgb[3] = {255, 255, 255};
        // These starting values, with those above, are the defaults for keys the layout leaves
        // out.
        float rotation = 0;
        int opacity = 255, z = 0, tag = 0;
        bool visible = true;
        if (n.contains("name") && !n["name"].is_string()) return fail(path, "\"name\" must be a string");
        if (n.contains("position") && !pair(n["position"], position)) return fail(path, "\"position\" must be [x, y]");
        if (n.contains("anchor") && !pair(n["anchor"], anchor)) return fail(path, "\"anchor\" must be [x, y]");
        // Zero is allowed for either side; only negative sizes are refused.
        if (n.contains("size") && (!pair(n["size"], size) || size[0] < 0 || size[1] < 0))
            return fail(path, "\"size\" must be [width, height], not negative");
        if (n.contains("scale")) {
            const json& s = n["scale"];
            if (s.is_number()) { if (!number(s, scale[0])) return fail(path, "bad \"scale\""); scale[1] = scale[0]; }
            else if (!pair(s, scale)) return fail(path, "\"scale\" must be a number or [sx, sy]");
        }
        if (n.contains("rotation") && !number(n["rotation"], rotation)) return fail(path, "\"rotation\" must be a number");
        if (n.contains("opacity") && !integer(n["opacity"], 0, 255, opacity)) return fail(path, "\"opacity\" must be 0..255");
        if (n.contains("color") && !colour(n["color"], rgb)) return fail(path, "\"color\" must be [r, g, b] of 0..255");
        if (!boolean(n, "visible", path, visible)) return false;
        if (n.contains("z") && !integer(n["z"], -1000000, 1000000, z)) return fail(path, "\"z\" must be an integer");
        if (n.contains("tag") && !integer(n["tag"], INT32_MIN, INT32_MAX, tag)) return fail(path, "\"tag\" must be an integer");
        if (n.contains("children") && !n["children"].is_array()) return fail(path, "\"children\" must be an array");

        // Without "imageType" picture names are taken as files. "frame" makes them names of sprite
        // frames instead.
        TextureResType resType = TextureResType::LOCAL;
        if (n.contains("imageType")) {
            const json& t = n["imageType"];
            if (!t.is_string() || (t.get<std::string>() != "frame" && t.get<std::string>() != "file"))
                return fail(path, "\"imageType\" must be \"frame\" or \"file\"");
            resType = t.get<std::string>() == "frame" ? TextureResType::PLIST : TextureResType::LOCAL;
        }

        // Stays null through the whole switch in a checking pass. Each case tests its own keys
        // first and leaves at `if (!build_) break;`, so both passes refuse the same values.
        Node* made = nullptr;
        bool sizeDone = false;
        switch (kind) {
        case Kind::Node:
            if (build_) made = Node::create();
            break;
        case Kind::Sprite: case Kind::ImageView: {
            std::string image;
            if (!str(n, "image", path, image)) return false;
            if (!build_) break;
            if (kind == Kind::ImageView) {
                made = ImageView::create(image, resType);
            } else {
                // A picture that is missing or not given leaves `s` null, and an empty sprite
                // takes its place. A lost image therefore does not make the whole layout fail.
                Sprite* s = nullptr;
                if (!image.empty()) {
                    SpriteFrame* f = Widget::frameFor(image, resType);   // logs when missing
                    if (f) s = Sprite::createWithSpriteFrame(f);
                }
                made = s ? s : Sprite::create();
            }
            break;
        }
        case Kind::Button: {
            std::string normal, pressed, disabled;
            if (!str(n, "normal", path, normal) || !str(n, "pressed", path, pressed) || !str(n, "disabled", path, disabled))
                return false;
            std::string titleText, titleFont;
            // A titleSize of 0 means "not given", which works because an explicit size has to be
            // above 0. The colour has no such spare value and needs the titleColour flag.
            float titleSize = 0, titleRgb[3] = {255, 255, 255};
            bool hasTitle = n.contains("title"), titleColour = false;
            if (hasTitle) {
                const json& t = n["title"];
                const std::string tp = path + "/title";
                if (!t.is_object()) return fail(tp, "must be an object");
                for (const auto& [key, v] : t.items())
                    if (key != "text" && key != "font" && key != "fontSize" && key != "color")
                        return fail(tp, "unknown key \"" + key + "\"");
                if (!str(t, "text", tp, titleText) || !str(t, "font", tp, titleFont)) return false;
                if (t.contains("fontSize") && (!number(t["fontSize"], titleSize) || titleSize <= 0))
                    return fail(tp, "\"fontSize\" must be a positive number");
                if (t.contains("color")) {
                    if (!colour(t["color"], titleRgb)) return fail(tp, "\"color\" must be [r, g, b] of 0..255");
                    titleColour = true;
                }
            }
            if (!build_) break;
            Button* b = Button::create(normal, pressed, disabled, resType);
            // A "title" object without text still sets an empty string, so the label exists and
            // getTitleLabel() is not null afterwards.
            if (b && hasTitle) {
                if (!titleFont.empty()) b->setTitleFontName(titleFont);
                if (titleSize > 0) b->setTitleFontSize(titleSize);
                if (titleColour) b->setTitleColor(Color3B{uint8_t(titleRgb[0]), uint8_t(titleRgb[1]), uint8_t(titleRgb[2])});
                b->setTitleText(titleText);
            }
            made = b;
            break;
        }
        case Kind::Text: {
            // str() leaves these untouched when the keys are missing, so a text is aligned left
            // and top unless the layout says otherwise.
            std::string text, font, h = "left", v = "top";
            float fontSize = 0;
            bool wrap = false;
            if (!str(n, "text", path, text) || !str(n, "font", path, font) || !str(n, "hAlign", path, h) ||
                !str(n, "vAlign", path, v) || !boolean(n, "wrap", path, wrap))
                return false;
            if (n.contains("fontSize") && (!number(n["fontSize"], fontSize) || fontSize <= 0))
                return fail(path, "\"fontSize\" must be a positive number");
            if (h != "left" && h != "center" && h != "right") return fail(path, "\"hAlign\" must be left, center or right");
            if (v != "top" && v != "center" && v != "bottom") return fail(path, "\"vAlign\" must be top, center or bottom");
            if (!build_) break;
            Text* t = Text::create();
            // `made` stays null here, and the test after the switch reports the failure.
            if (!t) break;
            if (!font.empty()) t->setFontName(font);
            if (fontSize > 0) t->setFontSize(fontSize);
            t->setTextHorizontalAlignment(h == "left" ? TextHAlign::LEFT : h == "center" ? TextHAlign::CENTER : TextHAlign::RIGHT);
            t->setTextVerticalAlignment(v == "top" ? TextVAlign::TOP : v == "center" ? TextVAlign::CENTER : TextVAlign::BOTTOM);
            if (n.contains("color")) t->setTextColor(Color3B{uint8_t(rgb[0]), uint8_t(rgb[1]), uint8_t(rgb[2])});
            // Wrapping needs both keys. "wrap" without "size" has no effect, and "size" without
            // "wrap" is checked but not applied to the text.
            if (wrap && n.contains("size")) {
                Size area;
                area.width = size[0];
                area.height = size[1];
                t->setTextAreaSize(area);
            }
            t->setString(text);
            sizeDone = true;                                // a text is as large as its label
            made = t;
            break;
        }
        case Kind::LoadingBar: {
            std::string image, direction = "left";
            // A bar without "percent" starts full.
            float percent = 100;
            if (!str(n, "image", path, image) || !str(n, "direction", path, direction)) return false;
            if (n.contains("percent") && (!number(n["percent"], percent) || percent < 0 || percent > 100))
                return fail(path, "\"percent\" must be 0..100");
            if (direction != "left" && direction != "right") return fail(path, "\"direction\" must be \"left\" or \"right\"");
            if (!build_) break;
            LoadingBar* b = LoadingBar::create(image, resType, percent);
            if (b) b->setDirection(direction == "left" ? LoadingBar::Direction::LEFT : LoadingBar::Direction::RIGHT);
            made = b;
            break;
        }
        case Kind::CheckBox: {
            std::string bg, cross;
            bool selected = false;
            if (!str(n, "background", path, bg) || !str(n, "cross", path, cross) || !boolean(n, "selected", path, selected))
                return false;
            if (!build_) break;
            CheckBox* c = CheckBox::create(bg, cross, resType);
            if (c) c->setSelected(selected);
            made = c;
            break;
        }
        case Kind::ProjectNode: {
            std::string file;
            if (!str(n, "file", path, file)) return false;
            // A missing "file" leaves the string empty and is refused here, so the key is in
            // effect required.
            if (file.empty() || !FileUtils::isSafeRelativeName(file)) return fail(path, "\"file\" must be a plain relative layout name");
            if (!build_) break;
            // chain_ already holds the layout being read. If a.json includes b.json, the chain is
            // [a.json, b.json] while b.json is read, and a node there naming either file is
            // refused. Without this test the two would load each other until the depth limit
            // stopped them.
            if (std::find(chain_.begin(), chain_.end(), file) != chain_.end()) return fail(path, "layout " + file + " includes itself");
            // Limits the nesting of layouts even when all names differ. The outermost layout
            // counts as one.
            if (static_cast<int>(chain_.size()) >= CSLoader::kMaxProjectDepth) return fail(path, "layouts nested too deep");
            made = loadProject(file, path);
            // loadProject() has already stored the error, so none is added here.
            if (!made) return false;
            break;
        }
        }
        // A checking pass ends here, having made nothing, but still has to visit the children.
        if (!build_) return children(n, path, depth, nullptr);
        if (!made) return fail(path, "cannot create the " + type);

        // Geometry: a ProjectNode overrides only what it states; other nodes get the defaults too.
        const bool project = kind == Kind::ProjectNode;
        // Pictures, texts and controls are placed by their middle unless "anchor" says otherwise,
        // while a plain Node is placed by its lower left corner.
        const bool centred = kind != Kind::Node && kind != Kind::ProjectNode;
        // An included layout's root keeps its own name when the ProjectNode has none. In the same
        // way its tag, position, anchor and visibility stay unless the key is given.
        if (!name.empty() || !project) made->setName(name);
        if (n.contains("tag") || !project) made->setTag(tag);
        if (n.contains("position") || !project) made->setPosition(position[0], position[1]);
        if (n.contains("anchor")) made->setAnchorPoint(Vec2(anchor[0], anchor[1]));
        else if (!project) made->setAnchorPoint(centred ? Vec2(0.5f, 0.5f) : Vec2(0, 0));
        // Applied after creation, so it replaces the size a Button took from its normal picture;
        // the Button's override then fits its pictures to the new size. Texts are left out through
        // sizeDone.
        if (n.contains("size") && !sizeDone) {
            Size s;
            s.width = size[0];
            s.height = size[1];
            made->setContentSize(s);
        }
        // Unlike the position, these are set only when given, for every type, so otherwise the
        // node keeps what it was created with.
        if (n.contains("scale")) made->setScale(scale[0], scale[1]);
        if (n.contains("rotation")) made->setRotation(rotation);
        if (n.contains("opacity")) made->setOpacity(static_cast<uint8_t>(opacity));
        // For a Text the colour has already gone to setTextColor(), so it is not set a second time
        // on the node.
        if (n.contains("color") && kind != Kind::Text) made->setColor(Color3B{uint8_t(rgb[0]), uint8_t(rgb[1]), uint8_t(rgb[2])});
        if (n.contains("visible") || !project) made->setVisible(visible);
        if (n.contains("z")) made->setLocalZOrder(z);
        // A ProjectNode may have children of its own; they are attached to the included root,
        // after the children from its own file.
        if (!children(n, path, depth, made)) return false;
        *out = made;
        return true;
    }

    // Reads the children in file order and stops at the first bad one. `parent` is null in a
    // checking pass, where nothing is attached. node() has made sure that "children" is an array.
    bool children(const json& n, const std::string& path, int depth, Node* parent) {
        if (!n.contains("children")) return true;
        int i = 0;
        for (const auto& c : n["children"]) {
            Node* child = nullptr;
            // The index counts from 0, so the third child is labelled "#2" if it has no name.
            if (!node(c, path, depth + 1, &child, i++)) return false;
            if (parent && child) {
                int z = 0;
                // node() has just accepted this child, so "z" is known to be an integer within
                // range and can be read without another test.
                if (c.contains("z")) z = c["z"].get<int>();
                parent->addChild(child, z);
            }
        }
        return true;
    }

    // Defined below the class, because it needs buildFromText(), which in turn needs the complete
    // Reader.
    Node* loadProject(const std::string& file, const std::string& path);

    std::string file_;
    bool build_;
    std::vector<std::string> chain_;                        // layouts being read, outermost first
    std::string error_;
};

// Builds the tree of one layout. Returns null with `error` set on failure; on success the root is
// not null and `error` is left alone.
Node* buildFromText(std::string_view text, const std::string& file, std::vector<std::string> chain, std::string& error) {
    json doc;
    if (!parseJson(text, doc, error)) return nullptr;
    // The file joins the chain before reading starts, so that a layout including itself directly
    // is caught as well.
    chain.push_back(file);
    Reader r(file, true, std::move(chain));
    Node* root = nullptr;
    if (!r.document(doc, &root)) {
        error = r.error();
        return nullptr;
    }
    return root;
}

// Reads the included file with a Reader of its own, handing on a copy of the chain. Sibling
// ProjectNodes may therefore use the same layout twice; only nesting inside itself is refused.
Node* Reader::loadProject(const std::string& file, const std::string& path) {
    Data data = FileUtils::getInstance()->getDataFromFile(file);
    if (data.isNull()) {
        fail(path, "layout " + file + " not found");
        return nullptr;
    }
    std::string inner;
    Node* n = buildFromText(std::string_view(reinterpret_cast<const char*>(data.getBytes()), data.getSize()), file,
                            chain_, inner);
    // Puts the inner error behind the outer path, for example: root/ndTop: in top.json:
    // root/btnOk: no "type".
    if (!n) fail(path, "in " + file + ": " + inner);
    return n;
}

}  // namespace

// The text passed on is only a view into `data`, which lives until the call below returns. Nothing
// may keep that view for longer.
Node* CSLoader::createNode(const std::string& file) {
    Data data = FileUtils::getInstance()->getDataFromFile(file);
    if (data.isNull()) {
        log("CSLoader: %s: file not found", file.c_str());
        return nullptr;
    }
    return createNodeFromText(std::string_view(reinterpret_cast<const char*>(data.getBytes()), data.getSize()), file);
}

// `file` is more than a label for the log: it is the first entry of the chain. It should be the
// name other layouts use in "file", otherwise an include back to this layout is noticed one level
// later.
Node* CSLoader::createNodeFromText(std::string_view text, const std::string& file) {
    std::string error;
    Node* n = buildFromText(text, file, {}, error);
    if (!n) log("CSLoader: %s: %s", file.c_str(), error.c_str());
    return n;
}

ActionTimeline* CSLoader::createTimeline(const std::string& file) {
    Data data = FileUtils::getInstance()->getDataFromFile(file);
    if (data.isNull()) {
        log("CSLoader: %s: file not found", file.c_str());
        return nullptr;
    }
    return createTimelineFromText(std::string_view(reinterpret_cast<const char*>(data.getBytes()), data.getSize()), file);
}

// Works in two passes: the first checks the whole document without building, the second reads the
// timeline into data that is kept. Returns null after logging if the text does not parse or the
// check fails.
ActionTimeline* CSLoader::createTimelineFromText(std::string_view text, const std::string& file) {
    json doc;
    std::string error;
    if (!parseJson(text, doc, error)) {
        log("CSLoader: %s: %s", file.c_str(), error.c_str());
        return nullptr;
    }
    // The whole file must be sound, tree included, for its timeline to be used.
    Reader check(file, false, {});
    Node* unused = nullptr;
    if (!check.document(doc, &unused)) {
        log("CSLoader: %s: %s", file.c_str(), check.error().c_str());
        return nullptr;
    }
    TimelineData data;
    // A layout without a timeline is not an error. The data then keeps its defaults, with duration
    // 0, 60 fps and no tracks.
    if (doc.contains("timeline")) {
        Reader r(file, false, {});
        // The result needs no test, because the same object has just passed check.document().
        r.timeline(doc["timeline"], data);
    }
    return ActionTimeline::create(data);
}

// Checks a text without making nodes. `error` may be null and is written only on failure. Included
// layouts are not opened and pictures are not looked up, so a missing file or layouts that include
// each other come to light only when building.
bool CSLoader::validate(std::string_view text, std::string* error) {
    json doc;
    std::string e;
    if (!parseJson(text, doc, e)) {
        if (error) *error = e;
        return false;
    }
    Reader r("", false, {});
    Node* unused = nullptr;
    if (!r.document(doc, &unused)) {
        if (error) *error = r.error();
        return false;
    }
    return true;
}

}  // namespace eng::ui
