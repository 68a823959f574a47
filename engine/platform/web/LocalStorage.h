#pragma once
// The settings store's bytes in the browser's localStorage, under one key. A write either replaces the
// whole value or fails (quota, private mode) and leaves the old one, which is what the desktop's atomic
// file gives too.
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

private:
    std::string key_;
};

}  // namespace eng
