#include "Replay.h"

#include <cmath>
#include <cstdio>
#include <set>

#include <nlohmann/json.hpp>

namespace board {

namespace {

using nlohmann::json;

const char* eventKey(Event::Kind k) {
    switch (k) {
    case Event::Kind::Pair: return "pair";
    case Event::Kind::Undo: return "undo";
    case Event::Kind::Redo: return "redo";
    case Event::Kind::Hint: return "hint";
    case Event::Kind::Shuffle: return "shuffle";
    }
    return "?";
}

bool fail(std::string& reason, const std::string& why) {
    reason = "malformed file: " + why;
    return false;
}

// A JSON integer within lo..hi.
bool integerIn(const json& v, long long lo, long long hi, long long& out) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(hi)) return false;
        out = static_cast<long long>(u);
    } else if (v.is_number_integer()) {
        out = v.get<long long>();
    } else {
        return false;
    }
    return out >= lo && out <= hi;
}

bool finiteNumberIn(const json& v, double lo, double hi, double& out) {
    if (!v.is_number()) return false;
    out = v.get<double>();
    return std::isfinite(out) && out >= lo && out <= hi;
}

std::string formatDouble(double v) {
    // the shortest text that reads back as the same double
    return json(v).dump();
}

}  // namespace

Replay recordOf(const Play& play) {
    Replay r;
    r.map = play.mapName();
    r.mapDigest = play.mapDigest();
    r.deal = static_cast<uint32_t>(play.deal());
    r.shuffles = play.board().shuffleTries();
    r.events = play.events();
    r.score = play.cleared() ? play.score() : 0;
    r.elapsed = play.cleared() ? play.clearTime() : play.elapsed();
    return r;
}

std::string toJson(const Replay& r) {
    std::string s = "{\"version\":" + std::to_string(r.version) + ",\"map\":" + json(r.map).dump(-1, ' ', false, json::error_handler_t::replace) +
                    (r.version >= 2 && !r.mapDigest.empty() ? ",\"mapDigest\":\"" + r.mapDigest + "\"" : std::string()) +
                    ",\"deal\":" + std::to_string(r.deal);
    if (r.version >= 2) {
        s += ",\"shuffles\":[";
        for (size_t i = 0; i < r.shuffles.size(); ++i) s += (i ? "," : "") + std::to_string(r.shuffles[i]);
        s += "]";
    }
    s += ",\"events\":[";
    for (size_t i = 0; i < r.events.size(); ++i) {
        const Event& e = r.events[i];
        if (i) s += ',';
        s += "{\"t\":" + formatDouble(e.t) + ",\"" + eventKey(e.kind) + "\":";
        if (e.kind == Event::Kind::Pair) s += "[" + std::to_string(e.a) + "," + std::to_string(e.b) + "]}";
        else s += "true}";
    }
    s += "],\"score\":" + std::to_string(r.score) + ",\"elapsed\":" + formatDouble(r.elapsed) + "}";
    return s;
}

bool validMapName(std::string_view name) {
    const size_t us = name.find('_');
    if (us == std::string_view::npos || us == 0 || us > 3 || name.size() - us - 1 == 0 || name.size() - us - 1 > 3)
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (i != us && (name[i] < '0' || name[i] > '9')) return false;
    return true;
}

