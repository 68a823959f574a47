#pragma once
// Apple XML property lists: dict, array, key, string, integer, real, true, false, date and data
// (base64). The reader is strict (mismatched tags, text outside elements, bad numbers and trailing
// junk are errors with a line number) and bounded (size and nesting depth), because atlases and
// particle files come from outside the program.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng::plist {

enum class Type { String, Integer, Real, Bool, Date, Data, Array, Dict };

class Value {
public:
    Value() = default;                                      // an empty string
    static Value makeString(std::string s, Type t = Type::String);
    static Value makeInteger(int64_t i);
    static Value makeReal(double r);
    static Value makeBool(bool b);
    static Value makeArray();
    static Value makeDict();

    Type type() const { return type_; }
    bool isDict() const { return type_ == Type::Dict; }
    bool isArray() const { return type_ == Type::Array; }
    bool isString() const { return type_ == Type::String; }
    bool isNumber() const { return type_ == Type::Integer || type_ == Type::Real; }

    // Text of a string, a date (as written) or the decoded bytes of data.
    const std::string& str() const { return str_; }
    int64_t integer() const { return int_; }
    double real() const { return real_; }
    bool boolean() const { return bool_; }
    const std::vector<Value>& array() const { return items_; }
    const std::vector<std::pair<std::string, Value>>& dict() const { return entries_; }

    // Dictionary lookup; nullptr when this is no dict or the key is absent.
    const Value* find(std::string_view key) const;

    // Lenient readers for the tools that write numbers as strings or integers as reals: a number, a
    // numeric string or a boolean converts; anything else gives the default.
    double asDouble(double def = 0) const;
    int64_t asInt(int64_t def = 0) const;
    bool asBool(bool def = false) const;
    std::string asString(const std::string& def = "") const;   // strings and numbers

    // Building (the parser and tests).
    std::vector<Value>& mutableArray() { return items_; }
    std::vector<std::pair<std::string, Value>>& mutableDict() { return entries_; }

private:
    Type type_ = Type::String;
    std::string str_;
    int64_t int_ = 0;
    double real_ = 0;
    bool bool_ = false;
    std::vector<Value> items_;
    std::vector<std::pair<std::string, Value>> entries_;
};

struct Limits {
    size_t maxBytes = 32u << 20;
    int maxDepth = 64;
};

struct Result {
    bool ok = false;
    Value value;                                            // the top-level object when ok
    std::string error;                                      // "line 12: mismatched </dict>, expected </array>"
    int line = 0;
};

Result parse(const uint8_t* bytes, size_t size, const Limits& limits = {});
inline Result parse(std::string_view text, const Limits& limits = {}) {
    return parse(reinterpret_cast<const uint8_t*>(text.data()), text.size(), limits);
}

// Standard base64 (whitespace ignored, '=' padding); false on any other character.
bool decodeBase64(std::string_view text, std::string& out);

}  // namespace eng::plist
