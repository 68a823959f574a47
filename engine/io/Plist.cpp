// A small strict XML reader that knows only what property lists use: the declaration, a DOCTYPE
// without an internal subset, comments, CDATA, elements with attributes, and the five named
// entities plus numeric character references. It is a recursive descent over the bytes with an
// explicit depth bound; line numbers are counted only when an error is reported.
#include "engine/io/Plist.h"

#include "engine/core/Number.h"
#include "engine/core/Utf8.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace eng::plist {

// Turns the bytes of an XML property list into a tree of Value objects and reads those values back
// with conversions. parse() runs a Parser, which moves one cursor through the buffer: prolog()
// skips the header, readTag() takes one tag, and value() hands containers to dict() or array(),
// which call value() again for their children. The first failure is recorded with its position,
// and a false return then unwinds the whole descent, so a caller gets a complete tree or an error.
// The as...() readers work on the finished tree and give the caller's default when a value does
// not convert.
Value Value::makeString(std::string s, Type t) { Value v; v.type_ = t; v.str_ = std::move(s); return v; }
Value Value::makeInteger(int64_t i) { Value v; v.type_ = Type::Integer; v.int_ = i; return v; }
Value Value::makeReal(double r) { Value v; v.type_ = Type::Real; v.real_ = r; return v; }
Value Value::makeBool(bool b) { Value v; v.type_ = Type::Bool; v.bool_ = b; return v; }
Value Value::makeArray() { Value v; v.type_ = Type::Array; return v; }
Value Value::makeDict() { Value v; v.type_ = Type::Dict; return v; }

// Linear search in file order. The parser refuses duplicate keys, so a parsed dict has at most one
// match. The pointer leads into entries_, so it dangles once this Value is destroyed or its dict
// is changed through mutableDict().
const Value* Value::find(std::string_view key) const {
    if (type_ != Type::Dict) return nullptr;
    for (const auto& [k, v] : entries_)
        if (k == key) return &v;
    return nullptr;
}

namespace {

// Trims blanks, drops a leading plus and checks the characters before converting, so " +1.5 "
// reads as 1.5 while "0x10" and "nan" fail on their letters.
bool parseDouble(std::string_view s, double& out) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    // from_chars accepts "inf" and "nan"; a data file has no use for them.
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+'))
            return false;
    return parseDecimal(s, out);
}

// Strict decimal integer with blanks allowed around it. The output is assigned only on success.
bool parseInt(std::string_view s, int64_t& out) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    // std::from_chars does not accept a leading plus, so it is removed here; a minus is left for
    // it to read.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || (s.size() > 1 && s[0] == '-' && s[1] == '+')) return false;
    int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    // Both tests are needed: ec catches a missing number or one beyond 64 bits, and the pointer
    // test catches a tail, since "12px" converts its 12 without an error.
    if (ec != std::errc() || p != s.data() + s.size()) return false;
    out = v;
    return true;
}

}  // namespace

double Value::asDouble(double def) const {
    switch (type_) {
    // Integers beyond 2^53 may be rounded here, because a double has 53 bits of precision.
    case Type::Integer: return static_cast<double>(int_);
    case Type::Real: return real_;
    case Type::Bool: return bool_ ? 1 : 0;
    case Type::String: { double d; return parseDouble(str_, d) ? d : def; }
    default: return def;
    }
}

int64_t Value::asInt(int64_t def) const {
    switch (type_) {
    case Type::Integer: return int_;
    case Type::Real:
        // Casting a double that does not fit int64_t is undefined, so the value is bounded just
        // below 2^63 (about 9.223e18) first. The cast drops the fraction toward zero: -2.7 gives
        // -2.
        return (std::isfinite(real_) && std::fabs(real_) < 9.2e18) ? static_cast<int64_t>(real_) : def;
    case Type::Bool: return bool_ ? 1 : 0;
    case Type::String: {
        int64_t i;
        // The integer reading comes first because it is exact for all 64 bits; going through a
        // double would round long numbers. "3.9" fails here and becomes 3 through the double
        // below.
        if (parseInt(str_, i)) return i;
        double d;
        // No separate finite test is needed: infinity and NaN both fail this comparison and lead
        // to the default.
        if (parseDouble(str_, d) && std::fabs(d) < 9.2e18) return static_cast<int64_t>(d);
        return def;
    }
    default: return def;
    }
}

