// The options panel and the pause popup's option rows, the rating prompt, the help texts.
#include <gtest/gtest.h>

#include "GameRun.h"

namespace {

// Plays scripts that tap the option controls, popups and pages by node name, and compares the
// dumps with the values expected on screen and in the settings store. A sandbox keeps its store
// between runs, so a test can restart the game in the same one or write settings before the first
// start. Both "node" and "dump" add one line to the output, which is why the tests pick results by
// their place in the script.
TEST(Options, SurviveARestart) {
    GameSandbox box;
    // Each check box tap flips a setting that starts switched on. Back closes the panel, and quit
    // ends the run so that the second one has to read the values from the store.
    const std::string change = steps::toWorld() + "tapnode btnOpt\nwait 0.3\nnode txtVersion\n" +
                               "tapnode cbBgm\ntapnode cbSnd\ntapnode cbZoom\ntapnode btnThemeR\ntapnode btnTileL\n" +
                               "dump\ntapnode btnBack\nwait 0.5\nquit\n";
    GameRun first = box.play(change, {"--analytics-log", box.dir() + "/events.jsonl"});
    ASSERT_EQ(first.lines.size(), 2u) << first.err;
    EXPECT_EQ(first.lines[0]["text"], "1.0.1");
    EXPECT_EQ(first.lines[1]["bgm"], false);
    EXPECT_EQ(first.lines[1]["music"], false);   // switched off at once
    EXPECT_EQ(first.lines[1]["sound"], false);
    EXPECT_EQ(first.lines[1]["zoom"], false);
    EXPECT_EQ(first.lines[1]["theme"], 1);
    EXPECT_EQ(first.lines[1]["tile"], 2);        // 0 and left wraps to 2
    const std::string events = box.readFile("events.jsonl");
    EXPECT_NE(events.find("\"label\":\"theme1\""), std::string::npos) << events;
    EXPECT_NE(events.find("\"label\":\"tile2\""), std::string::npos) << events;

    // The same sandbox with no option tapped: whatever differs from the defaults here was read
    // from the store.
    GameRun second = box.play(steps::toTitle() + "dump\n");
    ASSERT_EQ(second.lines.size(), 1u) << second.err;
    EXPECT_EQ(second.last()["bgm"], false);
    EXPECT_EQ(second.last()["music"], false);    // the title asked, but music is off
    EXPECT_EQ(second.last()["bgmStarted"], true);
    EXPECT_EQ(second.last()["sound"], false);
    EXPECT_EQ(second.last()["zoom"], false);
    EXPECT_EQ(second.last()["theme"], 1);
    EXPECT_EQ(second.last()["tile"], 2);
}

TEST(Options, ThemeAndTileWrapBothWays) {
    struct Case { std::string taps; int theme, tile; };
    // There are four themes, 0 to 3, and three tile sets, 0 to 2, both starting at 0. One step
    // left from theme 0 gives 3, and four steps right go 1, 2, 3, 0. Two steps left through the
    // tile sets go 2, 1.
    const Case cases[] = {
        {"btnThemeL", 3, 0}, {"btnThemeR btnThemeR btnThemeR btnThemeR", 0, 0},
        {"btnTileR btnTileR btnTileR", 0, 0}, {"btnTileL btnTileL", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taps);
        // A new sandbox for each case, since a stored choice would otherwise be the next one's
        // starting value.
        GameSandbox box;
        std::string s = steps::toWorld() + "tapnode btnOpt\nwait 0.3\n";
        // Turns the names between the spaces into one tap each. For "btnTileL btnTileL", the first
        // name ends at 8 and the next starts at 9. It ends at 17, the length of the text, so the
        // start moves to 18 and the loop stops.
        for (size_t at = 0; at < c.taps.size();) {
            size_t end = c.taps.find(' ', at);
            if (end == std::string::npos) end = c.taps.size();
            s += "tapnode " + c.taps.substr(at, end - at) + "\n";
            at = end + 1;
        }
        GameRun run = box.play(s + "dump\n");
        ASSERT_EQ(run.lines.size(), 1u) << run.err;
        EXPECT_EQ(run.last()["theme"], c.theme);
        EXPECT_EQ(run.last()["tile"], c.tile);
    }
}

TEST(Options, StoredValuesOutOfRangeAreBroughtIntoRange) {
    // The theme and tile set as a damaged file had them. Nothing here opens the options popup, whose
    // arrows wrap the values themselves: the play must get values in range from the store's read.
    GameSandbox box;
    // C4 is the theme and C5 the tile set, one above its range and one below, so that both ends
    // are tested.
    box.writeSettings({{"c", "0"}, {"C1", true}, {"C2", true}, {"C3", true}, {"C4", 99}, {"C5", -7}});
    // The first dump comes before any key or tap, so it shows the values as the start left them.
    GameRun run = box.play("dump\n" + steps::toPlay() + "dump\n");
    ASSERT_EQ(run.lines.size(), 2u) << run.err;
    EXPECT_EQ(run.lines[0]["theme"], 0) << "as soon as the store is read";
    EXPECT_EQ(run.lines[0]["tile"], 0);
    EXPECT_EQ(run.lines[1]["scene"], 5);
    EXPECT_EQ(run.lines[1]["background"], "bg0.png");
    EXPECT_EQ(run.lines[1]["tile"], 0);
    EXPECT_EQ(run.err.find("not found"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("settings: options out of range: C4 = 99 (0..3), C5 = -7 (0..2); the defaults are used"),
              std::string::npos) << run.err;
    auto settings = box.settings();
    // The defaults have also replaced the bad values in the store.
    EXPECT_EQ(settings["C4"], 0);
    EXPECT_EQ(settings["C5"], 0);
}

TEST(Options, PauseRowsApplyThemeWhenThePlayResumes) {
    GameSandbox box;
    // The dumps are taken before the pause, with the new choices made while still paused, and
    // after the play has resumed.
    const std::string s = steps::toPlay() + "dump\ntapnode btnPause\nwait 0.3\ntapnode btnThemeR\ntapnode btnTileR\n" +
                          "dump\ntapnode btnPlay\nwait 0.5\ndump\n";
    GameRun run = box.play(s);
    ASSERT_EQ(run.lines.size(), 3u) << run.err;
    EXPECT_EQ(run.lines[0]["background"], "bg0.png");
    EXPECT_EQ(run.lines[1]["background"], "bg0.png");   // the play changes only when it resumes
    EXPECT_EQ(run.last()["background"], "bg1.png");
    EXPECT_EQ(run.last()["popup"], 0);
    EXPECT_EQ(run.last()["theme"], 1);
    EXPECT_EQ(run.last()["tile"], 1);
    // The choices made in the pause popup are stored as well, under the same keys as those of the
    // options panel.
    auto settings = box.settings();
    EXPECT_EQ(settings["C4"], 1);
    EXPECT_EQ(settings["C5"], 1);
}

TEST(Options, ThemeChosenInTheOptionsShowsInTheNextPlay) {
    GameSandbox box;
    const std::string s = steps::toWorld() + "tapnode btnOpt\nwait 0.3\ntapnode btnThemeL\nback\nwait 0.5\n" +
                          "tapnode sprRound0/round\nwait 0.5\ntapnode stage0/stage\nwait 0.5\ndump\n";
    GameRun run = box.play(s);
    ASSERT_EQ(run.lines.size(), 1u) << run.err;
    EXPECT_EQ(run.last()["scene"], 5);
    // One step left from theme 0 wraps round to 3, and the background's name carries that number.
    EXPECT_EQ(run.last()["background"], "bg3.png");
}

TEST(Options, MusicOnAgainPlaysIt) {
    GameSandbox box;
    const std::string s = steps::toWorld() + "tapnode btnOpt\nwait 0.3\ntapnode cbBgm\ndump\ntapnode cbBgm\ndump\n";
    GameRun run = box.play(s);
    ASSERT_EQ(run.lines.size(), 2u) << run.err;
    // The first tap switches the music off and the second switches it on again, each shown by the
    // dump that follows it.
    EXPECT_EQ(run.lines[0]["music"], false);
    EXPECT_EQ(run.lines[1]["music"], true);
}

TEST(Review, PromptAfterTheThirdResult) {
    GameSandbox box;
    // three clears from a new store (counter 2): the stage selection after the third offers a rating
    std::string s = steps::toPlay();
    // The first two clears go on to a replay of the stage. The third stays on its result, from
    // which the menu button leads to the stage selection.
    for (int i = 0; i < 3; ++i) s += steps::clearBoard() + (i < 2 ? "tapnode btnReplay\nwait 4\n" : "");
    s += "tapnode btnMenu\nwait 0.5\ndump\n";
    GameRun run = box.play(s);
    ASSERT_EQ(run.lines.size(), 1u) << run.err;
    EXPECT_EQ(run.last()["scene"], 4);
    EXPECT_EQ(run.last()["popup"], 5);
    // The counter went up by one with each result: 2 + 3 = 5.
    EXPECT_EQ(run.last()["reviewCounter"], 5);
}

TEST(Review, AnswersAndTheBackKey) {
    struct Case { const char* answer; int counter; bool done; bool openedStore; };
    // Yes and No both put the counter back to 0, but Yes alone marks the matter as done and opens
    // a page. The back key leaves the counter at 5.
    for (const Case& c : {Case{"tapnode btnYes", 0, true, true}, Case{"tapnode btnNo", 0, false, false},
                          Case{"back", 5, false, false}}) {
        SCOPED_TRACE(c.answer);
        GameSandbox box;
        // With the counter stored as 5 the prompt is due on the first visit to the stage
        // selection, and no stage has to be cleared for it.
        box.writeSettings({{"f", "0"}, {"F1", false}, {"F2", 5}});
        // After the answer, the script goes back to the round page and enters the stage selection
        // once more, to see whether the question returns.
        const std::string s = steps::toStage() + "dump\n" + c.answer + "\nwait 0.5\ndump\nback\nwait 0.5\n" +
                              "tapnode sprRound0/round\nwait 0.5\ndump\n";
        GameRun run = box.play(s);
        ASSERT_EQ(run.lines.size(), 3u) << run.err;
        EXPECT_EQ(run.lines[0]["popup"], 5);
        EXPECT_EQ(run.lines[1]["popup"], 0);
        EXPECT_EQ(run.lines[1]["reviewCounter"], c.counter);
        EXPECT_EQ(run.lines[1]["reviewDone"], c.done);
        EXPECT_EQ(run.lines[1]["url"] != "", c.openedStore);
        // The prompt needs a counter above 4. Dismissed with the back key it is still 5 and the
        // prompt returns; after Yes or No it is 0.
        EXPECT_EQ(run.lines[2]["popup"], c.counter > 4 ? 5 : 0);   // offered again only when dismissed
        auto settings = box.settings();
        EXPECT_EQ(settings["F2"], c.counter);
    }
}

// The two Yes/No popups ask their questions and caption their buttons in the player's language, not
// the layout's English; a Yes/No answer is said as one (是/否, not 是的/没有 "don't have").
TEST(Confirmations, QuestionsAndAnswersInThePlayersLanguage) {
    struct Case { const char* lang; const char* yes; const char* no; const char* review; const char* quit; };
    // Dutch, the last case, is expected to show the English words.
    for (const Case& c : {Case{"en", "Yes", "No", "Enjoying the game?", "Quit the game?"},
                          Case{"ko", "예", "아니요", "게임이 재미있나요?", "게임을 종료할까요?"},
                          Case{"zh-CN", "是", "否", "喜欢这款游戏吗？", "退出游戏？"},
                          Case{"zh-TW", "是", "否", "喜歡這款遊戲嗎？", "退出遊戲？"},
                          Case{"ja", "はい", "いいえ", "ゲームを楽しんでいますか？", "ゲームを終了しますか？"},
                          Case{"de", "Ja", "Nein", "Gefällt dir das Spiel?", "Spiel beenden?"},
                          Case{"ru", "Да", "Нет", "Нравится игра?", "Выйти из игры?"},
                          Case{"id", "Ya", "Tidak", "Suka permainan ini?", "Keluar dari permainan?"},
                          Case{"nl", "Yes", "No", "Enjoying the game?", "Quit the game?"}}) {
        SCOPED_TRACE(c.lang);
        GameSandbox box;
        box.writeSettings({{"f", "0"}, {"F1", false}, {"F2", 5}});   // the rating prompt comes up on stage selection
        const std::string ask = "node btnYes\nnode btnNo\nnode txtAsk0\nnode txtAsk1\n";
        // No closes the rating prompt, and the two back keys then lead to the question about
        // quitting. The four nodes are printed for both popups, which with the two dumps makes ten
        // lines.
        const std::string s = steps::toStage() + "dump\n" + ask + "tapnode btnNo\nwait 0.5\n" +
                              "back\nwait 0.5\nback\nwait 0.3\ndump\n" + ask;
        GameRun run = box.play(s, {"--lang", c.lang});
        ASSERT_EQ(run.lines.size(), 10u) << run.err;
        EXPECT_EQ(run.lines[0]["popup"], 5);
        EXPECT_EQ(run.lines[5]["popup"], 1);
        for (int at : {1, 6}) {
            EXPECT_EQ(run.lines[at]["title"], c.yes) << run.lines[at];
            EXPECT_EQ(run.lines[at + 1]["title"], c.no) << run.lines[at + 1];
            EXPECT_EQ(run.lines[at + 2]["text"], at == 1 ? c.review : c.quit) << run.lines[at + 2];
            const std::string note = run.lines[at + 3]["text"];
            EXPECT_FALSE(note.empty());
            // each line is drawn inside the panel, however long it is in this language
            EXPECT_LE(run.lines[at + 2]["width"].get<float>() * run.lines[at + 2]["scale"].get<float>(), 500.5f);
            EXPECT_LE(run.lines[at + 3]["width"].get<float>() * run.lines[at + 3]["scale"].get<float>(), 500.5f);
        }
        const std::string english = run.lines[4]["text"];
        // This holds both ways: English and Dutch must show exactly this note, and the other
        // languages must not.
        EXPECT_EQ(english == "Please rate it in the store.", c.lang == std::string("en") || c.lang == std::string("nl"));
    }
}

// Every screen's own words come from the table of 12 languages, each drawn within its room: the
// title, the round and stage selections (a card's count of open stages too), the options, the pause popup
// and the result.
TEST(Screens, WordsInThePlayersLanguageAndWithinTheirRoom) {
    struct Case { const char* lang; const char* play; const char* round; const char* zoom; const char* paused; const char* open; };
    for (const Case& c : {Case{"en", "Play", "Round", "Auto zoom", "Paused", "Lv 0/72"},
                          Case{"de", "Spielen", "Runde", "Auto-Zoom", "Pausiert", "Stufe 0/72"},
                          Case{"ja", "プレイ", "ラウンド", "自動ズーム", "一時停止", "ステージ 0/72"},
                          Case{"id", "Main", "Ronde", "Zoom otomatis", "Dijeda", "Tahap 0/72"}}) {
        SCOPED_TRACE(c.lang);
        GameSandbox box;
        // One pass through the screens prints six nodes: the start button, the round card's word
        // and its count, the zoom option, the stage page's round word and the pause title. The
        // waits let each page or popup come up before its node is asked for.
        const std::string s = steps::toTitle() + "node btnStart\ntapnode btnStart\nwait 0.5\n" +
                              "node sprRound0/round/txtRound\nnode sprRound0/round/txtNum\ntapnode btnOpt\nwait 0.4\nnode txtZoom\n" +
                              "tapnode btnBack\nwait 0.4\ntapnode sprRound0/round\nwait 0.5\nnode txtRound\n" +
                              "tapnode stage0/stage\nwait 3.5\ntapnode btnPause\nwait 0.4\nnode txtTitle\n";
        GameRun run = box.play(s, {"--lang", c.lang});
        ASSERT_EQ(run.lines.size(), 6u) << run.err;
        EXPECT_EQ(run.lines[0]["title"], c.play);
        EXPECT_EQ(run.lines[1]["text"], c.round);
        EXPECT_EQ(run.lines[2]["text"], c.open);
        EXPECT_EQ(run.lines[3]["text"], c.zoom);
        EXPECT_EQ(run.lines[4]["text"], c.round);
        EXPECT_EQ(run.lines[5]["text"], c.paused);
        // the card's word stays clear of the round's number beside it, a check box's of the arrows
        const auto drawn = [&run](size_t i) { return run.lines[i]["width"].get<float>() * run.lines[i]["scale"].get<float>(); };
        // The limits are 96, 200, 150 and 180 units of drawn width, each with half a unit to spare
        // for rounding.
        EXPECT_LE(drawn(1), 96.5f);
        EXPECT_LE(drawn(2), 200.5f);   // the card's count of open stages, inside the card
        EXPECT_LE(drawn(3), 150.5f);
        EXPECT_LE(drawn(5), 180.5f);
    }
}

TEST(Help, TextsInThePlayersLanguage) {
    struct Case { const char* lang; const char* line4; };
    // Dutch is expected to show the English text here too.
    for (const Case& c : {Case{"en", "flower card"}, Case{"nl", "flower card"}, Case{"zh-TW", "花卡"},
                          Case{"ko", "꽃패"}, Case{"id", "kartu bunga"}}) {
        SCOPED_TRACE(c.lang);
        GameSandbox box;
        GameRun run = box.play(steps::toWorld() + "tapnode btnHelp\nwait 0.3\nnode txtHelp4\nnode txtHelp0\n" +
                                   "tapnode btnBack\nwait 0.3\ndump\n",
                               {"--lang", c.lang});
        ASSERT_EQ(run.lines.size(), 3u) << run.err;
        EXPECT_EQ(run.lines[0]["text"], c.line4);
        // Whatever the language, the first help line starts with the bullet.
        EXPECT_EQ(run.lines[1]["text"].get<std::string>().rfind("•", 0), 0u);
        EXPECT_EQ(run.lines[2]["popup"], 0);
    }
}

}  // namespace
