/*
 * Plays keyframe tracks on the target and the named nodes below it. step() turns elapsed seconds
 * into a whole frame number between start_ and end_, and applyFrame() writes that frame's values
 * to the nodes; the goto functions choose a frame directly and use the same applyFrame(). A
 * property stays untouched until the frame reaches its track's first key. The action never reports
 * itself done, so it has to be stopped from outside.
 */
#include "engine/ui/ActionTimeline.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ImageView.h"

namespace eng::ui {

ActionTimeline* ActionTimeline::create(const TimelineData& data) {
    auto* t = new ActionTimeline();
    t->data_ = data;
    if (t->data_.fps <= 0) t->data_.fps = 60;
    t->end_ = t->data_.duration;
    t->autorelease();
    return t;
}

ActionTimeline* ActionTimeline::clone() const {
    ActionTimeline* t = create(data_);
    // The copy gets the data and the callback, but not the playing state or the current frame.
    t->lastFrameCallback_ = lastFrameCallback_;
    return t;
}

void ActionTimeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // Shows a frame that was chosen before there was a target, when applyFrame() had nothing to
    // write to.
    applyFrame(current_);
}

bool ActionTimeline::isDone() const { return false; }   // stays on its node to be played again

void ActionTimeline::gotoFrameAndPlay(int start, bool loop) { gotoFrameAndPlay(start, data_.duration, loop); }

void ActionTimeline::gotoFrameAndPlay(int start, int end, bool loop) {
    // The end is clamped first because it limits the start: with duration 60, a request for 70..90
    // becomes 60..60.
    end_ = std::clamp(end, 0, data_.duration);
    start_ = std::clamp(start, 0, end_);
    loop_ = loop;
    playing_ = true;
    elapsed_ = 0;
    advancedBefore_ = 0;
    current_ = start_;
    applyFrame(current_);
}

void ActionTimeline::gotoFrameAndPause(int frame) {
    playing_ = false;
    current_ = std::clamp(frame, 0, data_.duration);
    applyFrame(current_);
}

void ActionTimeline::pause() { playing_ = false; }

void ActionTimeline::resume() {
    if (current_ < end_ || loop_) playing_ = true;
}

void ActionTimeline::step(float dt) {
    if (!playing_ || dt <= 0) return;
    elapsed_ += dt;
    const long long span = end_ - start_;
    // Frames advanced since the start frame; the small epsilon keeps a frame boundary that the
    // clock lands on exactly from slipping to the next step.
    const long long advanced = static_cast<long long>(std::floor(elapsed_ * data_.fps + 1e-6));
    bool reachedEnd = false;
    if (!loop_) {
        if (advanced >= span) {
            current_ = end_;
            playing_ = false;
            reachedEnd = true;
        } else {
            current_ = start_ + static_cast<int>(advanced);
        }
    } else {
        // A pass shows start .. end, one frame each, then starts over; count the ends passed.
        const long long period = span + 1;
        // With start 0 and end 9, span is 9 and period 10: 9 to 18 frames advanced count one end,
        // 19 count two. Comparing with the previous step finds an end even when a long step jumps
        // over it; several ends in one step give one callback.
        auto endsUpTo = [&](long long x) { return x < span ? 0 : (x - span) / period + 1; };
        reachedEnd = endsUpTo(advanced) > endsUpTo(advancedBefore_);
        advancedBefore_ = advanced;
        current_ = start_ + static_cast<int>(advanced % period);
    }
    applyFrame(current_);
    if (reachedEnd && lastFrameCallback_) {
        auto keep = lastFrameCallback_;                     // the callback may replace itself
        keep();
    }
}

Node* ActionTimeline::resolve(const std::string& path) {
    // An empty path means the target itself, and "a/b" means child b of child a. The lookup is
    // repeated for each applied frame, so no pointer to a removed node is kept.
    Node* n = getTarget();
    if (!n || path.empty()) return n;
    size_t start = 0;
    while (n && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        n = n->getChildByName(part);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (!n && std::find(reportedMissing_.begin(), reportedMissing_.end(), path) == reportedMissing_.end()) {
        reportedMissing_.push_back(path);
        log("ActionTimeline: no node \"%s\" under \"%s\"; its track is skipped", path.c_str(),
            getTarget()->getName().c_str());
    }
    return n;
}

namespace {

void showFrame(Node* node, const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (auto* image = dynamic_cast<ImageView*>(node)) {
        image->loadTexture(name, frame ? TextureResType::PLIST : TextureResType::LOCAL);
        return;
    }
    auto* sprite = dynamic_cast<Sprite*>(node);
    if (!sprite) return;
    // Leaving an unchanged frame alone avoids resetting the content size each time the track is
    // applied.
    if (sprite->getSpriteFrame() && (sprite->getSpriteFrame() == frame)) return;
    if (!frame) {
        // Without a cached frame the name is taken as an image file; if that fails too, the sprite
        // keeps its picture.
        if (Texture2D* t = Director::getInstance()->getTextureCache()->addImage(name)) {
            if (sprite->getTexture() == t) return;
            frame = SpriteFrame::createWithTexture(t);
        }
    }
    if (frame) sprite->setSpriteFrame(frame);
}

// Rounds, then clamps: 127.5 becomes 128 and 300 becomes 255.
uint8_t byte(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

void ActionTimeline::applyFrame(int frame) {
    if (!getTarget()) return;
    for (const TimelineTrack& track : data_.tracks) {
        if (track.keys.empty() || track.keys.front().frame > frame) continue;   // before its first key
        // Finds the last key at or before the frame, which needs the keys in ascending frame
        // order. Among keys on the same frame the last one wins.
        size_t i = 0;
        while (i + 1 < track.keys.size() && track.keys[i + 1].frame <= frame) ++i;
        Node* node = resolve(track.node);
        if (!node) continue;
        const TimelineKey& k = track.keys[i];
        float v[3] = {k.v[0], k.v[1], k.v[2]};
        if (k.tween && i + 1 < track.keys.size()) {
            const TimelineKey& next = track.keys[i + 1];
            // The search stopped because next.frame is greater than frame, so the divisor is
            // positive and t stays below 1. Keys of 0 at frame 10 and 100 at frame 20 give 50 at
            // frame 15.
            const float t = static_cast<float>(frame - k.frame) / static_cast<float>(next.frame - k.frame);
            for (int c = 0; c < 3; ++c) v[c] = k.v[c] + (next.v[c] - k.v[c]) * t;
        }
        switch (track.property) {
        case TimelineTrack::Property::Visible: node->setVisible(k.flag); break;
        case TimelineTrack::Property::Frame: showFrame(node, k.text); break;
        case TimelineTrack::Property::Position: node->setPosition(v[0], v[1]); break;
        case TimelineTrack::Property::Scale: node->setScale(v[0], v[1]); break;
        case TimelineTrack::Property::Rotation: node->setRotation(v[0]); break;
        case TimelineTrack::Property::Opacity: node->setOpacity(byte(v[0])); break;
        case TimelineTrack::Property::Color: node->setColor(Color3B{byte(v[0]), byte(v[1]), byte(v[2])}); break;
        }
    }
}

}  // namespace eng::ui
