/*
 * Draws a month of daily results and starts today's deal. The month on show is held in shownYear
 * and shownMonth, set to the current one in init; the arrows change them and call fillMonth, which
 * rebuilds the grid from Stats. The play button stores the deal's round, stage and date, then asks
 * the delegate for the scene.
 */
#include "PopupDaily.h"

#include "Daily.h"
#include "GameData.h"
#include "NodeUtil.h"
#include "NuvSound.h"
#include "SceneCreate.h"
#include "Stats.h"
#include "Texts.h"

namespace {
const eng::Color3B kInk{62, 44, 32};
const eng::Color3B kJade{29, 100, 80};
const eng::Color3B kWood{124, 80, 48};
const eng::Color3B kGold{196, 130, 20};
const eng::Color3B kFaint{176, 160, 140};

// seven columns of days, Monday first, under a row of weekday names
constexpr float kFirstX = 302, kStepX = 70, kHeadY = 466, kFirstY = 434, kStepY = 32;
// how far back the arrows go
constexpr int kMonthsBack = 24;

eng::ui::Text* label(eng::Node* parent, const std::string& s, float x, float y, float size, const eng::Color3B& c,
                     const std::string& name) {
    eng::ui::Text* t = eng::ui::Text::create(s, "", size);
    if (!t || !parent) return t;
    t->setTextColor(c);
    t->setAnchorPoint(eng::Vec2{0.5f, 0.5f});
    t->setPosition(x, y);
    parent->addChild(t, 1, name);
    return t;
}

// Counts months on one line, so that paging and comparing cross a year's end without special
// cases. March 2024 is 2024 * 12 + 2 = 24290; dividing by 12 gives back 2024, and the remainder 2
// plus 1 gives month 3.
int monthIndex(int year, int month) { return year * 12 + month - 1; }
}  // namespace

PopupDaily* PopupDaily::createPopup() { return createPopupNode<PopupDaily>(); }

bool PopupDaily::init() {
    if (!NuvPopup::init()) return false;
    popupType = 8;
    panel = loadLayout("csb/popupDaily.csb");
    const daily::Date today = daily::today();
    shownYear = today.year;
    shownMonth = today.month;
    return true;
}

void PopupDaily::onEnter() {
    NuvPopup::onEnter();
    const int slot = GameData::getInstance()->languageIndex;
    setNodeText(find("txtTitle"), texts::get(texts::DAILY_CHALLENGE, slot));
    fillMonth();
}

