#pragma once
// The settings store's bytes in the browser's localStorage, under one key. A write either replaces the
// whole value or fails (quota, private mode) and leaves the old one, which is what the desktop's atomic
// file gives too. The last good copy lives under "<key>.last-good": the same origin's storage, so it
// guards against a value damaged by hand or by an older build, not against the browser clearing the
// site's data (which takes both).
#include <string>

#include "engine/io/UserDefault.h"

namespace eng {

class LocalStorage : public SettingsStorage {
public:
    explicit LocalStorage(std::string key) : key_(std::move(key)) {}
    std::optional<std::vector<uint8_t>> load() override;
    bool save(const std::vector<uint8_t>& bytes) override;
    std::string setAside() override;                        // moves the value to "<key>.bad-<time>"
    std::string describe() const override { return "localStorage[" + key_ + "]"; }
    std::optional<std::vector<uint8_t>> loadLastGood() override;
    bool saveLastGood(const std::vector<uint8_t>& bytes) override;
    std::string describeLastGood() const override { return "localStorage[" + key_ + ".last-good]"; }

private:
    std::optional<std::vector<uint8_t>> read(const std::string& key) const;
    bool write(const std::string& key, const std::vector<uint8_t>& bytes, const std::string& what);
    std::string key_;
};

}  // namespace eng
