/*
 * Builds the statistics table out of text widgets each time the popup enters. fillTable takes the
 * figures from Stats and the words from texts in the current language, and places each with cell
 * at a position worked out from the row and column. Touches go straight to the back button helpers
 * of the base class.
 */
#include "PopupStats.h"

#include "GameData.h"
#include "NodeUtil.h"
#include "SceneCreate.h"
#include "Stats.h"
#include "Texts.h"

namespace {
// Ink is for the row labels and the figures of the rounds, jade sets off the "All" column, and
// wood marks the heading row.
const eng::Color3B kInk{62, 44, 32};
const eng::Color3B kJade{29, 100, 80};
const eng::Color3B kWood{124, 80, 48};

// the table's geometry in the layout's units: a label column, then "All" and the six rounds
constexpr float kLabelX = 136, kFirstColumn = 452, kColumnStep = 66, kTopRow = 508, kRowStep = 25;

// Makes one text and adds it to parent under the given name. A left-aligned text is anchored at
// its left edge, so x is where it starts; otherwise x is its middle. Without a parent the text is
// returned unattached.
eng::ui::Text* cell(eng::Node* parent, const std::string& s, float x, float y, float size, const eng::Color3B& c,
                    eng::ui::TextHAlign align, const std::string& name) {
    eng::ui::Text* t = eng::ui::Text::create(s, "", size);
    if (!t || !parent) return t;
    t->setTextColor(c);
    t->setTextHorizontalAlignment(align);
    t->setAnchorPoint(eng::Vec2{align == eng::ui::TextHAlign::LEFT ? 0.0f : 0.5f, 0.5f});
    t->setPosition(x, y);
    parent->addChild(t, 1, name);
    return t;
}
}  // namespace

PopupStats* PopupStats::createPopup() { return createPopupNode<PopupStats>(); }

bool PopupStats::init() {
    if (!NuvPopup::init()) return false;
    popupType = 7;
    panel = loadLayout("csb/popupStats.csb");
    return true;
}

std::string PopupStats::clock(int tenths) {
    // Zero or less means no time recorded.
    if (tenths <= 0) return "-";
    // Rounds to the nearest second: 1254 tenths give 125 seconds, shown as "2:05".
    const int seconds = (tenths + 5) / 10;
    return strFormat("%d:%02d", seconds / 60, seconds % 60);
}

void PopupStats::onEnter() {
    NuvPopup::onEnter();
    fillTable();
}

void PopupStats::fillTable() {
    using texts::get;
    const int slot = GameData::getInstance()->languageIndex;
    setNodeText(find("txtTitle"), get(texts::STATISTICS, slot));
    eng::Node* table = find("ndTable");
    if (!table) return;
    // Clearing first keeps a second entry from stacking new texts on the old ones.
    table->removeAllChildren();
    const Stats* stats = Stats::getInstance();
    cell(table, get(texts::ROUND, slot), kLabelX, kTopRow, 20, kWood, eng::ui::TextHAlign::LEFT, "head");
    // Column 0 is "All" at x 452; columns 1 to 6 are the rounds, the last at 452 + 6 * 66 = 848.
    for (int c = 0; c < 7; ++c) {
        const std::string head = c == 0 ? std::string(get(texts::ALL, slot)) : strFormat("%d", c);
        cell(table, head, kFirstColumn + kColumnStep * c, kTopRow, 20, kWood, eng::ui::TextHAlign::CENTER,
             strFormat("head%d", c));
    }
    // The order here must match the case numbers of the switch below, or labels and figures no
    // longer belong together.
    const texts::Id rows[] = {texts::PLAYS, texts::CLEARS, texts::CLEAR_RATE, texts::STARS, texts::BEST_TIME,
                              texts::AVERAGE_TIME, texts::STREAK, texts::LONGEST_STREAK, texts::HINTS,
                              texts::SHUFFLES, texts::UNDOS};
    for (int r = 0; r < 11; ++r) {
        // Rows run downwards from the heading: row 0 lies at 508 - 25 = 483 and row 10 at 508 -
        // 275 = 233.
        const float y = kTopRow - kRowStep * (r + 1);
        cell(table, get(rows[r], slot), kLabelX, y, 19, kInk, eng::ui::TextHAlign::LEFT, strFormat("label%d", r));
        for (int c = 0; c < 7; ++c) {
            // Headings count rounds from 1 but Stats counts from 0, so column 1 reads round(0).
            const Stats::Line& l = c == 0 ? stats->all() : stats->round(c - 1);
            std::string v;
            switch (r) {
            case 0: v = strFormat("%d", l.plays); break;
            case 1: v = strFormat("%d", l.clears); break;
            // A rate means nothing without plays, so a dash takes its place.
            case 2: v = l.plays ? strFormat("%d%%", l.clearRatePercent()) : "-"; break;
            case 3: v = strFormat("%d", l.stars); break;
            case 4: v = clock(l.bestTenths); break;
            case 5: v = clock(l.averageTenths()); break;
            case 6: v = strFormat("%d", l.streak); break;
            case 7: v = strFormat("%d", l.bestStreak); break;
            case 8: v = strFormat("%d", l.hints); break;
            case 9: v = strFormat("%d", l.shuffles); break;
            default: v = strFormat("%d", l.undos); break;
            }
            cell(table, v, kFirstColumn + kColumnStep * c, y, 19, c == 0 ? kJade : kInk, eng::ui::TextHAlign::CENTER,
                 strFormat("cell%d_%d", r, c));
        }
    }
    // The streak is asked for as of today, so it can differ from one day to the next with no new
    // play.
    setNodeText(find("txtDaily"), strFormat("%s: %d    %s: %d", get(texts::DAILY_DONE, slot), stats->dailyDone(),
                                            get(texts::DAY_STREAK, slot), stats->dailyStreak(daily::today())));
}

void PopupStats::touchDown(const eng::Vec2& point) { pressBack(point); }
void PopupStats::touchUp(const eng::Vec2& point) { releaseBack(point); }
