/*
 * Ties the option rows of a popup's layout to the settings in GameData. A release flips a check
 * box or steps an index there directly, then brings the row's look into line with the new value.
 * Attach must come first, since the hit tests go through the popup it stores, and enter must
 * follow before the previews can move. Leaving reports the touched previews and saves the options.
 */
#include "OptionRows.h"

#include "GameData.h"
#include "NodeUtil.h"
#include "NuvPopup.h"
#include "NuvSound.h"

namespace {
const char* const kArrows[] = {"btnThemeL", "btnThemeR", "btnTileL", "btnTileR"};

void setChecked(eng::Node* node, bool on) {
    if (auto* box = dynamic_cast<eng::ui::CheckBox*>(node)) box->setSelected(on);
}
}  // namespace

// Clears the touched flags as well, so leave reports only what was set since this call.
void OptionRows::attach(NuvPopup* popup, eng::Node* node) {
    popup_ = popup;
    node_ = node;
    themeTouched = tileTouched = false;
}

eng::Node* OptionRows::find(const char* name) const { return childNamed(node_, name); }

void OptionRows::enter() {
    setBgm();
    setSound();
    setAutoZoom();
    // The timelines are kept so that setTheme and setTile can move the previews later; both skip a
    // null one.
    themeTimeline = playTimeline(find("ndTheme"), "csb/ndTheme.csb", 0, 0, false);
    tileTimeline = playTimeline(find("ndTile"), "csb/ndTile.csb", 0, 0, false);
}

void OptionRows::setBgm() { setChecked(find("cbBgm"), GameData::getInstance()->bgmOn); }
void OptionRows::setSound() { setChecked(find("cbSnd"), GameData::getInstance()->soundOn); }
void OptionRows::setAutoZoom() { setChecked(find("cbZoom"), GameData::getInstance()->autoZoom); }

// The index wraps at both ends: from 0 a delta of -1 gives kThemes - 1, and from there +1 gives 0.
// A delta of 0 keeps a valid index and just brings the preview to it, as OptionsPopup does on
// entering. The index doubles as the timeline's frame number, so frames and themes must stay in
// the same order.
void OptionRows::setTheme(int delta) {
    int& theme = GameData::getInstance()->themeIndex;
    theme += delta;
    if (theme < 0) theme = GameData::kThemes - 1;
    else if (theme >= GameData::kThemes) theme = 0;
    if (themeTimeline) themeTimeline->gotoFrameAndPlay(theme, theme, false);
    themeTouched = true;
}

void OptionRows::setTile(int delta) {
    int& tile = GameData::getInstance()->tileIndex;
    tile += delta;
    if (tile < 0) tile = GameData::kTileSets - 1;
    else if (tile >= GameData::kTileSets) tile = 0;
    if (tileTimeline) tileTimeline->gotoFrameAndPlay(tile, tile, false);
    tileTouched = true;
}

void OptionRows::pressArrows(const eng::Vec2& point) const {
    for (const char* name : kArrows) {
        eng::Node* b = find(name);
        if (popup_->bContainPoint(b, point)) {
            b->setScale(0.9f);
            return;
        }
    }
}

void OptionRows::restoreArrows() const {
    for (const char* name : kArrows)
        if (eng::Node* b = find(name)) b->setScale(1.0f);
}

// Changes the setting but leaves the arrow's size alone; restoreArrows undoes the pressed look.
bool OptionRows::releaseArrows(const eng::Vec2& point) {
    struct Row { const char* name; bool theme; int delta; };
    static const Row rows[] = {{"btnTileL", false, -1}, {"btnTileR", false, 1}, {"btnThemeR", true, 1}, {"btnThemeL", true, -1}};
    for (const Row& row : rows) {
        if (!popup_->bContainPoint(find(row.name), point)) continue;
        NuvSound::getInstance()->playSoundEffect("snd/btn.mp3");
        if (row.theme) setTheme(row.delta);
        else setTile(row.delta);
        return true;
    }
    return false;
}

bool OptionRows::releaseChecks(const eng::Vec2& point) {
    GameData* data = GameData::getInstance();
    NuvSound* sound = NuvSound::getInstance();
    if (popup_->bContainPoint(find("cbBgm"), point)) {
        data->bgmOn = !data->bgmOn;
        // Music follows the new value at once, so the flag is flipped before it is read here.
        if (data->bgmOn) sound->playSoundBgm("snd/bgm.mp3", true);
        else sound->stopSoundBgm();
        setBgm();
        return true;
    }
    if (popup_->bContainPoint(find("cbSnd"), point)) {
        data->soundOn = !data->soundOn;
        sound->playSoundEffect("snd/btn.mp3");   // heard only when sound was just switched on
        setSound();
        return true;
    }
    if (popup_->bContainPoint(find("cbZoom"), point)) {
        sound->playSoundEffect("snd/btn.mp3");
        data->autoZoom = !data->autoZoom;
        setAutoZoom();
        return true;
    }
    return false;
}

// One event per preview carries the final index, however many steps led there: going from theme 0
// through 1 to 2 logs only theme2.
void OptionRows::leave() {
    GameData* data = GameData::getInstance();
    if (themeTouched) popup_->googleAnalyticsEvent("theme", "change", strFormat("theme%d", data->themeIndex), 1);
    if (tileTouched) popup_->googleAnalyticsEvent("tile", "change", strFormat("tile%d", data->tileIndex), 1);
    data->saveOption();
}
