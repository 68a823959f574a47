#pragma once
// A node or scene that writes its life cycle and its drawing into a shared journal, with the frame
// each happened in, so that tests can assert on the order of things and on the exact frame.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using Journal = std::vector<std::string>;

inline uint64_t currentFrame() { return eng::Director::getInstance()->getTotalFrames(); }

template <class Base>
class Probed : public Base {
public:
    static Probed* create(const std::string& name, Journal* journal) {
        auto* p = new Probed();
        p->Base::init();
        p->setName(name);
        p->journal_ = journal;
        p->autorelease();
        return p;
    }
    ~Probed() override {
        if (deleted_) *deleted_ = true;
    }
    void onEnter() override {
        Base::onEnter();
        note("enter");
    }
    void onEnterTransitionDidFinish() override {
        Base::onEnterTransitionDidFinish();
        note("enterDone");
    }
    void onExitTransitionDidStart() override {
        Base::onExitTransitionDidStart();
        note("exitStart");
    }
    void onExit() override {
        Base::onExit();
        note("exit");
    }
    void draw(eng::Renderer* r, const eng::AffineTransform& t) override {
        Base::draw(r, t);
        drawnOpacity = this->visitOpacity_;
        drawnColor = this->visitColor_;
        if (journalDraws) note("draw");
    }
    // "name event" lines, or "name event @frame" with frames on.
    void note(const std::string& event) {
        if (!journal_) return;
        journal_->push_back(this->getName() + " " + event + (withFrames ? " @" + std::to_string(currentFrame()) : ""));
    }
    void watchDeletion(bool* flag) { deleted_ = flag; }

    bool journalDraws = false;
    bool withFrames = false;
    uint8_t drawnOpacity = 0;
    eng::Color3B drawnColor;

private:
    Probed() = default;
    Journal* journal_ = nullptr;
    bool* deleted_ = nullptr;
};

using ProbeNode = Probed<eng::Node>;
using ProbeScene = Probed<eng::Scene>;