bool parseReplay(std::string_view text, Replay& out, std::string& reason) {
    out = Replay();
    if (text.size() > kMaxReplayBytes) return fail(reason, "larger than " + std::to_string(kMaxReplayBytes) + " bytes");
    // Duplicate keys and nesting deeper than the format are refused while parsing; the parser
    // itself keeps no recursion of its own, so deep nesting costs no stack.
    std::vector<std::set<std::string>> keys;
    std::string problem;
    json doc;
    try {
        doc = json::parse(
            text.begin(), text.end(),
            [&](int depth, json::parse_event_t event, json& parsed) {
                if (depth > 4 && problem.empty()) problem = "nested deeper than the format";
                if (event == json::parse_event_t::object_start) keys.emplace_back();
                else if (event == json::parse_event_t::object_end && !keys.empty()) keys.pop_back();
                else if (event == json::parse_event_t::key && !keys.empty() &&
                         !keys.back().insert(parsed.get<std::string>()).second && problem.empty())
                    problem = "the key \"" + parsed.get<std::string>() + "\" twice";
                return true;
            });
    } catch (const json::exception& e) {
        return fail(reason, std::string("not JSON (") + e.what() + ")");
    }
    if (!problem.empty()) return fail(reason, problem);
    if (!doc.is_object()) return fail(reason, "not a JSON object");
    long long v = 0;
    if (!doc.contains("version")) return fail(reason, "no \"version\"");
    if (!integerIn(doc["version"], 1, kReplayVersion, v))
        return fail(reason, "\"version\" is not 1 or " + std::to_string(kReplayVersion));
    out.version = static_cast<int>(v);
    for (const char* k : {"map", "deal", "shuffles", "events", "score", "elapsed"}) {
        if (out.version < 2 && std::string(k) == "shuffles") continue;
        if (!doc.contains(k)) return fail(reason, std::string("no \"") + k + "\"");
    }
    const bool digest = out.version >= 2 && doc.contains("mapDigest");
    if (doc.size() != (out.version < 2 ? 6u : digest ? 8u : 7u)) return fail(reason, "a key the format does not have");
    if (digest) {
        const json& d = doc["mapDigest"];
        const bool ok = d.is_string() && d.get<std::string>().size() == 16 &&
                        d.get<std::string>().find_first_not_of("0123456789abcdef") == std::string::npos;
        if (!ok) return fail(reason, "\"mapDigest\" is not 16 hex digits");
        out.mapDigest = d.get<std::string>();
    }
    if (!doc["map"].is_string() || !validMapName(doc["map"].get<std::string>()))
        return fail(reason, "\"map\" is not a map name (digits, '_', digits)");
    out.map = doc["map"].get<std::string>();
    if (!integerIn(doc["deal"], 0, 0xffffffffll, v)) return fail(reason, "\"deal\" is not a whole number 0..4294967295");
    out.deal = static_cast<uint32_t>(v);
    if (!integerIn(doc["score"], 0, kMaxScore, v)) return fail(reason, "\"score\" is not a whole number 0..10000");
    out.score = static_cast<int>(v);
    if (!finiteNumberIn(doc["elapsed"], 0, kMaxReplaySeconds, out.elapsed))
        return fail(reason, "\"elapsed\" is not a number of seconds");
    const json& events = doc["events"];
    if (!events.is_array()) return fail(reason, "\"events\" is not a list");
    if (events.size() > kMaxReplayEvents) return fail(reason, "more than " + std::to_string(kMaxReplayEvents) + " events");
    if (out.version >= 2) {
        const json& sh = doc["shuffles"];
        // every shuffle comes from an event (a shuffle, a pair or a redo), at most one each
        if (!sh.is_array() || sh.size() > events.size()) return fail(reason, "\"shuffles\" is not a list of at most one count per event");
        for (size_t i = 0; i < sh.size(); ++i) {
            if (!integerIn(sh[i], 1, kProofShuffles, v))
                return fail(reason, "shuffle " + std::to_string(i) + " is not a count of tries 1.." + std::to_string(kProofShuffles));
            out.shuffles.push_back(static_cast<int>(v));
        }
    }
    out.events.reserve(events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        const json& e = events[i];
        const std::string at = "event " + std::to_string(i);
        if (!e.is_object() || e.size() != 2 || !e.contains("t")) return fail(reason, at + " is not {\"t\":T, action}");
        Event ev;
        if (!finiteNumberIn(e["t"], 0, kMaxReplaySeconds, ev.t)) return fail(reason, at + ": \"t\" is not a number of seconds");
        bool known = false;
        for (Event::Kind k : {Event::Kind::Pair, Event::Kind::Undo, Event::Kind::Redo, Event::Kind::Hint, Event::Kind::Shuffle}) {
            if (!e.contains(eventKey(k))) continue;
            known = true;
            ev.kind = k;
            const json& a = e[eventKey(k)];
            if (k == Event::Kind::Pair) {
                long long x = 0, y = 0;
                if (!a.is_array() || a.size() != 2 || !integerIn(a[0], -1000000, 1000000, x) ||
                    !integerIn(a[1], -1000000, 1000000, y))
                    return fail(reason, at + ": \"pair\" is not two tile numbers");
                ev.a = static_cast<int>(x);
                ev.b = static_cast<int>(y);
            } else if (!(a.is_boolean() && a.get<bool>())) {
                return fail(reason, at + std::string(": \"") + eventKey(k) + "\" is not true");
            }
        }
        if (!known) return fail(reason, at + " has no action");
        out.events.push_back(ev);
    }
    return true;
}