bool Value::asBool(bool def) const {
    switch (type_) {
    case Type::Bool: return bool_;
    case Type::Integer: return int_ != 0;
    case Type::Real: return real_ != 0;
    case Type::String:
        // Whole, case-sensitive matches without trimming, so "True" or " 1" gives the default.
        if (str_ == "true" || str_ == "YES" || str_ == "yes" || str_ == "1") return true;
        if (str_ == "false" || str_ == "NO" || str_ == "no" || str_ == "0") return false;
        return def;
    default: return def;
    }
}

std::string Value::asString(const std::string& def) const {
    switch (type_) {
    case Type::String: return str_;
    case Type::Integer: return std::to_string(int_);
    // 17 significant digits are enough to read the same double back, at the price of text such as
    // 0.10000000000000001 for 0.1. The longest result is about 24 characters, which fits the
    // buffer.
    case Type::Real: { char buf[32]; std::snprintf(buf, sizeof buf, "%.17g", real_); return buf; }
    // Booleans land here too, so unlike the numeric readers this one does not convert them.
    default: return def;
    }
}

// Collects six bits per character in acc and emits a byte as soon as eight are waiting. "TQ=="
// gives 19 and 16, so acc is 19 * 64 + 16 = 1232 with 12 bits; 1232 >> 4 is 77, the byte "M", and
// 4 bits stay behind. On failure the output may hold the bytes decoded so far.
bool decodeBase64(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size() / 4 * 3);
    uint32_t acc = 0;
    int bits = 0, pad = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else if (c == '=') { ++pad; continue; }
        else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        else return false;
        // Padding only counts and moves on, so this test is what refuses a letter or digit after
        // an equals sign. Blanks after it are still fine.
        if (pad) return false;                              // data after padding
        // Old bits simply fall off the top of the unsigned accumulator. At most 7 unread bits are
        // kept between characters, so the ones still needed are never lost.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    if (pad > 2) return false;
    // Leftover bits must be the zero fill of the last group: 2 bits with "==", 4 bits with "=".
    if (bits >= 6) return false;
    // The mask selects the bits that never filled a byte. For "TQ==" it is 15 and 1232 & 15 is 0,
    // so the text passes; "TR==" leaves a 1 there and is refused.
    if ((acc & ((1u << bits) - 1)) != 0) return false;
    return true;
}

namespace {

// Cursor-based reader for one buffer, meant for a single run(). The bool methods return false
// after error() has been called, and callers pass that straight up without adding a message of
// their own.
class Parser {
public:
    Parser(const uint8_t* b, size_t n, const Limits& l)
        : s_(reinterpret_cast<const char*>(b)), n_(n), limits_(l) {}

