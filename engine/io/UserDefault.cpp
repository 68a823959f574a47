// The settings store and its byte form. The reader is our own: the format is a flat JSON object we
// write ourselves, so a hundred lines of strict parsing keep the JSON library out of this file.
#include "engine/io/UserDefault.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/JsonQuote.h"
#include "engine/core/Utf8.h"
#include "engine/io/AtomicFile.h"

namespace eng {

namespace {

// The decoder turns every bad byte into U+FFFD, so text is valid exactly when it survives the trip.
std::string repairedUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : utf8::decode(s)) out += utf8::encode(c);
    return out;
}

// Shortcut for the common case: bytes below 0x80 are valid UTF-8 by themselves, so validUtf8() can
// skip the decode and the copy.
bool isAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

bool validUtf8(std::string_view s) { return isAscii(s) || repairedUtf8(s) == s; }

}  // namespace

// ---- byte form -------------------------------------------------------------------------------

namespace settings {

namespace {

// Keys and string values both go out through here. Reader refuses a string that is not valid
// UTF-8, so writing one unrepaired would make the whole file unreadable at the next load. Setters
// repair values but not keys, which makes this the step that repairs keys.
void putString(std::string& out, const std::string& text) {
    appendJsonQuoted(out, validUtf8(text) ? text : repairedUtf8(text));
}

// Parser for one flat object whose values are strings, integers or booleans; null, nested objects,
// arrays and fractions are errors. Methods return false after fail(), and run() turns the recorded
// error into text.
class Reader {
public:
    explicit Reader(std::string_view s) : s_(s) {}

