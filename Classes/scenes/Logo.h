// The splash: signs the player in, shows the logo for half a second and fades to the title.
#pragma once

#include "NuvLayer.h"

class Logo : public NuvLayer {
public:
    static Logo* create();
    static eng::Scene* createScene();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void finishLogo();
};