    Result run() {
        Result r;
        // Checked before anything is scanned. This error carries no line prefix, and line stays 0.
        if (n_ > limits_.maxBytes) {
            r.error = "file too large (" + std::to_string(n_) + " bytes)";
            return r;
        }
        // A UTF-8 byte order mark is stepped over; otherwise readTag() would meet it where it
        // expects an opening bracket.
        if (n_ >= 3 && std::memcmp(s_, "\xEF\xBB\xBF", 3) == 0) p_ = 3;
        if (!prolog()) return fail();
        Tag t;
        if (!readTag(t)) return fail();
        Value v;
        if (t.name == "plist") {
            // error() returns false and is used for its side effect; the comma operator then lets
            // fail() build the Result from what was recorded.
            if (t.closing) return error("unexpected </plist>"), fail();
            if (t.empty) return error("empty <plist/>"), fail();
            if (!skipMisc()) return fail();
            Tag inner;
            if (!readTag(inner)) return fail();
            if (inner.closing) return error("<plist> holds no value"), fail();
            // The top-level value has depth 1. With maxDepth 64, a string inside 63 nested arrays
            // has depth 64 and is accepted; one more array around it is refused.
            if (!value(inner, v, 1)) return fail();
            if (!skipMisc()) return fail();
            Tag end;
            if (!readTag(end)) return fail();
            if (!end.closing || end.name != "plist")
                return error("expected </plist>, found <" + std::string(end.closing ? "/" : "") + end.name + ">"), fail();
        } else {
            return error("root element is <" + t.name + ">, expected <plist>"), fail();
        }
        if (!skipMisc()) return fail();
        // skipMisc() has already passed blanks and comments, so any byte left over is real content
        // and fails the parse.
        if (p_ != n_) return error("trailing content after </plist>"), fail();
        r.ok = true;
        r.value = std::move(v);
        return r;
    }

private:
    // One tag as read from the text. Attributes are checked for form but not kept, so nothing
    // later can depend on them.
    struct Tag {
        std::string name;
        bool closing = false, empty = false;
    };

    // Builds the failed Result from the recorded error. The tree built so far is dropped with
    // run()'s locals, so no partial value gets out.
    Result fail() {
        Result r;
        r.line = lineAt(errPos_);
        r.error = "line " + std::to_string(r.line) + ": " + err_;
        return r;
    }
    bool error(const std::string& what) {
        // The first error wins, as it lies nearest the cause. Callers that want the error placed
        // at the start of a tag move p_ back before calling.
        if (err_.empty()) { err_ = what; errPos_ = p_; }
        return false;
    }
    // Lines count from 1, and a newline belongs to the line it ends. The scan starts at the
    // beginning of the buffer, which is affordable because it runs once per failed parse.
    int lineAt(size_t pos) const {
        int line = 1;
        for (size_t i = 0; i < pos && i < n_; ++i)
            if (s_[i] == '\n') ++line;
        return line;
    }
    bool startsWith(const char* lit) const {
        size_t k = std::strlen(lit);
        // The subtraction is unsigned, so it relies on p_ never passing n_. Testing the length
        // first keeps memcmp inside the buffer.
        return n_ - p_ >= k && std::memcmp(s_ + p_, lit, k) == 0;
    }
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    void skipSpace() { while (p_ < n_ && isSpace(s_[p_])) ++p_; }
    // A plain ASCII-style name test; the cast is needed because isalnum is undefined for negative
    // char values.
    static bool isNameChar(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':';
    }

    bool comment() {                                        // at "<!--"
        // The search starts after the four opening characters, so the dashes in "<!-->" cannot
        // serve as both opening and end.
        size_t end = std::string_view(s_, n_).find("-->", p_ + 4);
        if (end == std::string_view::npos) return error("unterminated comment");
        p_ = end + 3;
        return true;
    }

    // Whitespace and comments between elements.
    bool skipMisc() {
        for (;;) {
            skipSpace();
            // After a comment there may be more blanks or another comment, hence the loop. On
            // success the cursor is at the next significant byte or at the end of the buffer.
            if (startsWith("<!--")) { if (!comment()) return false; continue; }
            return true;
        }
    }

