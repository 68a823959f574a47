// The settings file: whatever is on disk is parsed; what parses must come back unchanged through
// the writer, and the store must start from any bytes (a damaged file is set aside, not a crash, and
// the store starts from its last good copy; a whole one becomes the last good copy).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSetup.h"
#include "engine/io/UserDefault.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzSetUpOnce();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    eng::settings::Map values;
    std::string error;
    const bool ok = eng::settings::parse(bytes, values, &error);
    if (!ok && error.empty()) __builtin_trap();
    if (ok) {
        const std::string written = eng::settings::serialize(values);
        eng::settings::Map again;
        if (!eng::settings::parse(written, again, &error) || again != values) __builtin_trap();
        if (eng::settings::serialize(again) != written) __builtin_trap();
    }

    auto storage = std::make_unique<eng::MemoryStorage>(std::vector<uint8_t>(data, data + size));
    eng::MemoryStorage* raw = storage.get();
    static const std::string kGood = "{\"a\": \"0\", \"B1\": 301}";
    raw->lastGood = std::vector<uint8_t>(kGood.begin(), kGood.end());
    eng::UserDefault::setStorage(std::move(storage));
    eng::UserDefault* store = eng::UserDefault::getInstance();
    if (ok != !raw->setAsideBytes.has_value()) __builtin_trap();         // only a damaged file is set aside
    if (ok && store->values() != values) __builtin_trap();
    if (ok && raw->lastGood != std::vector<uint8_t>(data, data + size)) __builtin_trap();
    if (!ok && store->getIntegerForKey("B1") != 301) __builtin_trap();   // started from the last good copy
    store->getStringForKey("a");
    store->getIntegerForKey("b");
    store->getBoolForKey("c");
    store->setIntegerForKey("fuzz", 1);
    store->flush();
    return 0;
}
