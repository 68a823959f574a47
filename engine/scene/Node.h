#pragma once
// The scene-graph node. A node has a position in its parent, a normalised anchor point inside its
// content box, scale, clockwise rotation, colour, opacity and visibility, and children kept sorted
// by (local z, order of arrival). Drawing visits children with negative z first, then the node
// itself, then the rest. A node only takes part in the frame (actions, schedules, input) while it is
// in the running scene.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/FrameRequest.h"
#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace eng {

class Action;
class Renderer;
class Scene;

class Node : public Ref {
public:
    static Node* create();                                  // autoreleased; nullptr when init() fails
    virtual bool init();
    ~Node() override;

    // geometry
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    virtual void setAnchorPoint(const Vec2& anchor);        // normalised, 0..1 of the content size
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    virtual const Size& getContentSize() const { return contentSize_; }
    // Layers and scenes place their bottom-left corner at the position whatever the anchor.
    void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; changed(); }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; changed(); }
    void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; changed(); }
    void setScaleX(float sx) { scaleX_ = sx; changed(); }
    void setScaleY(float sy) { scaleY_ = sy; changed(); }
    float getScale() const { return scaleX_; }              // the x scale when the two differ
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float degrees) { rotation_ = degrees; changed(); }   // clockwise
    float getRotation() const { return rotation_; }

    Rect getBoundingBox() const;                            // in the parent's space, scale and rotation applied
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;        // through every ancestor
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;   // nodePoint relative to the anchor point
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;

    // look
    virtual void setColor(const Color3B& color) { color_ = color; changed(); }
    const Color3B& getColor() const { return color_; }
    const Color3B& getDisplayedColor() const;               // tinted by ancestors that cascade colour
    virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; changed(); }
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const;                    // times the displayed opacity of a cascading parent
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; changed(); }   // default on
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool on) { cascadeColor_ = on; changed(); }       // default off
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    virtual void setVisible(bool visible) { visible_ = visible; changed(); }
    bool isVisible() const { return visible_; }

    // tree
    virtual void addChild(Node* child);                     // at the z the child already has
    virtual void addChild(Node* child, int localZ);
    virtual void addChild(Node* child, int localZ, int tag);
    virtual void addChild(Node* child, int localZ, const std::string& name);
    Node* getChildByName(const std::string& name) const;    // direct children only
    Node* getChildByTag(int tag) const;                     // direct children only
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // A new z re-sorts the node among its siblings; it goes after the siblings already at that z.
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    virtual void cleanup();                                 // stops actions, schedules and listeners of the subtree
    Scene* getScene() const;                                // the scene at the root of this node's tree, or nullptr

    // life cycle; overrides call the base first
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    bool isRunning() const { return running_; }

    // actions and schedules
    Action* runAction(Action* action);                      // returns the action
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;
    void scheduleUpdate();                                  // update(dt) every frame while running
    void unscheduleUpdate();
    virtual void update(float dt);
    // interval 0: every frame; a repeated key replaces the earlier schedule of that key.
    void schedule(std::function<void(float)> fn, float interval, const std::string& key);
    void scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;

    // drawing: visit() computes the world transform and displayed colour, then draws in z order
    virtual void visit(Renderer* renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
                       const Color3B& parentColor);
    virtual void draw(Renderer* renderer, const AffineTransform& nodeToWorld);   // default: nothing

    void* getUserData() const { return userData_; }
    void setUserData(void* data) { userData_ = data; }

    static constexpr int INVALID_TAG = -1;

protected:
    Node();
    // What is drawn changed: a node on the stage asks for the next frame to be drawn.
    void changed() const {
        if (running_) frames::request();
    }
    void insertChild(Node* child, int localZ);
    void sortChild(Node* child);
    // What visit() last computed, for draw().
    uint8_t visitOpacity_ = 255;
    Color3B visitColor_;

private:
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    bool ignoreAnchor_ = false;
    Color3B color_;
    mutable Color3B displayedColor_;
    uint8_t opacity_ = 255;
    bool cascadeOpacity_ = true, cascadeColor_ = false;
    bool visible_ = true;
    bool running_ = false;
    int localZ_ = 0;
    uint64_t arrival_ = 0;
    int tag_ = INVALID_TAG;
    std::string name_;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;                           // retained
    void* userData_ = nullptr;
    bool hadActions_ = false, hadSchedules_ = false;        // what the destructor must unregister
};

}  // namespace eng
