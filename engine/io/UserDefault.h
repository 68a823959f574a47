#pragma once
// The key-value settings store. Values are strings, integers or booleans; a missing key (or one
// stored with another type) reads as the default. The store is handed to its storage as bytes, a
// flat JSON object, so the platform decides where they go: a file on the desktop (FileStorage,
// replaced atomically), localStorage on the web, memory in tests.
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
};

// One file. save() writes "<path>.tmp" in the same folder, fsyncs it, renames it over the file and
// fsyncs the folder, so a crash at any moment leaves either the old or the new file whole.
// setAside() renames the file to "<path>.bad-<unix time>".
class FileStorage : public SettingsStorage {
public:
    explicit FileStorage(std::string path);
    std::optional<std::vector<uint8_t>> load() override;
    bool save(const std::vector<uint8_t>& bytes) override;
    std::string setAside() override;
    std::string describe() const override { return path_; }
    const std::string& path() const { return path_; }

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

    std::optional<std::vector<uint8_t>> bytes;              // tests read and plant these
    std::optional<std::vector<uint8_t>> setAsideBytes;
    int saves = 0;
};

namespace settings {
using Value = std::variant<std::string, int64_t, bool>;
using Map = std::map<std::string, Value>;
// The byte form: {"key": "text", "n": 12, "b": true} with keys sorted. The reader accepts exactly a
// flat object of strings, integers and booleans (whitespace anywhere, \u escapes), bounded in size.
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
    void setStringForKey(const char* key, const std::string& value);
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