    bool prolog() {
        skipSpace();
        if (startsWith("<?xml")) {
            size_t end = std::string_view(s_, n_).find("?>", p_);
            if (end == std::string_view::npos) return error("unterminated XML declaration");
            p_ = end + 2;
        }
        for (;;) {
            if (!skipMisc()) return false;
            if (startsWith("<!DOCTYPE")) {
                // Quoted identifiers only; an internal subset could declare entities, which we refuse.
                p_ += 9;
                while (p_ < n_ && s_[p_] != '>') {
                    char c = s_[p_];
                    // A quoted identifier is jumped over whole, so a ">" or "[" inside it neither
                    // ends the DOCTYPE nor counts as a subset.
                    if (c == '"' || c == '\'') {
                        size_t end = std::string_view(s_, n_).find(c, p_ + 1);
                        if (end == std::string_view::npos) return error("unterminated DOCTYPE");
                        p_ = end + 1;
                    } else if (c == '[' || c == '<') {
                        return error("DOCTYPE with an internal subset is not supported");
                    } else {
                        ++p_;
                    }
                }
                if (p_ >= n_) return error("unterminated DOCTYPE");
                ++p_;
                continue;
            }
            // An XML declaration at the very start has been consumed above, so one that follows a
            // comment ends up here as well.
            if (startsWith("<?")) return error("processing instructions are not supported");
            return true;
        }
    }

    // Reads one opening, closing or self-closing tag from the current "<" and leaves the cursor
    // just past its ">". Callers check the name and the kind of tag, because any well-formed name
    // is accepted here.
    bool readTag(Tag& t) {
        if (p_ >= n_) return error("unexpected end of file");
        if (s_[p_] != '<') return error("expected an element");
        ++p_;
        t = Tag();
        if (p_ < n_ && s_[p_] == '/') { t.closing = true; ++p_; }
        size_t start = p_;
        while (p_ < n_ && isNameChar(s_[p_])) ++p_;
        if (p_ == start) return error("bad element name");
        t.name.assign(s_ + start, p_ - start);
        for (;;) {
            skipSpace();
            if (p_ >= n_) return error("unterminated <" + t.name + ">");
            char c = s_[p_];
            if (c == '>') { ++p_; return true; }
            // A slash in a closing tag is not handled here; it falls to the junk test below, so
            // "</dict/>" fails.
            if (c == '/' && !t.closing) {
                if (p_ + 1 < n_ && s_[p_ + 1] == '>') { p_ += 2; t.empty = true; return true; }
                return error("bad '/' in <" + t.name + ">");
            }
            if (t.closing) return error("junk in </" + t.name + ">");
            // attribute: name = "value"
            size_t a = p_;
            while (p_ < n_ && isNameChar(s_[p_])) ++p_;
            if (p_ == a) return error("bad attribute in <" + t.name + ">");
            skipSpace();
            if (p_ >= n_ || s_[p_] != '=') return error("attribute without value in <" + t.name + ">");
            ++p_;
            skipSpace();
            if (p_ >= n_ || (s_[p_] != '"' && s_[p_] != '\'')) return error("unquoted attribute in <" + t.name + ">");
            char q = s_[p_];
            // The value ends at the same kind of quote that opened it, so the other kind may
            // appear inside.
            size_t end = std::string_view(s_, n_).find(q, p_ + 1);
            if (end == std::string_view::npos) return error("unterminated attribute in <" + t.name + ">");
            // XML forbids this character in attribute values. The test also catches many lost
            // closing quotes, where the value would run on into the next tag.
            if (std::string_view(s_ + p_ + 1, end - p_ - 1).find('<') != std::string_view::npos)
                return error("'<' in attribute of <" + t.name + ">");
            p_ = end + 1;
        }
    }

