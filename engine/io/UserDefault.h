#pragma once
// The key-value settings store. Values are strings, integers or booleans; a missing key (or one
// stored with another type) reads as the default. The store is handed to its storage as bytes, a
// flat JSON object, so the platform decides where they go: a file on the desktop (FileStorage,
// replaced atomically), localStorage on the web, memory in tests.
//
// Beside the store its storage keeps the last good copy: the bytes of the last store that was read
// whole or written. A store that is damaged (cut short, edited by hand, a bad byte from the disk) is
// kept aside for a person to look at and the game starts from that copy, so a damaged store costs
// no progress. A store that is missing while its last good copy is there starts from the copy too;
// removing both starts afresh.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng {

class SettingsStorage {
public:
    virtual ~SettingsStorage() = default;
    // The stored bytes, or nullopt when nothing was ever stored (or it cannot be read).
    virtual std::optional<std::vector<uint8_t>> load() = 0;
    // Replaces the stored bytes; false (and a log line) when that failed and the old bytes remain.
    virtual bool save(const std::vector<uint8_t>& bytes) = 0;
    // Keeps damaged bytes aside where a person can find them (the store then starts empty); returns
    // where they went, for the log line.
    virtual std::string setAside() = 0;
    virtual std::string describe() const = 0;               // for log lines: a path or a key

    // The last good copy (see the top of this file); storages that keep none answer nullopt / false.
    virtual std::optional<std::vector<uint8_t>> loadLastGood() { return std::nullopt; }
    virtual bool saveLastGood(const std::vector<uint8_t>&) { return false; }
    virtual std::string describeLastGood() const { return "none"; }
};

// One file. save() replaces it through saveFileAtomically (engine/io/AtomicFile.h), so a crash at any
// moment leaves either the old or the new file whole. setAside() renames the file to
// "<path>.bad-<unix time>". The last good copy is "<path>.last-good", replaced the same way.
class FileStorage : public SettingsStorage {
public:
    explicit FileStorage(std::string path);
    std::optional<std::vector<uint8_t>> load() override;
    bool save(const std::vector<uint8_t>& bytes) override;
    std::string setAside() override;
    std::string describe() const override { return path_; }
    std::optional<std::vector<uint8_t>> loadLastGood() override;
    bool saveLastGood(const std::vector<uint8_t>& bytes) override;
    std::string describeLastGood() const override { return lastGoodPath(); }
    const std::string& path() const { return path_; }
    std::string lastGoodPath() const { return path_ + ".last-good"; }

private:
    std::string path_;
};

class MemoryStorage : public SettingsStorage {
public:
    MemoryStorage() = default;
    explicit MemoryStorage(std::vector<uint8_t> initial) : bytes(std::move(initial)) {}
    std::optional<std::vector<uint8_t>> load() override { return bytes; }
    bool save(const std::vector<uint8_t>& b) override { bytes = b; ++saves; return true; }
    std::string setAside() override { setAsideBytes = bytes; bytes.reset(); return "memory (set aside)"; }
    std::string describe() const override { return "memory"; }
    std::optional<std::vector<uint8_t>> loadLastGood() override { return lastGood; }
    bool saveLastGood(const std::vector<uint8_t>& b) override { lastGood = b; return true; }
    std::string describeLastGood() const override { return "memory (last good)"; }

    std::optional<std::vector<uint8_t>> bytes;              // tests read and plant these
    std::optional<std::vector<uint8_t>> setAsideBytes;
    std::optional<std::vector<uint8_t>> lastGood;
    int saves = 0;
};

namespace settings {
using Value = std::variant<std::string, int64_t, bool>;
using Map = std::map<std::string, Value>;
// The byte form: {"key": "text", "n": 12, "b": true} with keys sorted. The reader accepts exactly a
// flat object of strings, integers and booleans (whitespace anywhere, \u escapes), bounded in size,
// with every key and string valid UTF-8. The writer never emits invalid UTF-8: a bad byte in a string
// is written as U+FFFD (the store's setter already logs and repairs such a value).
std::string serialize(const Map& values);
bool parse(std::string_view bytes, Map& out, std::string* error);
constexpr size_t kMaxBytes = 4u << 20;
}  // namespace settings

class UserDefault {
public:
    static UserDefault* getInstance();

    std::string getStringForKey(const char* key, const std::string& def = "");
    int getIntegerForKey(const char* key, int def = 0);
    bool getBoolForKey(const char* key, bool def = false);
    void setStringForKey(const char* key, const std::string& value);   // invalid UTF-8 is stored repaired
    void setIntegerForKey(const char* key, int value);
    void setBoolForKey(const char* key, bool value);
    void deleteValueForKey(const char* key);
    bool hasKey(const char* key) const;

    void flush();                                           // writes to the storage when anything changed

    // Installs the storage and reloads from it (the default is an empty MemoryStorage).
    static void setStorage(std::unique_ptr<SettingsStorage> storage);
    SettingsStorage* getStorage() const { return storage_.get(); }

    std::vector<uint8_t> serialize() const;
    const settings::Map& values() const { return values_; }

private:
    UserDefault();
    void reload();

    std::unique_ptr<SettingsStorage> storage_;
    settings::Map values_;
    bool dirty_ = false;
};

}  // namespace eng
