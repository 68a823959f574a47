/*
 * Stores a finished play and then presents it. onEnter calls recordClear first, fills the texts
 * with the result and the bests, and starts a chain of delayed playStar calls that reveal the
 * stars. An active daily date changes the path throughout: the stage table is left alone, the
 * bests come from Stats, another submission is made and two buttons are hidden. touchUp picks the
 * next scene from the button under the lifted finger. Score, stars, stage and counters are shared
 * through the GameData singleton.
 */
#include "PopupResult.h"

#include "Daily.h"
#include "GameData.h"
#include "MainGame.h"
#include "NodeUtil.h"
#include "NuvAdmob.h"
#include "NuvPlayService.h"
#include "NuvSound.h"
#include "SceneCreate.h"
#include "Stats.h"
#include "Texts.h"

namespace {
// which star node the reveal shows, by stars earned (rows) and step (columns); -1 ends it
const int kRevealOrder[4][4] = {{-1, -1, -1, -1}, {0, -1, -1, -1}, {1, 2, -1, -1}, {1, 2, 0, -1}};
}  // namespace

PopupResult* PopupResult::createPopup() { return createPopupNode<PopupResult>(); }

bool PopupResult::init() {
    if (!NuvPopup::init()) return false;
    popupType = 4;
    starStep = 0;
    // A layout without "popup" leaves panel null, and playParticle then shows no burst.
    panel = childNamed(loadLayout("csb/popupResult.csb"), "popup");
    return true;
}

// Raises the stage's entry in stageState, opens the stage after it and saves both with the bests.
// onEnter calls this before it reads the bests for the labels.
void PopupResult::recordClear() {
    // a daily challenge keeps its own result (the statistics hold it) and leaves the stage's alone
    if (!daily::activeDate().empty()) return;
    GameData* data = GameData::getInstance();
    const int r = data->roundIndex, s = data->stageIndex;
    // Six rounds of 72 stages; an index outside them would read and write beyond the table.
    if (r < 0 || r > 5 || s < 0 || s > 71) return;
    const int cur = data->stageState[r][s];
    // A clear is stored as stars + 3 and only ever raised. One star gives 4, a later play with
    // three gives 6, and a play with two after that leaves the 6 in place.
    if (data->playStars + 3 > cur) {
        if (data->playStars == 2) {
            data->starCounter += 1;
            data->saveStar();
        }
        data->stageState[r][s] = static_cast<signed char>(data->playStars + 3);
    }
    // Only a next stage in state 1 moves to 2, so one that was already cleared (3 or more) keeps
    // its stars. Stage 71 is the last and has none after it.
    if (s + 1 <= 71 && data->stageState[r][s + 1] == 1) data->stageState[r][s + 1] = 2;
    data->saveBestTime(r, s);
    data->saveBestScore(r, s);
    data->saveStage();
}

void PopupResult::onEnter() {
    NuvPopup::onEnter();
    GameData* data = GameData::getInstance();
    const int r = data->roundIndex, s = data->stageIndex;
    showBanner();
    recordClear();
    int stars = data->playStars;
    // An odd star count is shown as 0, which keeps the frame number below within 0 to 3.
    if (stars < 0 || stars > 3) stars = 0;
    // First and last frame are the same, so the title rests on the one frame that belongs to the
    // star count: two stars show frame 2.
    playTimeline(find("ndTitle"), "csb/ndResultTxt.csb", stars, stars, false);
    // the title by the stars, kept clear of the deal's label at the top right
    const int slot = data->languageIndex;
    // All four title texts are filled, whichever the frame shows. RESULT_0 + i needs the four
    // result ids to stay consecutive in texts::Id.
    for (int i = 0; i < 4; ++i)
        setNodeTextFitted(childNamed(find("ndTitle"), strFormat("t%d", i)),
                          texts::get(static_cast<texts::Id>(texts::RESULT_0 + i), slot), 186);
    setNodeTextFitted(find("txtScoreLabel"), texts::get(texts::SCORE, slot), 180);
    setNodeTextFitted(find("txtTimeLabel"), texts::get(texts::TIME, slot), 180);
    for (const char* best : {"txtBestScoreLabel", "txtBestTimeLabel"})
        setNodeTextFitted(find(best), texts::get(texts::BEST, slot), 100);
    setNodeText(find("txtScore"), strFormat("%d", data->playScore));
    setNodeText(find("txtTime"), data->playTimeText);
    daily::Date day;
    // Without a date that parses, the bests of the stage are shown instead.
    if (daily::parseDate(daily::activeDate(), day)) {
        // a daily challenge's bests are the day's own
        const Stats* stats = Stats::getInstance();
        // Tenths are rounded to the nearest second: 754 gives 75 and reads "01:15", 755 gives 76
        // and reads "01:16".
        const int tenths = stats->dailyBestTenths(day), seconds = (tenths + 5) / 10;
        setNodeText(find("txtBestScore"), strFormat("%d", stats->dailyBestScore(day)));
        setNodeText(find("txtBestTime"), strFormat("%02d:%02d", seconds / 60, seconds % 60));
    } else {
        setNodeText(find("txtBestScore"), strFormat("%d", data->getBestScore(r, s)));
        setNodeText(find("txtBestTime"), data->getBestTime(r, s));
    }
    // The first star waits 0.3 s; from then on playStar schedules itself.
    runAction(eng::Sequence::create(eng::DelayTime::create(0.3f), eng::CallFunc::create([this] { playStar(); })));
    // Counts results towards the rating prompt until the player has agreed to rate.
    if (!data->reviewDone) {
        data->reviewCounter += 1;
        data->saveReview();
    }
    // The clear is on disk at once: a program killed while this popup shows keeps it.
    data->saveFlush();
    if (const MainGame* play = dynamic_cast<const MainGame*>(popupDelegate)) setNodeText(find("txtDeal"), play->dealLabel());
    if (daily::activeDate().empty()) NuvPlayService::getInstance()->submitLeaderBoard(r);
    else NuvPlayService::getInstance()->submitDaily(daily::activeDate());
    // after a daily challenge there is no next stage: the menu leads back to the rounds
    // (and the replay is already the day's deal)
    if (!daily::activeDate().empty())
        for (const char* name : {"btnNext", "btnSameDeal"})
            if (eng::Node* b = find(name)) b->setVisible(false);
}