    bool entity(std::string& out) {                         // at '&'
        size_t semi = std::string_view(s_, n_).find(';', p_);
        // Limits the distance from "&" to ";" so that a stray ampersand does not pair with a
        // semicolon far away. The longest plain reference, "&#x10FFFF;", has a distance of 9.
        if (semi == std::string_view::npos || semi - p_ > 12) return error("bad entity");
        std::string_view name(s_ + p_ + 1, semi - p_ - 1);
        if (name == "amp") out.push_back('&');
        else if (name == "lt") out.push_back('<');
        else if (name == "gt") out.push_back('>');
        else if (name == "quot") out.push_back('"');
        else if (name == "apos") out.push_back('\'');
        else if (name.size() >= 2 && name[0] == '#') {
            // Only a lower-case x marks hexadecimal. "&#x41;" and "&#65;" both give the letter A.
            bool hex = name[1] == 'x';
            std::string_view digits = name.substr(hex ? 2 : 1);
            uint32_t cp = 0;
            auto [q, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            // Refuses "&#;" and "&#x;", overflow, trailing letters, zero, values above the Unicode
            // range, and surrogates, which are no characters by themselves.
            if (digits.empty() || ec != std::errc() || q != digits.data() + digits.size() || cp == 0 ||
                cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                return error("bad character reference &" + std::string(name) + ";");
            out += eng::utf8::encode(cp);
        } else {
            return error("unknown entity &" + std::string(name) + ";");
        }
        p_ = semi + 1;
        return true;
    }

    // Character data up to the closing tag </name>, which it consumes.
    bool text(const std::string& name, std::string& out) {
        out.clear();
        for (;;) {
            if (p_ >= n_) return error("unterminated <" + name + ">");
            char c = s_[p_];
            if (c == '&') { if (!entity(out)) return false; continue; }
            if (c == '<') {
                // A comment vanishes without splitting the text: "1<!-- x -->2" reads as "12".
                if (startsWith("<!--")) { if (!comment()) return false; continue; }
                if (startsWith("<![CDATA[")) {
                    size_t end = std::string_view(s_, n_).find("]]>", p_ + 9);
                    if (end == std::string_view::npos) return error("unterminated CDATA");
                    // CDATA is copied as it stands, so "&amp;" inside it stays five characters.
                    out.append(s_ + p_ + 9, end - p_ - 9);
                    p_ = end + 3;
                    continue;
                }
                Tag t;
                size_t at = p_;
                if (!readTag(t)) return false;
                // Putting the cursor back makes the reported line that of the offending tag
                // instead of the place after it.
                if (!t.closing) { p_ = at; return error("element <" + t.name + "> inside <" + name + ">"); }
                if (t.name != name) { p_ = at; return error("mismatched </" + t.name + ">, expected </" + name + ">"); }
                return true;
            }
            out.push_back(c);
            ++p_;
        }
    }

    // Expects the opening tag to be consumed already; on success it has consumed the matching
    // closing tag as well. The depth test comes first and bounds the recursion through dict() and
    // array().
    bool value(const Tag& t, Value& v, int depth) {
        if (depth > limits_.maxDepth) return error("nesting deeper than " + std::to_string(limits_.maxDepth));
        if (t.closing) return error("unexpected </" + t.name + ">");
        const std::string& n = t.name;
        if (n == "true" || n == "false") {
            if (!t.empty) {
                std::string s;
                if (!text(n, s)) return false;
                // "<true></true>" and blanks between the tags are accepted as the long form of
                // "<true/>".
                for (char c : s) if (!isSpace(c)) return error("text inside <" + n + ">");
            }
            v = Value::makeBool(n == "true");
            return true;
        }
        if (n == "dict") return dict(t, v, depth);
        if (n == "array") return array(t, v, depth);
        std::string s;
        // A self-closing element counts as empty text: "<string/>" and "<data/>" give empty
        // values, while "<integer/>", "<real/>" and "<date/>" fail their own checks below.
        if (!t.empty && !text(n, s)) return false;
        size_t at = p_;
        if (n == "string") { v = Value::makeString(std::move(s)); return true; }
        if (n == "integer") {
            int64_t i;
            if (!parseInt(s, i)) { p_ = at; return error("bad integer \"" + s.substr(0, 40) + "\""); }
            v = Value::makeInteger(i);
            return true;
        }
        if (n == "real") {
            double d;
            if (!parseDouble(s, d)) { p_ = at; return error("bad real \"" + s.substr(0, 40) + "\""); }
            v = Value::makeReal(d);
            return true;
        }
        if (n == "date") {
            if (!isDate(s)) { p_ = at; return error("bad date \"" + s.substr(0, 40) + "\""); }
            v = Value::makeString(std::move(s), Type::Date);
            return true;
        }
        if (n == "data") {
            std::string bytes;
            if (!decodeBase64(s, bytes)) { p_ = at; return error("bad base64 in <data>"); }
            v = Value::makeString(std::move(bytes), Type::Data);
            return true;
        }
        return error("unknown element <" + n + ">");
    }

    static bool isDate(const std::string& s) {             // YYYY-MM-DDTHH:MM:SSZ
        // In the pattern d stands for a digit and other characters must match exactly. The length
        // test makes the fixed indexes below valid.
        const char* pat = "dddd-dd-ddTdd:dd:ddZ";
        if (s.size() != std::strlen(pat)) return false;
        for (size_t i = 0; i < s.size(); ++i) {
            if (pat[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(s[i])) : s[i] != pat[i]) return false;
        }
        int mo = (s[5] - '0') * 10 + (s[6] - '0'), d = (s[8] - '0') * 10 + (s[9] - '0');
        int h = (s[11] - '0') * 10 + (s[12] - '0'), mi = (s[14] - '0') * 10 + (s[15] - '0');
        int se = (s[17] - '0') * 10 + (s[18] - '0');
        // Each field is checked by itself, without the length of the month. Second 60 is allowed
        // for a leap second.
        return mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && h <= 23 && mi <= 59 && se <= 60;
    }

    bool dict(const Tag& t, Value& v, int depth) {
        v = Value::makeDict();
        if (t.empty) return true;
        // The reference stays valid during the loop because children are built in a local item and
        // moved in afterwards; v itself is not replaced.
        auto& entries = v.mutableDict();
        for (;;) {
            if (!skipMisc()) return false;
            size_t at = p_;
            Tag k;
            if (!readTag(k)) return false;
            if (k.closing) {
                if (k.name != "dict") { p_ = at; return error("mismatched </" + k.name + ">, expected </dict>"); }
                return true;
            }
            if (k.name != "key") { p_ = at; return error("expected <key> in <dict>, found <" + k.name + ">"); }
            std::string key;
            if (!k.empty && !text("key", key)) return false;
            // Compares with all earlier keys, so the cost grows with the square of the dict's
            // size. find() relies on keys being unique.
            for (const auto& e : entries)
                if (e.first == key) { p_ = at; return error("duplicate key \"" + key.substr(0, 60) + "\""); }
            if (!skipMisc()) return false;
            at = p_;
            Tag vt;
            if (!readTag(vt)) return false;
            // Caught here, before value(), so that the message can name the key that lacks a
            // value.
            if (vt.closing) { p_ = at; return error("key \"" + key.substr(0, 60) + "\" has no value"); }
            Value item;
            if (!value(vt, item, depth + 1)) return false;
            entries.emplace_back(std::move(key), std::move(item));
        }
    }

    bool array(const Tag& t, Value& v, int depth) {
        v = Value::makeArray();
        if (t.empty) return true;
        auto& items = v.mutableArray();
        for (;;) {
            if (!skipMisc()) return false;
            size_t at = p_;
            Tag it;
            if (!readTag(it)) return false;
            // Closing tags are taken here and not passed to value(), which treats them as errors.
            if (it.closing) {
                if (it.name != "array") { p_ = at; return error("mismatched </" + it.name + ">, expected </array>"); }
                return true;
            }
            Value item;
            if (!value(it, item, depth + 1)) return false;
            items.push_back(std::move(item));
        }
    }

    // Borrowed from the caller, who must keep the buffer alive until run() returns.
    const char* s_;
    size_t n_;
    // Byte offset of the next unread character; it never exceeds n_.
    size_t p_ = 0;
    Limits limits_;
    // Empty until the first error, which is how error() knows whether one is already recorded.
    std::string err_;
    size_t errPos_ = 0;
};

}  // namespace

Result parse(const uint8_t* bytes, size_t size, const Limits& limits) {
    static const uint8_t empty = 0;
    return Parser(bytes ? bytes : &empty, bytes ? size : 0, limits).run();
}

}  // namespace eng::plist
