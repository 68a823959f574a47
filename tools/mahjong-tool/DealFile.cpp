/*
 * Turns the JSON text of a dealt board into solver tiles and refuses it at the first rule it
 * breaks, with a reason to show the user. loadDeal reads the file under a size cap and hands the
 * text to parseDeal, which checks the board's sides first because they set the range of each
 * card's place. Numbers go through intField, which checks presence, kind and range. After a
 * refusal the output list may hold the cards read before the bad one, so callers should use it
 * only on true.
 */
#include "DealFile.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

namespace {
// the bounds a level map has: sides of 1..36, at most 400 tiles
constexpr long long kMaxSide = 36, kMaxCards = 400, kMaxLayers = 64;

// Both bounds are inclusive. out is written before the range check, so it counts only when the
// result is true; where is put before the reason to name the card.
bool intField(const nlohmann::json& obj, const char* name, long long lo, long long hi, long long& out,
              std::string& reason, const std::string& where) {
    const auto it = obj.find(name);
    if (it == obj.end()) {
        reason = where + "has no \"" + name + "\"";
        return false;
    }
    // A value such as 3.0 is refused as well, since the parser keeps it as a floating-point
    // number.
    if (!it->is_number_integer()) {
        reason = where + "\"" + name + "\" is not a whole number";
        return false;
    }
    out = it->get<long long>();
    if (out < lo || out > hi) {
        reason = where + "\"" + name + "\" is " + std::to_string(out) + ", outside " + std::to_string(lo) + ".." +
                 std::to_string(hi);
        return false;
    }
    return true;
}
}  // namespace

bool parseDeal(const std::string& text, std::vector<SolverTile>& out, std::string& reason) {
    out.clear();
    if (text.size() > kMaxDealFileBytes) {
        reason = "larger than " + std::to_string(kMaxDealFileBytes) + " bytes";
        return false;
    }
    // The last argument turns exceptions off, so bad text comes back as a discarded value.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        reason = "not valid JSON";
        return false;
    }
    if (!doc.is_object()) {
        reason = "not a JSON object";
        return false;
    }
    long long width = 0, height = 0, layers = 0;
    if (!intField(doc, "width", 1, kMaxSide, width, reason, "") ||
        !intField(doc, "height", 1, kMaxSide, height, reason, "") ||
        !intField(doc, "layers", 1, kMaxLayers, layers, reason, ""))
        return false;
    const auto cards = doc.find("cards");
    if (cards == doc.end() || !cards->is_array()) {
        reason = "has no \"cards\" array";
        return false;
    }
    if (static_cast<long long>(cards->size()) > kMaxCards) {
        reason = std::to_string(cards->size()) + " cards, more than " + std::to_string(kMaxCards);
        return false;
    }
    std::set<std::tuple<long long, long long, long long>> places;
    for (size_t i = 0; i < cards->size(); ++i) {
        const nlohmann::json& card = (*cards)[i];
        const std::string where = "card " + std::to_string(i) + ": ";
        if (!card.is_object()) {
            reason = where + "not an object";
            return false;
        }
        long long x = 0, y = 0, z = 0, type = 0;
        if (!intField(card, "x", 0, width - 1, x, reason, where) || !intField(card, "y", 0, height - 1, y, reason, where) ||
            !intField(card, "z", 0, layers - 1, z, reason, where) || !intField(card, "type", 0, 1 << 20, type, reason, where))
            return false;
        // insert reports false when the place is already in the set. Only an equal x, y and z
        // counts as the same place.
        if (!places.insert({x, y, z}).second) {
            reason = where + "a second card at x=" + std::to_string(x) + " y=" + std::to_string(y) + " z=" + std::to_string(z);
            return false;
        }
        out.push_back(SolverTile{static_cast<int>(x), static_cast<int>(y), static_cast<int>(z), static_cast<int>(type)});
    }
    return true;
}

bool loadDeal(const std::string& path, std::vector<SolverTile>& out, std::string& reason) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = "cannot be read";
        return false;
    }
    std::string text;
    char buf[65536];
    // The last block is usually short, which makes read fail although it delivered bytes; gcount
    // keeps them. A file of 70000 bytes comes as 65536 and then 4464.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<size_t>(in.gcount()));
        // Checked after each block, so a huge or endless input stops at most one block past the
        // cap.
        if (text.size() > kMaxDealFileBytes) {
            reason = "larger than " + std::to_string(kMaxDealFileBytes) + " bytes";
            return false;
        }
    }
    // Reaching the end also sets the stream's fail bit, so only bad() tells a real read error.
    if (in.bad()) {
        reason = "cannot be read";
        return false;
    }
    if (text.empty()) {
        reason = "empty file";
        return false;
    }
    return parseDeal(text, out, reason);
}
