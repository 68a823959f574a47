#pragma once
// The timeline of a layout file: tracks of keyframes, each animating one property of the node at a
// path of names under the node the timeline runs on. Playing shows the start frame at once and then
// advances one frame per 1/fps s; reaching the end frame calls the last-frame callback, once per
// pass when looping (at most once per step). Time is kept in double so that frame k comes exactly k/fps s after the start.
#include <functional>
#include <string>
#include <vector>

#include "engine/action/Action.h"
#include "engine/core/Types.h"

namespace eng { class Node; }

namespace eng::ui {

struct TimelineKey {
    int frame = 0;
    bool tween = false;                                     // interpolate towards the next key
    bool flag = false;                                      // visible
    std::string text;                                       // frame (sprite frame or picture name)
    float v[3] = {0, 0, 0};                                 // position, scale, rotation, opacity, colour
};

struct TimelineTrack {
    enum class Property { Visible, Frame, Position, Scale, Rotation, Opacity, Color };
    std::string node;                                       // "" the target itself, "a/b" a descendant
    Property property = Property::Visible;
    std::vector<TimelineKey> keys;                          // sorted by frame, no duplicates
};

struct TimelineData {
    int duration = 0;                                       // the last frame number
    float fps = 60;
    std::vector<TimelineTrack> tracks;
};

class ActionTimeline : public Action {
public:
    static ActionTimeline* create(const TimelineData& data);

    void gotoFrameAndPlay(int start, bool loop);            // to the last frame
    void gotoFrameAndPlay(int start, int end, bool loop);
    void gotoFrameAndPause(int frame);
    void pause();
    void resume();
    int getCurrentFrame() const { return current_; }
    int getStartFrame() const { return start_; }
    int getEndFrame() const { return end_; }
    int getDuration() const { return data_.duration; }
    bool isPlaying() const { return playing_; }
    bool isLooping() const { return loop_; }
    void setLastFrameCallFunc(std::function<void()> fn) { lastFrameCallback_ = std::move(fn); }
    void clearLastFrameCallFunc() { lastFrameCallback_ = nullptr; }
    const TimelineData& getData() const { return data_; }

    // Applies every track's value at `frame` to the target (no-op without a target).
    void applyFrame(int frame);

    // Action
    ActionTimeline* clone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;

private:
    Node* resolve(const std::string& path);
    TimelineData data_;
    std::function<void()> lastFrameCallback_;
    int start_ = 0, end_ = 0, current_ = 0;
    bool playing_ = false, loop_ = false;
    double elapsed_ = 0;                                    // since the start frame was shown
    long long advancedBefore_ = 0;                          // frames advanced at the last step
    std::vector<std::string> reportedMissing_;
};

}  // namespace eng::ui
