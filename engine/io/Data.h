#pragma once
// A whole file's bytes. A missing or refused file gives a null Data, which is not the same as an
// empty file (a Data of size 0).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Data {
public:
    Data() = default;                                   // null
    explicit Data(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)), null_(false) {}

    bool isNull() const { return null_; }
    const uint8_t* getBytes() const { return bytes_.data(); }
    size_t getSize() const { return bytes_.size(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> takeBytes() { return std::move(bytes_); }
    std::string toString() const { return std::string(bytes_.begin(), bytes_.end()); }

private:
    std::vector<uint8_t> bytes_;
    bool null_ = true;
};

}  // namespace eng