    bool run(Map& out, std::string* error) {
        // Parsing fills a local map, so the caller's map is untouched on failure.
        // UserDefault::reload() depends on this when it reuses one map for a second attempt.
        Map values;
        bool ok = object(values);
        if (ok) {
            ws();
            if (p_ != s_.size()) ok = fail("trailing content");
        }
        if (!ok) {
            if (error) *error = "offset " + std::to_string(errAt_) + ": " + err_;
            return false;
        }
        out = std::move(values);
        return true;
    }

private:
    bool fail(const char* what) {
        // Keeps the first failure and its byte offset; later calls change nothing.
        if (err_.empty()) { err_ = what; errAt_ = p_; }
        return false;
    }
    void ws() {
        while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == '\n' || s_[p_] == '\r')) ++p_;
    }
    // Leading blanks are consumed even when the character does not match, which does no harm
    // because blanks carry no meaning between tokens.
    bool eat(char c) {
        ws();
        if (p_ < s_.size() && s_[p_] == c) { ++p_; return true; }
        return false;
    }
    // Reads four hex digits from just after the "u", shifting in four bits at a time: "00e9" gives
    // 0xE9. The unsigned length test relies on p_ never passing the end.
    bool hex4(uint32_t& v) {
        if (s_.size() - p_ < 4) return fail("short \\u escape");
        v = 0;
        for (int i = 0; i < 4; ++i) {
            char c = s_[p_++];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') v |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= static_cast<uint32_t>(c - 'A' + 10);
            else return fail("bad \\u escape");
        }
        return true;
    }
    bool string(std::string& out) {
        ws();
        if (p_ >= s_.size() || s_[p_] != '"') return fail("expected a string");
        ++p_;
        for (;;) {
            if (p_ >= s_.size()) return fail("unterminated string");
            unsigned char c = static_cast<unsigned char>(s_[p_++]);
            // Validity is tested once over the finished string, since a character's bytes arrive
            // here one at a time.
            if (c == '"') return validUtf8(out) ? true : fail("invalid UTF-8 in a string");
            if (c < 0x20) return fail("control character in string");
            if (c != '\\') { out.push_back(static_cast<char>(c)); continue; }
            if (p_ >= s_.size()) return fail("unterminated string");
            char e = s_[p_++];
            switch (e) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                uint32_t cp;
                if (!hex4(cp)) return false;
                // A low surrogate means something only after a high one, and that case is consumed
                // as a pair below.
                if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("lone low surrogate");
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    uint32_t lo;
                    if (s_.size() - p_ < 2 || s_[p_] != '\\' || s_[p_ + 1] != 'u') return fail("lone high surrogate");
                    p_ += 2;
                    if (!hex4(lo)) return false;
                    if (lo < 0xDC00 || lo > 0xDFFF) return fail("bad surrogate pair");
                    // Each half carries ten bits above 0x10000. For D83D DE00 that is 0x10000 +
                    // (0x3D << 10) + 0x200 = 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                }
                if (cp == 0) return fail("NUL in string");
                out += utf8::encode(cp);
                break;
            }
            default: return fail("bad escape");
            }
        }
    }
    bool value(Value& v) {
        ws();
        if (p_ >= s_.size()) return fail("expected a value");
        char c = s_[p_];
        if (c == '"') {
            std::string s;
            if (!string(s)) return false;
            v = std::move(s);
            return true;
        }
        // compare() clips at the end of the text, so a cut-off "tru" is a mismatch and not an
        // overrun. Letters after the word, as in "truex", are refused by object(), which then
        // wants a comma or a brace.
        if (s_.compare(p_, 4, "true") == 0) { p_ += 4; v = true; return true; }
        if (s_.compare(p_, 5, "false") == 0) { p_ += 5; v = false; return true; }
        if (c == '-' || (c >= '0' && c <= '9')) {
            size_t start = p_;
            if (c == '-') ++p_;
            size_t digits = p_;
            while (p_ < s_.size() && s_[p_] >= '0' && s_[p_] <= '9') ++p_;
            // A minus sign without a digit behind it ends here.
            if (p_ == digits) return fail("bad number");
            // Without this test "1.5" would still fail, but with a message about a missing comma.
            if (p_ < s_.size() && (s_[p_] == '.' || s_[p_] == 'e' || s_[p_] == 'E')) return fail("not an integer");
            int64_t n = 0;
            auto [q, ec] = std::from_chars(s_.data() + start, s_.data() + p_, n);
            // The text is known to be digits with an optional minus, so a failure here means that
            // the number does not fit 64 bits.
            if (ec != std::errc() || q != s_.data() + p_) return fail("integer out of range");
            v = n;
            return true;
        }
        return fail("expected a string, an integer or a boolean");
    }
    bool object(Map& out) {
        if (!eat('{')) return fail("expected '{'");
        if (eat('}')) return true;
        for (;;) {
            std::string key;
            // After a comma the loop needs another key, so a trailing comma as in {"a": 1,} is an
            // error.
            if (!string(key)) return false;
            if (!eat(':')) return fail("expected ':'");
            Value v;
            if (!value(v)) return false;
            // emplace() does not overwrite, and its false result shows that the key was already
            // there.
            if (!out.emplace(std::move(key), std::move(v)).second) return fail("duplicate key");
            if (eat(',')) continue;
            if (eat('}')) return true;
            return fail("expected ',' or '}'");
        }
    }

    // A view, so the bytes must outlive the Reader.
    std::string_view s_;
    size_t p_ = 0;
    std::string err_;
    size_t errAt_ = 0;
};

}  // namespace

// Writes one entry per line in the map's own order. A map with the single entry a = 1 becomes "{",
// then an indented "a": 1, then "}"; an empty map becomes "{}", both with a final newline.
std::string serialize(const Map& values) {
    std::string out = "{";
    bool first = true;
    for (const auto& [k, v] : values) {
        out += first ? "\n  " : ",\n  ";
        first = false;
        putString(out, k);
        out += ": ";
        // The branches mirror the types Reader accepts. std::get throws if the variant holds
        // something other than a bool by then, so a new type needs a branch here and in
        // Reader::value().
        if (const auto* s = std::get_if<std::string>(&v)) putString(out, *s);
        else if (const auto* i = std::get_if<int64_t>(&v)) out += std::to_string(*i);
        else out += std::get<bool>(v) ? "true" : "false";
    }
    out += first ? "}\n" : "\n}\n";
    return out;
}

bool parse(std::string_view bytes, Map& out, std::string* error) {
    // The size is refused before any parsing. readWhole() uses the same limit to stop reading
    // early.
    if (bytes.size() > kMaxBytes) {
        if (error) *error = "larger than " + std::to_string(kMaxBytes) + " bytes";
        return false;
    }
    return Reader(bytes).run(out, error);
}

}  // namespace settings

// ---- file storage ----------------------------------------------------------------------------

