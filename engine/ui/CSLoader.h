#pragma once
// Reads layout files (.csb: our JSON layout format, see docs/csb-format.md). The reader is strict:
// an unknown key, an unknown node type or a value of the wrong kind is an error that names the file
// and the node's path ("csb/Title.csb: root/btnStart: unknown key \"positon\""); the file then gives
// no node at all. Sprite frames and pictures that are missing only log a line; the node stays.
#include <string>
#include <string_view>

namespace eng { class Node; }

namespace eng::ui {

class ActionTimeline;
struct TimelineData;

class CSLoader {
public:
    static Node* createNode(const std::string& file);                  // nullptr and a log line on failure
    static ActionTimeline* createTimeline(const std::string& file);    // nullptr and a log line on failure

    // The same from text already in memory; `fileForLog` names it in log lines.
    static Node* createNodeFromText(std::string_view json, const std::string& fileForLog);
    static ActionTimeline* createTimelineFromText(std::string_view json, const std::string& fileForLog);

    // Checks the whole file (tree and timeline) without building nodes or loading pictures; the
    // fuzzer and the tools use it. False and *error set when malformed.
    static bool validate(std::string_view json, std::string* error);

    static constexpr size_t kMaxBytes = 8u << 20;
    static constexpr int kMaxDepth = 64;                    // node nesting
    static constexpr int kMaxProjectDepth = 8;              // layouts inside layouts
};

}  // namespace eng::ui