bool FolderMaps::load(const std::string& name, std::vector<uint8_t>& bytes, std::string& reason) const {
    if (!validMapName(name)) {
        reason = "unknown map";
        return false;
    }
    std::string why;
    if (!readSmallFile(dir_ + "/map/" + name + ".map", bytes, why)) {
        reason = "unknown map " + name + " (" + why + ")";
        return false;
    }
    return true;
}

namespace {

// One re-play of the record, its shuffles taking the given tries (strict: exactly those). *made
// gets the tries every shuffle of the re-play took; *brokenAt the shuffle that broke the record
// (a count past a try that proves itself, or none left when strict), else -1.
ReplayCheck replayOnce(const Replay& r, const LevelMap& map, const std::vector<int>& tries, bool strict,
                       std::vector<int>* made = nullptr, int* brokenAt = nullptr) {
    ReplayCheck out;
    Play play = Play::replaying(map, r.map, static_cast<long>(r.deal), tries, strict);
    auto refuse = [&](size_t i, const std::string& why) {
        if (made) *made = play.board().shuffleTries();
        out = ReplayCheck();
        out.reason = "event " + std::to_string(i) + ": " + why;
        return out;
    };
    if (brokenAt) *brokenAt = -1;
    const int n = static_cast<int>(play.board().size());
    for (size_t i = 0; i < r.events.size(); ++i) {
        const Event& e = r.events[i];
        if (!play.setTime(e.t)) return refuse(i, "time running backwards");
        if (play.cleared()) return refuse(i, "illegal move: the board is already cleared");
        switch (e.kind) {
        case Event::Kind::Pair: {
            if (e.a < 0 || e.b < 0 || e.a >= n || e.b >= n) return refuse(i, "index out of range");
            const MoveError err = play.pair(e.a, e.b);
            if (err == MoveError::NotFree || err == MoveError::KindsDiffer) return refuse(i, describe(err));
            if (err != MoveError::None) return refuse(i, std::string("illegal move: ") + describe(err));
            break;
        }
        case Event::Kind::Undo:
            if (!play.undo()) return refuse(i, "illegal move: nothing to undo");
            break;
        case Event::Kind::Redo:
            if (!play.redo()) return refuse(i, "illegal move: nothing to redo");
            break;
        case Event::Kind::Hint: play.hint(); break;
        case Event::Kind::Shuffle:
            if (!play.shuffle()) return refuse(i, "illegal move: nothing to shuffle");
            break;
        }
        if (play.board().shufflesBroken()) {
            if (brokenAt) *brokenAt = static_cast<int>(play.board().shuffleTries().size()) - 1;
            return refuse(i, strict && play.board().shufflesFollowed() == tries.size()
                                 ? "a shuffle the record does not hold (\"shuffles\" has " + std::to_string(tries.size()) + ")"
                                 : "shuffle " + std::to_string(play.board().shuffleTries().size() - 1) +
                                       " takes more tries than the game does (an earlier one proves itself)");
        }
    }
    if (made) *made = play.board().shuffleTries();
    if (strict && play.board().shufflesFollowed() < tries.size()) {
        out.reason = "\"shuffles\" holds " + std::to_string(tries.size()) + " shuffles, the events make " +
                     std::to_string(play.board().shufflesFollowed());
        return out;
    }
    out.cleared = play.cleared();
    out.score = play.score();
    out.shuffles = play.board().shuffleTries();
    out.elapsed = play.cleared() ? play.clearTime() : r.elapsed;
    if (!play.cleared() && !r.events.empty() && r.elapsed < r.events.back().t) {
        out = ReplayCheck();
        out.reason = "time running backwards: \"elapsed\" lies before the last event";
        return out;
    }
    if (r.score != out.score) {
        const int given = r.score, events = out.score;
        out = ReplayCheck();
        out.reason = "score " + std::to_string(given) + " differs from the " + std::to_string(events) + " the events give";
        return out;
    }
    if (play.cleared() && std::fabs(r.elapsed - out.elapsed) > 1e-6) {
        const double given = r.elapsed, events = out.elapsed;
        out = ReplayCheck();
        out.reason = "elapsed " + formatDouble(given) + " differs from the " + formatDouble(events) + " the events give";
        return out;
    }
    out.valid = true;
    return out;
}

// A version-1 record: every shuffle past those fixed takes one try; when the re-play is refused,
// other counts are tried for the shuffles before the refusal, the last one first, depth first,
// within the re-plays left in *budget. *brokenAt: as replayOnce's.
ReplayCheck searchShuffles(const Replay& r, const LevelMap& map, const std::vector<int>& fixed, int* budget, int* brokenAt) {
    std::vector<int> made;
    --*budget;
    const ReplayCheck c = replayOnce(r, map, fixed, false, &made, brokenAt);
    if (c.valid || *brokenAt >= 0 || made.size() > static_cast<size_t>(kMaxReplaySearchShuffles)) return c;
    for (size_t j = made.size(); j-- > fixed.size() && *budget > 0;) {
        for (int k = 2; k <= kProofShuffles && *budget > 0; ++k) {
            std::vector<int> tries(made.begin(), made.begin() + static_cast<std::ptrdiff_t>(j));
            tries.push_back(k);
            int broken = -1;
            const ReplayCheck d = searchShuffles(r, map, tries, budget, &broken);
            if (d.valid) return d;
            if (broken == static_cast<int>(j)) break;   // a try before k proves itself, so before any larger k too
        }
    }
    return c;
}

}  // namespace