void PopupResult::onExit() { NuvPopup::onExit(); }

// Shows one star and books the next call, with starStep as the place in the row of kRevealOrder.
// Two stars run through ndStar1 and ndStar2, then the third call reads -1 and the chain ends.
void PopupResult::playStar() {
    int stars = GameData::getInstance()->playStars;
    // Both values index a 4 by 4 table, so anything outside 0 to 3 stops the reveal.
    if (stars < 0 || stars > 3 || starStep < 0 || starStep > 3) return;
    const int which = kRevealOrder[stars][starStep];
    if (which < 0) return;
    eng::Node* node = find(strFormat("ndStar%d", which));
    if (eng::ui::ActionTimeline* timeline = node ? eng::ui::CSLoader::createTimeline("csb/ndStar.csb") : nullptr) {
        node->runAction(timeline);
        // The burst waits for the star's own animation to reach its last frame.
        timeline->setLastFrameCallFunc([this, node] { playParticle(node); });
        timeline->gotoFrameAndPlay(0, false);
    }
    // The step advances even when the star or its timeline is missing, so the remaining stars
    // still appear.
    starStep += 1;
    runAction(eng::Sequence::create(eng::DelayTime::create(0.15f), eng::CallFunc::create([this] { playStar(); })));
}

void PopupResult::playParticle(eng::Node* node) {
    if (!node || !panel) return;
    eng::ParticleSystemQuad* burst = eng::ParticleSystemQuad::create("effect/particle_texture-4.plist");
    if (!burst) return;
    // The star's position is taken unconverted, so it is read in the panel's coordinates.
    burst->setPosition(node->getPosition());
    burst->resetSystem();
    burst->setScale(0.4f);
    panel->addChild(burst, 1);
}

void PopupResult::touchDown(const eng::Vec2& point) {
    pressButton({"btnMenu", "btnReplay", "btnSameDeal", "btnNext"}, point);
}

void PopupResult::touchUp(const eng::Vec2& point) {
    setScale({"btnMenu", "btnReplay", "btnSameDeal", "btnNext"}, 1.0f);
    GameData* data = GameData::getInstance();
    NuvSound* sound = NuvSound::getInstance();
    NuvAdmob* ads = NuvAdmob::getInstance();
    // Built before any branch resets runPlayCount, so the events report the count as it was.
    const std::string label = strFormat("cnt%d_%d", data->totalPlayCount, data->runPlayCount);
    // Kept in a variable because the menu branch clears the active date and must still know
    // afterwards which scene to choose.
    const bool isDaily = !daily::activeDate().empty();
    // onEnter hides this button and btnSameDeal after a daily challenge, so both are tested for
    // visibility as well as for the hit.
    eng::Node* next = find("btnNext");
    if (bContainPoint(find("btnMenu"), point)) {
        googleAnalyticsEvent("game", "result", label, 1);
        sound->playSoundEffect("snd/btn.mp3");
        ads->showPopupAdmob("gameover");
        data->runPlayCount = 0;
        if (isDaily) daily::setActiveDate("");
        moveScene(isDaily ? 3 : 4);
    } else if (bContainPoint(find("btnReplay"), point)) {
        sound->playSoundEffect("snd/btn.mp3");
        ads->showPopupAdmob("gameover");
        // The active date is not cleared here, so replaying a daily challenge stays within that
        // day.
        moveScene(5);
    } else if (eng::Node* same = find("btnSameDeal"); same && same->isVisible() && bContainPoint(same, point)) {
        // the same deal again: same map, same deal number, a play of its own
        sound->playSoundEffect("snd/btn.mp3");
        ads->showPopupAdmob("gameover");
        // The deal is requested ahead of moveScene, so that the request already stands when the
        // next play is made.
        if (const MainGame* play = dynamic_cast<const MainGame*>(popupDelegate)) MainGame::requestDeal(play->dealSetup().deal);
        moveScene(5);
    } else if (next && next->isVisible() && bContainPoint(next, point)) {
        sound->playSoundEffect("snd/btn.mp3");
        ads->showPopupAdmob("gameover");
        data->stageIndex += 1;
        // The index has already been raised: from stage 70 it is 71 and play goes on, from 71 it
        // is 72 and the round is over.
        if (data->stageIndex <= 71) {
            moveScene(5);
        } else {
            googleAnalyticsEvent("game", "roundend", label, 1);
            data->runPlayCount = 0;
            moveScene(3);
        }
    }
}