namespace {

// The whole file, or nullopt when it is missing or cannot be read (the reason logged).
std::optional<std::vector<uint8_t>> readWhole(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A file that does not exist is normal on a first start, so only other failures are
        // logged.
        if (errno != ENOENT) log("UserDefault: cannot open %s: %s", path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    uint8_t buf[16384];
    for (;;) {
        ssize_t r = ::read(fd, buf, sizeof buf);
        // A signal interrupted the call before any data arrived; the read is simply repeated.
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            log("UserDefault: cannot read %s: %s", path.c_str(), std::strerror(errno));
            ::close(fd);
            return std::nullopt;
        }
        if (r == 0) break;
        bytes.insert(bytes.end(), buf, buf + r);
        // Stopping one block past the limit bounds the memory used, yet leaves enough bytes for
        // settings::parse() to see that the file is too large.
        if (bytes.size() > settings::kMaxBytes) break;      // the parser refuses it as damaged
    }
    ::close(fd);
    return bytes;
}

bool saveBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    return saveFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                              "UserDefault");
}

}  // namespace

FileStorage::FileStorage(std::string path) : path_(std::move(path)) {}

std::optional<std::vector<uint8_t>> FileStorage::load() { return readWhole(path_); }
std::optional<std::vector<uint8_t>> FileStorage::loadLastGood() { return readWhole(lastGoodPath()); }
bool FileStorage::save(const std::vector<uint8_t>& bytes) { return saveBytes(path_, bytes); }
bool FileStorage::saveLastGood(const std::vector<uint8_t>& bytes) { return saveBytes(lastGoodPath(), bytes); }

// Renames the damaged file, so afterwards path_ is free for a new save. The result is text for the
// log line: the new path, or "nowhere" with the reason.
std::string FileStorage::setAside() {
    std::string base = path_ + ".bad-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string target = base;
    struct stat st;
    // The name has a resolution of one second. If it is taken, "-2", "-3" and so on are tried, so
    // that an earlier damaged file is kept.
    for (int i = 2; ::stat(target.c_str(), &st) == 0 && i < 1000; ++i) target = base + "-" + std::to_string(i);
    if (::rename(path_.c_str(), target.c_str()) != 0) return "nowhere (" + std::string(std::strerror(errno)) + ")";
    return target;
}

// ---- the store -------------------------------------------------------------------------------

UserDefault* UserDefault::getInstance() {
    static UserDefault instance;
    return &instance;
}

// Starting on memory storage means storage_ is never null and the getters and setters work before
// setStorage() is called.
UserDefault::UserDefault() : storage_(std::make_unique<MemoryStorage>()) {}

// Replaces the storage and loads from it at once. Changes not yet flushed to the old storage are
// lost, because reload() clears the values and the dirty flag; call flush() first to keep them.
void UserDefault::setStorage(std::unique_ptr<SettingsStorage> storage) {
    UserDefault* u = getInstance();
    // Null selects a new memory store, which keeps storage_ non-null for the other methods.
    u->storage_ = storage ? std::move(storage) : std::make_unique<MemoryStorage>();
    u->reload();
}

namespace {

bool parseBytes(const std::vector<uint8_t>& bytes, settings::Map& out, std::string* error) {
    return settings::parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), out, error);
}

}  // namespace