ReplayCheck checkReplay(const Replay& r, const LevelMap& map) {
    const std::string digest = digestOf(map);
    if (!r.mapDigest.empty() && r.mapDigest != digest) {
        ReplayCheck out;
        out.reason = "map " + r.map + " is not the map the play was made on (" + r.mapDigest + "; this one is " + digest + ")";
        return out;
    }
    ReplayCheck c;
    if (r.version >= 2) {
        c = replayOnce(r, map, r.shuffles, true);
    } else {
        int budget = kMaxReplaySearch, broken = -1;
        c = searchShuffles(r, map, {}, &budget, &broken);
    }
    if (c.valid) c.mapDigest = digest;
    return c;
}

ReplayCheck checkReplay(std::string_view json, const MapSource& maps) {
    ReplayCheck out;
    Replay r;
    if (!parseReplay(json, r, out.reason)) return out;
    std::vector<uint8_t> bytes;
    if (!maps.load(r.map, bytes, out.reason)) return out;
    LevelMap map;
    std::string why;
    if (!LevelMap::read(bytes.data(), bytes.size(), map, why)) {
        out.reason = "unknown map " + r.map + " (refused: " + why + ")";
        return out;
    }
    try {
        return checkReplay(r, map);
    } catch (const std::exception& e) {   // only an allocation failure can get here
        out = ReplayCheck();
        out.reason = std::string("cannot be checked: ") + e.what();
        return out;
    }
}

Replay upgraded(const Replay& replay, const ReplayCheck& check) {
    Replay r = replay;
    r.version = kReplayVersion;
    r.shuffles = check.shuffles;
    r.mapDigest = check.mapDigest;
    return r;
}

std::string toJson(const ReplayCheck& r) {
    if (!r.valid) return "{\"valid\":false,\"reason\":" + nlohmann::json(r.reason).dump(-1, ' ', false, json::error_handler_t::replace) + "}";
    return std::string("{\"valid\":true,\"cleared\":") + (r.cleared ? "true" : "false") +
           ",\"score\":" + std::to_string(r.score) + ",\"elapsed\":" + formatDouble(r.elapsed) + "}";
}

}  // namespace board
