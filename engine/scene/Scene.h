#pragma once
// The root of a tree the director runs. Its content size is the visible size.
#include "engine/scene/Node.h"

namespace eng {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

protected:
    Scene() = default;
};

}  // namespace eng
