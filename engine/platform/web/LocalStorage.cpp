/*
 * Keeps settings bytes as strings in localStorage, through small JavaScript functions that catch
 * exceptions and report failure as 0. Strings they return are allocated with _malloc on the
 * JavaScript side, and the C++ caller copies and frees them. The main value and its last good copy
 * share read and write and differ only in key.
 */
#include "engine/platform/web/LocalStorage.h"

#include <emscripten.h>

#include <cstdlib>

#include "engine/core/Log.h"

EM_JS(char*, eng_ls_get, (const char* key), {
  try {
    var v = window.localStorage.getItem(UTF8ToString(key));
    // A missing key and blocked storage both come back as 0, so the caller sees them alike.
    if (v === null) return 0;
    // The length is in UTF-8 bytes without the terminator, hence the 1 more: "é" needs 3.
    var n = lengthBytesUTF8(v) + 1, p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
  } catch (e) { return 0; }
});

EM_JS(int, eng_ls_set, (const char* key, const char* value), {
  try { window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value)); return 1; }
  catch (e) { console.warn('localStorage: ' + e); return 0; }
});

EM_JS(char*, eng_ls_move_aside, (const char* key), {
  try {
    var k = UTF8ToString(key), v = window.localStorage.getItem(k);
    var aside = k + ".bad-" + Math.floor(Date.now() / 1000);
    // The copy is made before the removal: if setItem throws, the catch skips removeItem and the
    // value stays under its key.
    if (v !== null) window.localStorage.setItem(aside, v);
    window.localStorage.removeItem(k);
    var n = lengthBytesUTF8(aside) + 1, p = _malloc(n);
    stringToUTF8(aside, p, n);
    return p;
  } catch (e) { return 0; }
});

namespace eng {

std::optional<std::vector<uint8_t>> LocalStorage::read(const std::string& key) const {
    char* value = eng_ls_get(key.c_str());
    // An empty stored value is not null: it gives an empty vector, not nullopt.
    if (!value) return std::nullopt;
    std::string s(value);
    free(value);
    return std::vector<uint8_t>(s.begin(), s.end());
}

bool LocalStorage::write(const std::string& key, const std::vector<uint8_t>& bytes, const std::string& what) {
    // The store writes a JSON text; a NUL inside would cut it short, so refuse rather than store half.
    // (The text is valid UTF-8 too: the store's writer never emits a bad byte that the browser's
    // conversion to a JavaScript string would turn into U+FFFD.)
    std::string s(bytes.begin(), bytes.end());
    if (s.find('\0') != std::string::npos) {
        log("settings: %s: refusing to store bytes with a NUL", what.c_str());
        return false;
    }
    if (!eng_ls_set(key.c_str(), s.c_str())) {
        log("settings: %s: the browser refused the write (storage full or blocked)", what.c_str());
        return false;
    }
    return true;
}

std::optional<std::vector<uint8_t>> LocalStorage::load() { return read(key_); }
bool LocalStorage::save(const std::vector<uint8_t>& bytes) { return write(key_, bytes, describe()); }
std::optional<std::vector<uint8_t>> LocalStorage::loadLastGood() { return read(key_ + ".last-good"); }
bool LocalStorage::saveLastGood(const std::vector<uint8_t>& bytes) {
    return write(key_ + ".last-good", bytes, describeLastGood());
}

std::string LocalStorage::setAside() {
    char* aside = eng_ls_move_aside(key_.c_str());
    // The result is text to show in either case; only its wording tells that the move failed.
    if (!aside) return describe() + " (could not be kept aside)";
    std::string where = "localStorage[" + std::string(aside) + "]";
    free(aside);
    return where;
}

}  // namespace eng