void PopupDaily::fillMonth() {
    const int slot = GameData::getInstance()->languageIndex;
    const Stats* stats = Stats::getInstance();
    const daily::Date today = daily::today();
    setNodeText(find("txtMonth"), texts::monthYear(shownYear, shownMonth, slot));
    const int shown = monthIndex(shownYear, shownMonth), now = monthIndex(today.year, today.month);
    // The back arrow goes once the month shown is 24 before the current one, and the forward arrow
    // goes at the current month. These arrows alone keep paging in range, as touchUp ignores
    // hidden buttons but checks no limits.
    if (eng::Node* prev = find("btnPrev")) prev->setVisible(shown > now - kMonthsBack);
    if (eng::Node* next = find("btnNext")) next->setVisible(shown < now);

    eng::Node* grid = find("ndGrid");
    if (grid) {
        // The old month's labels and stars must go first, or the new ones would be drawn over
        // them.
        grid->removeAllChildren();
        for (int d = 0; d < 7; ++d)
            label(grid, texts::weekday(d, slot), kFirstX + kStepX * d, kHeadY, 18, kWood, strFormat("wd%d", d));
        const daily::Date first{shownYear, shownMonth, 1};
        const int lead = daily::weekday(first);
        const long todayNumber = daily::daysFromCivil(today);
        for (int day = 1; day <= daily::daysInMonth(shownYear, shownMonth); ++day) {
            // Cells count from 0 at the top left, after the lead days before the 1st. With a lead
            // of 2, day 15 is cell 16: column 2, row 2, so x = 302 + 140 = 442 and y = 434 - 64 =
            // 370.
            const int at = lead + day - 1;
            const float x = kFirstX + kStepX * (at % 7), y = kFirstY - kStepY * (at / 7);
            const daily::Date date{shownYear, shownMonth, day};
            const int result = stats->dailyResult(date);   // stars + 1, or 0
            const long number = daily::daysFromCivil(date);
            // The order decides: today stays gold even when it is done, and only past days show
            // jade for done or ink for not done.
            const eng::Color3B colour = number > todayNumber ? kFaint : number == todayNumber ? kGold
                                        : result ? kJade : kInk;
            // A finished day's number moves 16 to the left to make room for its stars.
            label(grid, strFormat("%d", day), x - (result ? 16 : 0), y, 20, colour, strFormat("day%d", day));
            if (!result) continue;
            // the day's stars, small, beside its number
            for (int s = 0; s < 3; ++s) {
                // A result of 3 means two stars, so s = 0 and 1 are lit and s = 2 is not. A day
                // finished without stars has result 1 and shows three unlit ones.
                eng::Sprite* star = addFrameSprite(grid, s < result - 1 ? "img/star_small_on.png" : "img/star_small_off.png",
                                                   eng::Vec2{x + 4 + 13 * s, y}, 2, strFormat("star%d_%d", day, s));
                if (star) star->setScale(0.62f);
            }
        }
    }
    setNodeText(find("txtStreak"), strFormat("%s: %d", texts::get(texts::DAY_STREAK, slot), stats->dailyStreak(today)));
    // Only the button's title depends on this; playToday runs the same way on a finished day.
    const bool done = stats->dailyResult(today) > 0;
    if (eng::Node* play = find("btnDailyPlay")) {
        if (auto* button = dynamic_cast<eng::ui::Button*>(play))
            button->setTitleText(texts::get(done ? texts::DONE : texts::PLAY, slot));
    }
}

void PopupDaily::touchDown(const eng::Vec2& point) {
    for (const char* name : {"btnBack", "btnPrev", "btnNext", "btnDailyPlay"}) {
        eng::Node* b = find(name);
        if (b && b->isVisible() && bContainPoint(b, point)) {
            b->setScale(0.9f);
            return;
        }
    }
}

void PopupDaily::touchUp(const eng::Vec2& point) {
    setScale({"btnBack", "btnPrev", "btnNext", "btnDailyPlay"}, 1.0f);
    NuvSound* sound = NuvSound::getInstance();
    auto hit = [&](const char* name) {
        eng::Node* b = find(name);
        return b && b->isVisible() && bContainPoint(b, point);
    };
    if (hit("btnBack")) {
        sound->playSoundEffect("snd/btn.mp3");
        closePopup();
    } else if (hit("btnPrev") || hit("btnNext")) {
        sound->playSoundEffect("snd/btn.mp3");
        // From January 2024, index 24288, one step back gives 24287, which splits into year 2023
        // and month 12.
        int index = monthIndex(shownYear, shownMonth) + (hit("btnNext") ? 1 : -1);
        shownYear = index / 12;
        shownMonth = index % 12 + 1;
        fillMonth();
    } else if (hit("btnDailyPlay")) {
        sound->playSoundEffect("snd/btn.mp3");
        playToday();
    }
}

// The date is asked for again here, whatever month is on show. Round, stage and active date are
// all set before moveScene, so they are in place when the delegate acts.
void PopupDaily::playToday() {
    const daily::Date today = daily::today();
    const daily::Deal deal = daily::dealOf(today);
    GameData* data = GameData::getInstance();
    data->roundIndex = deal.round;
    data->stageIndex = deal.stage;
    daily::setActiveDate(daily::formatDate(today));
    moveScene(5);
}
