// The round leaderboard overlay when the game plays on a server: the top ten, then the rows
// around the player when the player is further down, the player's own row in its colour. Names
// are drawn as plain text, whatever characters they hold.
#include <cstdio>

#include "engine/eng.h"
#include "plugins/GameServices.h"
#include "plugins/OnlineServices.h"

namespace plugins {

namespace {

std::string rowText(const OnlineRow& r) {
    char head[32], tail[32];
    std::snprintf(head, sizeof head, "%lld.  ", r.rank);
    std::snprintf(tail, sizeof tail, "   %lld", r.score);
    return head + (r.name.empty() ? std::string("?") : r.name) + tail;
}

}  // namespace

void GameServices::showOnlineLeaderboard(const std::string& name, const std::string& title, const std::string& board) {
    OnlineServices* online = OnlineServices::getInstance();
    showOverlay(name, title, {texts_.loading});
    online->fetchBoard(board, [this, name, title, board](const OnlineBoard& b) {
        if (!overlay_ || overlayBoard_ != name) return;   // closed, or another one is up
        OnlineServices* on = OnlineServices::getInstance();
        std::vector<std::string> lines;
        int highlight = -1;
        if (!b.ok) {
            // the server's own reason or status, when it answered; unreached, the line above says it all
            lines.push_back(texts_.unreachable);
            if (b.answered) lines.push_back("(" + b.error + ")");
            else eng::log("online: the leaderboard %s: %s", board.c_str(), b.error.c_str());
        } else if (b.top.empty()) {
            lines.push_back(texts_.noScore);
        } else {
            for (const OnlineRow& r : b.top) {
                if (r.rank == b.myRank) highlight = static_cast<int>(lines.size());
                lines.push_back(rowText(r));
            }
            const long long lastTop = b.top.back().rank;
            bool gap = false;
            for (const OnlineRow& r : b.around) {
                if (r.rank <= lastTop) continue;
                if (!gap) {
                    if (r.rank != lastTop + 1) lines.push_back("...");   // rows left out between
                    gap = true;
                }
                if (r.rank == b.myRank) highlight = static_cast<int>(lines.size());
                lines.push_back(rowText(r));
            }
        }
        if (on->queued() > 0) lines.push_back(on->queued() == 1 ? texts_.notSentOne : withNumber(texts_.notSent, on->queued()));
        showOverlay(name, title, lines, highlight);
    });
}

}  // namespace plugins