// Tries the store, then the last good copy, then an empty map. Values in memory are dropped first,
// so unflushed changes do not survive a reload.
void UserDefault::reload() {
    values_.clear();
    dirty_ = false;
    auto bytes = storage_->load();
    std::string error;
    settings::Map parsed;
    if (bytes && parseBytes(*bytes, parsed, &error)) {
        values_ = std::move(parsed);
        // The bytes have just parsed, so they may serve as the last good copy. Comparing first
        // avoids a write on an ordinary start; a missing copy compares unequal and is created.
        if (storage_->loadLastGood() != bytes) storage_->saveLastGood(*bytes);
        return;
    }

    // Damaged or missing: keep the damaged bytes aside, then start from the last good copy if there is
    // one that reads whole, and put it back as the store at once so that the disk agrees with the game.
    std::string what;
    // The damaged store must be moved away before the good copy is saved below, or that save would
    // take its place.
    if (bytes) what = storage_->describe() + " is damaged (" + error + "); kept as " + storage_->setAside();
    else what = storage_->describe() + " is missing";
    const auto good = storage_->loadLastGood();
    if (!good) {
        if (bytes) log("UserDefault: %s; no last good copy, starting from defaults", what.c_str());
        return;                                             // nothing stored yet: a first start
    }
    std::string goodError;
    // The map is still empty here, since a failed parse leaves its output alone.
    if (!parseBytes(*good, parsed, &goodError)) {
        log("UserDefault: %s; the last good copy %s is damaged too (%s), starting from defaults", what.c_str(),
            storage_->describeLastGood().c_str(), goodError.c_str());
        return;
    }
    values_ = std::move(parsed);
    // Saves the copy's own bytes, not a new serialization, so the next reload() finds store and
    // copy equal.
    if (!storage_->save(*good)) dirty_ = true;              // the next flush tries again
    log("UserDefault: %s; starting from the last good copy %s (%zu keys)", what.c_str(),
        storage_->describeLastGood().c_str(), values_.size());
}

std::string UserDefault::getStringForKey(const char* key, const std::string& def) {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const auto* s = std::get_if<std::string>(&it->second);
    // A value of another type gives the default; nothing is converted, so an integer 5 is not
    // returned as "5".
    return s ? *s : def;
}

int UserDefault::getIntegerForKey(const char* key, int def) {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const auto* i = std::get_if<int64_t>(&it->second);
    // The store holds 64-bit integers and a file may contain any of them. One outside int, such as
    // 3000000000, gives the default instead of a cut-off number.
    return (i && *i >= INT_MIN && *i <= INT_MAX) ? static_cast<int>(*i) : def;
}

bool UserDefault::getBoolForKey(const char* key, bool def) {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const auto* b = std::get_if<bool>(&it->second);
    return b ? *b : def;
}

namespace {
// Stores a value and tells whether anything changed, so that setting the same value again does not
// cause a write at the next flush().
template <class T>
bool assign(settings::Map& m, const char* key, T v) {
    settings::Value nv(std::move(v));
    auto it = m.find(key);
    // Comparing variants includes the type: replacing the integer 1 with true counts as a change.
    if (it != m.end() && it->second == nv) return false;
    m[key] = std::move(nv);
    return true;
}
}  // namespace

void UserDefault::setStringForKey(const char* key, const std::string& value) {
    if (validUtf8(value)) {
        // The |= keeps the flag set by earlier changes; a plain assignment would clear it when
        // this value is unchanged.
        dirty_ |= assign(values_, key, value);
        return;
    }
    log("UserDefault: the value for \"%s\" is not valid UTF-8; it is kept with U+FFFD for each bad byte", key);
    // Repaired before it is stored, so the getter returns in this session what a reload from disk
    // would return later.
    dirty_ |= assign(values_, key, repairedUtf8(value));
}
// The cast selects the 64-bit integer type that getIntegerForKey() looks for in the variant.
void UserDefault::setIntegerForKey(const char* key, int value) { dirty_ |= assign(values_, key, static_cast<int64_t>(value)); }
void UserDefault::setBoolForKey(const char* key, bool value) { dirty_ |= assign(values_, key, value); }

// erase() returns the number of entries removed, so deleting an absent key leaves the flag as it
// was.
void UserDefault::deleteValueForKey(const char* key) { dirty_ |= values_.erase(key) > 0; }

// True for a value of any type, so a getter of another type may still answer with its default.
bool UserDefault::hasKey(const char* key) const { return values_.count(key) > 0; }

std::vector<uint8_t> UserDefault::serialize() const {
    std::string s = settings::serialize(values_);
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Writes the whole map when something changed since the last successful save. Setters touch memory
// alone, so changes reach the storage through this call.
void UserDefault::flush() {
    if (!dirty_) return;
    const std::vector<uint8_t> bytes = serialize();
    // On failure the flag stays set, so a later flush() tries again, and the last good copy keeps
    // its earlier content.
    if (!storage_->save(bytes)) return;
    dirty_ = false;
    // Written after the store itself, so the two are not being replaced at the same time. The
    // result can be ignored: reload() renews a copy that differs from a readable store.
    storage_->saveLastGood(bytes);
}

}  // namespace eng
