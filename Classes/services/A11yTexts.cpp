/*
 * Builds the sentences a screen reader speaks, in one of twelve languages, from tile pictures,
 * control node names and game events. A constant table holds one Language entry per slot; the text
 * functions look up the entry for the slot they are given, pick a word or pattern from it and let
 * fill() put the values in. They keep no state and do not ask for the current language themselves:
 * slot() reads it from GameData and the caller passes it on. The functions at the end forward to
 * the application object and do without it when there is none.
 */
#include "A11yTexts.h"

#include <cstring>

#include "GameData.h"
#include "engine/platform/Application.h"

namespace a11y {
namespace {

// The control names, in the order of Language::controls.
const char* const kControls[] = {
    "btnBack", "btnNext", "btnPrev", "btnRate", "btnOpt", "btnLeader", "btnHelp", "btnRedo",
    "btnUndo", "btnShake", "btnReplay", "btnMenu", "btnHint", "btnDailyPlay", "btnYes", "btnNo",
    "btnStats", "btnStart", "btnStages", "btnSameDeal", "btnPause", "btnDaily", "btnChoice", "btnPlay",
    "btnTileL", "btnTileR", "btnThemeL", "btnThemeR", "cbSnd", "cbBgm", "cbZoom",
};
// Taken from the array, so Language::controls has the same length as kControls. The compiler does
// not report a missing text, because trailing initialisers left out become null pointers: a name
// added above needs a text at the same position in all twelve languages.
constexpr int kControlCount = sizeof kControls / sizeof kControls[0];
// Written by hand and has to equal the number of Say enumerators, because say() uses the
// enumerator's value as the index.
constexpr int kSays = 11;

// Filled by position, not by field name, so the order of the fields here is the order of the
// values in every entry of kLanguages. A field that is added, removed or moved means the same edit
// in all twelve entries. The pointers refer to string literals, which live as long as the program,
// so nothing has to be freed.
struct Language {
    // Index 0 is "one", so the remainder picture % 9 is the index without any shift.
    const char* numbers[9];
    // Indexed by picture / 9, nine pictures to a suit.
    const char* suits[3];       // circles, bamboo, characters
    // A pattern rather than a fixed join, since languages differ in word order: English gives
    // "three of bamboo", German "Bambus drei", and Korean puts the two together without a space.
    const char* suited;         // {n} the number, {s} the suit
    // Pictures 27 to 34, in this order.
    const char* honours[8];     // winds east, south, west, north; dragons red, green, white; lantern
    // Pictures 35 to 38.
    const char* flowers[4];     // plum, orchid, chrysanthemum, bamboo
    // Pictures 39 to 42, the last ones that have a name.
    const char* seasons[4];     // spring, summer, autumn, winter
    const char* free;
    const char* covered;
    // Holds the separator too, because Chinese and Japanese use their own comma characters here.
    const char* state;          // {t} the tile, {s} free or covered
    // Parallel to kControls: the text at index i belongs to the node name at index i, so swapping
    // two texts gives both controls the wrong label.
    const char* controls[kControlCount];
    // The number is already counted from 1 when it gets here; controlLabel() adds the one.
    const char* round;          // {n}
    const char* stage;          // {n}
    // This and the next word are used just for controls whose node name begins with "cb".
    const char* on;
    const char* off;
    // The colon is part of the translation: French puts a space before it, Chinese and Japanese
    // use the wide form.
    const char* checked;        // {t} the control, {s} on or off
    // A message may use any of the blanks say() offers, in any order, and may leave out the rest.
    // NotPair, for instance, uses none of them.
    const char* says[kSays];    // in the order of Say
    // Returned as it stands, without fill(), so a blank written here would be read out with its
    // braces.
    const char* group;          // the page's list of stand-in buttons
    // Also returned without fill(). The key names are translated where a language has its own,
    // such as "Pos1" and "Ende" in German.
    const char* board;          // the canvas: what it is and how the keys play it
};

// The position of an entry is its language slot, so the order has to stay the one
// GameData::languageIndex counts in; the comment at the head of each entry names its language.
// Entry 0, English, also serves as the fallback. The length 12 is repeated in language() and has
// to change together with it.
const Language kLanguages[12] = {
    {   // en
        {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"},
        {"circles", "bamboo", "characters"}, "{n} of {s}",
        {"east wind", "south wind", "west wind", "north wind", "red dragon", "green dragon", "white dragon", "lantern"},
        {"plum flower", "orchid flower", "chrysanthemum flower", "bamboo flower"},
        {"spring", "summer", "autumn", "winter"},
        "free", "covered", "{t}, {s}",
        {"Back", "Next", "Previous", "Rate the game", "Options", "Leaderboards", "Help", "Redo",
         "Undo", "Shuffle", "Play again", "Menu", "Hint", "Play today's challenge", "Yes", "No",
         "Statistics", "Start", "Stages", "Same deal again", "Pause", "Daily challenge", "Highlight free tiles", "Play",
         "Previous tile set", "Next tile set", "Previous background", "Next background", "Sound", "Music", "Automatic zoom"},
        "Round {n}", "Stage {n}", "on", "off", "{t}: {s}",
        {"{t} selected", "Pair taken, {n} tiles left", "Not a pair", "{t} is not free", "A star lost, {n} left",
         "A star won back, {n} now", "Stage cleared! Score {score}, time {time}, {n} stars", "Tiles shuffled",
         "Hint: {a} and {b}",
         "Undone: {a} and {b} are back, {n} tiles left", "Redone: {a} and {b} taken again, {n} tiles left"},
        "Game controls",
        "Mahjong solitaire. Arrow keys, Home, End and Tab move over the tiles; Enter takes one.",
    },
    {   // ko
        {"일", "이", "삼", "사", "오", "육", "칠", "팔", "구"},
        {"통", "삭", "만"}, "{n}{s}",
        {"동풍", "남풍", "서풍", "북풍", "홍중", "청발", "백판", "등불"},
        {"매화", "난초", "국화", "대나무 꽃"},
        {"봄", "여름", "가을", "겨울"},
        "선택 가능", "막힘", "{t}, {s}",
        {"뒤로", "다음", "이전", "게임 평가하기", "설정", "순위표", "도움말", "다시 실행",
         "실행 취소", "섞기", "다시 하기", "메뉴", "힌트", "오늘의 도전 시작", "예", "아니요",
         "통계", "시작", "스테이지 목록", "같은 배치로 다시", "일시 정지", "오늘의 도전", "선택 가능한 패 강조", "플레이",
         "이전 패 디자인", "다음 패 디자인", "이전 배경", "다음 배경", "효과음", "배경 음악", "자동 확대"},
        "라운드 {n}", "스테이지 {n}", "켜짐", "꺼짐", "{t}: {s}",
        {"{t} 선택됨", "한 쌍을 가져갔습니다. 남은 패 {n}개", "짝이 맞지 않습니다", "{t}: 선택할 수 없습니다",
         "별 하나를 잃었습니다. 남은 별 {n}개", "별 하나를 되찾았습니다. 별 {n}개",
         "스테이지 완료! 점수 {score}, 시간 {time}, 별 {n}개", "패를 섞었습니다", "힌트: {a}, {b}",
         "실행 취소: {a}, {b} 돌아옴. 남은 패 {n}개", "다시 실행: {a}, {b} 다시 가져감. 남은 패 {n}개"},
        "게임 조작",
        "마작 솔리테어. 방향키, Home, End, Tab으로 패 사이를 이동하고 Enter로 패를 고릅니다.",
    },
    {   // zh-CN
        {"一", "二", "三", "四", "五", "六", "七", "八", "九"},
        {"筒", "条", "万"}, "{n}{s}",
        {"东风", "南风", "西风", "北风", "红中", "发财", "白板", "灯笼"},
        {"梅花", "兰花", "菊花", "竹子"},
        {"春季", "夏季", "秋季", "冬季"},
        "可选", "被挡住", "{t}，{s}",
        {"返回", "下一页", "上一页", "为游戏评分", "设置", "排行榜", "帮助", "重做",
         "撤销", "洗牌", "再玩一次", "菜单", "提示", "开始今日挑战", "是", "否",
         "统计", "开始", "关卡列表", "同一牌局再来", "暂停", "每日挑战", "高亮可选的牌", "开始游戏",
         "上一套牌面", "下一套牌面", "上一个背景", "下一个背景", "音效", "音乐", "自动缩放"},
        "第{n}轮", "第{n}关", "开", "关", "{t}：{s}",
        {"已选择{t}", "消除一对，剩余{n}张牌", "不是一对", "{t}不可选", "失去一颗星，剩余{n}颗",
         "重新获得一颗星，共{n}颗", "过关！得分{score}，用时{time}，{n}颗星", "已洗牌", "提示：{a}和{b}",
         "已撤销：{a}和{b}回到牌面，剩余{n}张牌", "已重做：再次消除{a}和{b}，剩余{n}张牌"},
        "游戏控制",
        "麻将接龙。用方向键、Home、End和Tab在牌之间移动，按Enter选牌。",
    },
    {   // zh-TW
        {"一", "二", "三", "四", "五", "六", "七", "八", "九"},
        {"筒", "條", "萬"}, "{n}{s}",
        {"東風", "南風", "西風", "北風", "紅中", "發財", "白板", "燈籠"},
        {"梅花", "蘭花", "菊花", "竹子"},
        {"春季", "夏季", "秋季", "冬季"},
        "可選", "被擋住", "{t}，{s}",
        {"返回", "下一頁", "上一頁", "為遊戲評分", "設定", "排行榜", "說明", "重做",
         "復原", "洗牌", "再玩一次", "選單", "提示", "開始今日挑戰", "是", "否",
         "統計", "開始", "關卡列表", "同一牌局再來", "暫停", "每日挑戰", "標示可選的牌", "開始遊戲",
         "上一套牌面", "下一套牌面", "上一個背景", "下一個背景", "音效", "音樂", "自動縮放"},
        "第{n}輪", "第{n}關", "開", "關", "{t}：{s}",
        {"已選擇{t}", "消除一對，剩下{n}張牌", "不是一對", "{t}不可選", "失去一顆星，剩下{n}顆",
         "重新獲得一顆星，共{n}顆", "過關！得分{score}，用時{time}，{n}顆星", "已洗牌", "提示：{a}和{b}",
         "已復原：{a}和{b}回到牌面，剩下{n}張牌", "已重做：再次消除{a}和{b}，剩下{n}張牌"},
        "遊戲控制",
        "麻將接龍。用方向鍵、Home、End和Tab在牌之間移動，按Enter選牌。",
    },
    {   // ja
        {"一", "二", "三", "四", "五", "六", "七", "八", "九"},
        {"筒", "索", "萬"}, "{n}{s}",
        {"東", "南", "西", "北", "中", "發", "白", "ちょうちん"},
        {"梅の花", "蘭の花", "菊の花", "竹の花"},
        {"春", "夏", "秋", "冬"},
        "取れる", "ふさがっている", "{t}、{s}",
        {"戻る", "次へ", "前へ", "ゲームを評価", "設定", "ランキング", "ヘルプ", "やり直し",
         "元に戻す", "シャッフル", "もう一度遊ぶ", "メニュー", "ヒント", "今日のチャレンジを遊ぶ", "はい", "いいえ",
         "統計", "スタート", "ステージ一覧", "同じ配牌でもう一度", "一時停止", "デイリーチャレンジ", "取れる牌を強調", "プレイ",
         "前の牌デザイン", "次の牌デザイン", "前の背景", "次の背景", "効果音", "音楽", "自動ズーム"},
        "ラウンド{n}", "ステージ{n}", "オン", "オフ", "{t}：{s}",
        {"{t}を選択", "ペアを取りました。残り{n}枚", "ペアではありません", "{t}は取れません",
         "星をひとつ失いました。残り{n}個", "星をひとつ取り戻しました。{n}個",
         "ステージクリア！スコア{score}、タイム{time}、星{n}個", "シャッフルしました", "ヒント：{a}と{b}",
         "元に戻しました：{a}と{b}が戻りました。残り{n}枚", "やり直しました：{a}と{b}をもう一度取りました。残り{n}枚"},
        "ゲームの操作",
        "麻雀ソリティア。矢印キー、Home、End、Tabで牌を移動し、Enterで取ります。",
    },
    {   // es
        {"uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"},
        {"círculos", "bambú", "caracteres"}, "{n} de {s}",
        {"viento del este", "viento del sur", "viento del oeste", "viento del norte", "dragón rojo", "dragón verde",
         "dragón blanco", "farol"},
        {"flor de ciruelo", "orquídea", "crisantemo", "flor de bambú"},
        {"primavera", "verano", "otoño", "invierno"},
        "libre", "cubierta", "{t}, {s}",
        {"Atrás", "Siguiente", "Anterior", "Valorar el juego", "Opciones", "Clasificaciones", "Ayuda", "Rehacer",
         "Deshacer", "Barajar", "Jugar de nuevo", "Menú", "Pista", "Jugar el reto de hoy", "Sí", "No",
         "Estadísticas", "Empezar", "Fases", "Repetir la misma partida", "Pausa", "Reto diario",
         "Resaltar fichas libres", "Jugar", "Juego de fichas anterior", "Juego de fichas siguiente", "Fondo anterior",
         "Fondo siguiente", "Sonido", "Música", "Zoom automático"},
        "Ronda {n}", "Fase {n}", "activado", "desactivado", "{t}: {s}",
        {"{t} seleccionada", "Pareja retirada, quedan {n} fichas", "No forman pareja", "{t} no está libre",
         "Una estrella perdida, quedan {n}", "Una estrella recuperada, ahora {n}",
         "¡Fase superada! Puntuación {score}, tiempo {time}, {n} estrellas", "Fichas barajadas", "Pista: {a} y {b}",
         "Deshecho: vuelven {a} y {b}, quedan {n} fichas", "Rehecho: {a} y {b} retiradas otra vez, quedan {n} fichas"},
        "Controles del juego",
        "Solitario mahjong. Las flechas, Inicio, Fin y Tab recorren las fichas; Intro toma una.",
    },
    {   // fr
        {"un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf"},
        {"cercles", "bambous", "caractères"}, "{n} de {s}",
        {"vent d'est", "vent du sud", "vent d'ouest", "vent du nord", "dragon rouge", "dragon vert", "dragon blanc",
         "lanterne"},
        {"fleur de prunier", "orchidée", "chrysanthème", "fleur de bambou"},
        {"printemps", "été", "automne", "hiver"},
        "libre", "couverte", "{t}, {s}",
        {"Retour", "Suivant", "Précédent", "Noter le jeu", "Options", "Classements", "Aide", "Rétablir",
         "Annuler", "Mélanger", "Rejouer", "Menu", "Indice", "Jouer le défi du jour", "Oui", "Non",
         "Statistiques", "Commencer", "Niveaux", "Rejouer la même donne", "Pause", "Défi du jour",
         "Surligner les tuiles libres", "Jouer", "Jeu de tuiles précédent", "Jeu de tuiles suivant", "Fond précédent",
         "Fond suivant", "Son", "Musique", "Zoom automatique"},
        "Manche {n}", "Niveau {n}", "activé", "désactivé", "{t} : {s}",
        {"{t} sélectionnée", "Paire retirée, il reste {n} tuiles", "Ce n'est pas une paire", "{t} n'est pas libre",
         "Une étoile perdue, il en reste {n}", "Une étoile regagnée, {n} maintenant",
         "Niveau réussi ! Score {score}, temps {time}, {n} étoiles", "Tuiles mélangées", "Indice : {a} et {b}",
         "Annulé : {a} et {b} reviennent, il reste {n} tuiles", "Rétabli : {a} et {b} retirées à nouveau, il reste {n} tuiles"},
        "Commandes du jeu",
        "Mahjong solitaire. Les flèches, Début, Fin et Tab parcourent les tuiles ; Entrée en prend une.",
    },
    {   // de
        {"eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"},
        {"Kreise", "Bambus", "Zeichen"}, "{s} {n}",
        {"Ostwind", "Südwind", "Westwind", "Nordwind", "roter Drache", "grüner Drache", "weißer Drache", "Laterne"},
        {"Pflaumenblüte", "Orchidee", "Chrysantheme", "Bambusblüte"},
        {"Frühling", "Sommer", "Herbst", "Winter"},
        "frei", "verdeckt", "{t}, {s}",
        {"Zurück", "Weiter", "Zurückblättern", "Spiel bewerten", "Optionen", "Bestenlisten", "Hilfe", "Wiederholen",
         "Rückgängig", "Mischen", "Nochmal spielen", "Menü", "Tipp", "Heutige Herausforderung spielen", "Ja", "Nein",
         "Statistik", "Start", "Stufen", "Gleiche Verteilung nochmal", "Pause", "Tägliche Herausforderung",
         "Freie Steine hervorheben", "Spielen", "Vorheriger Steinsatz", "Nächster Steinsatz", "Vorheriger Hintergrund",
         "Nächster Hintergrund", "Ton", "Musik", "Automatischer Zoom"},
        "Runde {n}", "Stufe {n}", "an", "aus", "{t}: {s}",
        {"{t} gewählt", "Paar entfernt, noch {n} Steine", "Kein Paar", "{t} ist nicht frei",
         "Ein Stern verloren, noch {n}", "Ein Stern zurückgewonnen, jetzt {n}",
         "Stufe geschafft! Punkte {score}, Zeit {time}, {n} Sterne", "Steine gemischt", "Tipp: {a} und {b}",
         "Rückgängig: {a} und {b} sind zurück, noch {n} Steine", "Wiederholt: {a} und {b} wieder entfernt, noch {n} Steine"},
        "Spielsteuerung",
        "Mahjong-Solitär. Pfeiltasten, Pos1, Ende und Tab wandern über die Steine; Eingabe nimmt einen.",
    },
    {   // it
        {"uno", "due", "tre", "quattro", "cinque", "sei", "sette", "otto", "nove"},
        {"cerchi", "bambù", "caratteri"}, "{n} di {s}",
        {"vento dell'est", "vento del sud", "vento dell'ovest", "vento del nord", "drago rosso", "drago verde",
         "drago bianco", "lanterna"},
        {"fiore di pruno", "orchidea", "crisantemo", "fiore di bambù"},
        {"primavera", "estate", "autunno", "inverno"},
        "libera", "coperta", "{t}, {s}",
        {"Indietro", "Avanti", "Precedente", "Valuta il gioco", "Opzioni", "Classifiche", "Aiuto", "Ripeti",
         "Annulla", "Mescola", "Gioca ancora", "Menu", "Suggerimento", "Gioca la sfida di oggi", "Sì", "No",
         "Statistiche", "Inizia", "Livelli", "Stessa partita di nuovo", "Pausa", "Sfida del giorno",
         "Evidenzia le tessere libere", "Gioca", "Set di tessere precedente", "Set di tessere successivo",
         "Sfondo precedente", "Sfondo successivo", "Suoni", "Musica", "Zoom automatico"},
        "Round {n}", "Livello {n}", "attivo", "disattivo", "{t}: {s}",
        {"{t} selezionata", "Coppia tolta, restano {n} tessere", "Non è una coppia", "{t} non è libera",
         "Persa una stella, ne restano {n}", "Riconquistata una stella, ora {n}",
         "Livello superato! Punteggio {score}, tempo {time}, {n} stelle", "Tessere mescolate",
         "Suggerimento: {a} e {b}",
         "Annullato: tornano {a} e {b}, restano {n} tessere", "Ripetuto: {a} e {b} tolte di nuovo, restano {n} tessere"},
        "Comandi del gioco",
        "Solitario mahjong. Frecce, Home, Fine e Tab scorrono le tessere; Invio ne prende una.",
    },
    {   // ru
        {"один", "два", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять"},
        {"круги", "бамбук", "иероглифы"}, "{s}: {n}",
        {"восточный ветер", "южный ветер", "западный ветер", "северный ветер", "красный дракон", "зелёный дракон",
         "белый дракон", "фонарь"},
        {"цветок сливы", "орхидея", "хризантема", "цветок бамбука"},
        {"весна", "лето", "осень", "зима"},
        "свободна", "закрыта", "{t}, {s}",
        {"Назад", "Далее", "Предыдущая", "Оценить игру", "Настройки", "Таблицы рекордов", "Помощь", "Повторить",
         "Отменить", "Перемешать", "Играть снова", "Меню", "Подсказка", "Играть сегодняшнее испытание", "Да", "Нет",
         "Статистика", "Начать", "Этапы", "Та же раскладка ещё раз", "Пауза", "Ежедневное испытание",
         "Подсветить свободные кости", "Играть", "Предыдущий набор костей", "Следующий набор костей",
         "Предыдущий фон", "Следующий фон", "Звук", "Музыка", "Автомасштаб"},
        "Раунд {n}", "Этап {n}", "вкл.", "выкл.", "{t}: {s}",
        {"Выбрано: {t}", "Пара снята, осталось костей: {n}", "Это не пара", "{t}: не свободна",
         "Звезда потеряна, осталось: {n}", "Звезда возвращена, теперь: {n}",
         "Этап пройден! Очки: {score}, время: {time}, звёзд: {n}", "Кости перемешаны", "Подсказка: {a} и {b}",
         "Отменено: {a} и {b} вернулись, осталось костей: {n}", "Повторено: {a} и {b} снова сняты, осталось костей: {n}"},
        "Управление игрой",
        "Маджонг-пасьянс. Стрелки, Home, End и Tab переходят по костям; Enter берёт кость.",
    },
    {   // pt
        {"um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove"},
        {"círculos", "bambu", "caracteres"}, "{n} de {s}",
        {"vento leste", "vento sul", "vento oeste", "vento norte", "dragão vermelho", "dragão verde", "dragão branco",
         "lanterna"},
        {"flor de ameixeira", "orquídea", "crisântemo", "flor de bambu"},
        {"primavera", "verão", "outono", "inverno"},
        "livre", "coberta", "{t}, {s}",
        {"Voltar", "Seguinte", "Anterior", "Avaliar o jogo", "Opções", "Classificações", "Ajuda", "Refazer",
         "Desfazer", "Embaralhar", "Jogar de novo", "Menu", "Dica", "Jogar o desafio de hoje", "Sim", "Não",
         "Estatísticas", "Começar", "Fases", "Mesma partida de novo", "Pausa", "Desafio diário",
         "Destacar peças livres", "Jogar", "Conjunto de peças anterior", "Próximo conjunto de peças",
         "Fundo anterior", "Próximo fundo", "Som", "Música", "Zoom automático"},
        "Rodada {n}", "Fase {n}", "ligado", "desligado", "{t}: {s}",
        {"{t} selecionada", "Par retirado, restam {n} peças", "Não é um par", "{t} não está livre",
         "Uma estrela perdida, restam {n}", "Uma estrela recuperada, agora {n}",
         "Fase concluída! Pontuação {score}, tempo {time}, {n} estrelas", "Peças embaralhadas", "Dica: {a} e {b}",
         "Desfeito: {a} e {b} voltaram, restam {n} peças", "Refeito: {a} e {b} retiradas de novo, restam {n} peças"},
        "Controles do jogo",
        "Paciência mahjong. Setas, Home, End e Tab percorrem as peças; Enter pega uma.",
    },
    {   // id
        {"satu", "dua", "tiga", "empat", "lima", "enam", "tujuh", "delapan", "sembilan"},
        {"lingkaran", "bambu", "karakter"}, "{s} {n}",
        {"angin timur", "angin selatan", "angin barat", "angin utara", "naga merah", "naga hijau", "naga putih",
         "lentera"},
        {"bunga plum", "bunga anggrek", "bunga krisan", "bunga bambu"},
        {"musim semi", "musim panas", "musim gugur", "musim dingin"},
        "bebas", "tertutup", "{t}, {s}",
        {"Kembali", "Berikutnya", "Sebelumnya", "Beri nilai permainan", "Pengaturan", "Papan peringkat", "Bantuan",
         "Ulangi", "Batalkan", "Kocok", "Main lagi", "Menu", "Petunjuk", "Mainkan tantangan hari ini", "Ya", "Tidak",
         "Statistik", "Mulai", "Daftar tahap", "Susunan yang sama lagi", "Jeda", "Tantangan harian",
         "Sorot ubin bebas", "Main", "Set ubin sebelumnya", "Set ubin berikutnya", "Latar sebelumnya",
         "Latar berikutnya", "Suara", "Musik", "Zoom otomatis"},
        "Ronde {n}", "Tahap {n}", "aktif", "mati", "{t}: {s}",
        {"{t} dipilih", "Pasangan diambil, sisa {n} ubin", "Bukan pasangan", "{t} tidak bebas",
         "Satu bintang hilang, sisa {n}", "Satu bintang kembali, sekarang {n}",
         "Tahap selesai! Skor {score}, waktu {time}, {n} bintang", "Ubin dikocok", "Petunjuk: {a} dan {b}",
         "Dibatalkan: {a} dan {b} kembali, sisa {n} ubin", "Diulang: {a} dan {b} diambil lagi, sisa {n} ubin"},
        "Kontrol permainan",
        "Solitaire mahjong. Tombol panah, Home, End, dan Tab berpindah antarubin; Enter mengambil satu.",
    },
};

// A slot outside 0..11 gives English, so the public functions can take any number without a check
// of their own.
const Language& language(int slot) { return kLanguages[slot >= 0 && slot < 12 ? slot : 0]; }

// Each {key} of the pattern replaced by its value; other braces are kept.
std::string fill(const char* pattern, std::initializer_list<std::pair<const char*, std::string>> values) {
    // One pass from left to right over the pattern. Values go straight to the output and are not
    // scanned again, so a value that itself contains "{n}" stays as it is. Going byte by byte does
    // not split characters, since in UTF-8 a brace never occurs inside a longer sequence.
    std::string out;
    for (const char* p = pattern; *p;) {
        bool done = false;
        if (*p == '{') {
            // The first key that fits wins. Keys without a value in the list are simply not found,
            // and their blank stays in the text.
            for (const auto& [key, value] : values) {
                const size_t n = std::strlen(key);
                // The closing brace has to follow at once, which keeps a short key from matching a
                // longer one: "t" fits the start of "{time}", but the next character is "i", so
                // the search goes on to "time". Reading p[1 + n] stays inside the string, because
                // strncmp has matched n characters before it and at worst the terminator follows.
                if (std::strncmp(p + 1, key, n) == 0 && p[1 + n] == '}') {
                    out += value;
                    // Skips the key and its two braces: 6 characters for "{time}".
                    p += n + 2;
                    done = true;
                    break;
                }
            }
        }
        // Copies one character when no key matched, an unknown opening brace included, so each
        // turn of the loop moves p forward and the loop ends.
        if (!done) out += *p++;
    }
    return out;
}

}  // namespace

// The picture numbers form consecutive blocks: 27 suited tiles, 8 honours, 4 flowers and 4
// seasons. Each test below relies on the ones before it having returned, so they have to stay in
// ascending order.
std::string tileName(int picture, int slot) {
    const Language& l = language(slot);
    // Checked before any table is read, because the index calculations below have no bounds of
    // their own. An unknown picture has an empty name.
    if (picture < 0 || picture > 42) return "";
    // Picture 11 gives 11 % 9 = 2, "three", and 11 / 9 = 1, "bamboo", so English reads "three of
    // bamboo".
    if (picture < 27) return fill(l.suited, {{"n", l.numbers[picture % 9]}, {"s", l.suits[picture / 9]}});
    // Picture 31 becomes index 4, "red dragon".
    if (picture < 35) return l.honours[picture - 27];
    if (picture < 39) return l.flowers[picture - 35];
    // Picture 42, the highest that passes the first check, becomes index 3, "winter".
    return l.seasons[picture - 39];
}

// Works in two steps: tileName() fills the suit pattern first, and its finished text then goes
// into the state pattern as one value. The picture should be within 0..42, as the state word is
// added even when the name is empty.
std::string tileState(int picture, bool free, int slot) {
    const Language& l = language(slot);
    return fill(l.state, {{"t", tileName(picture, slot)}, {"s", free ? l.free : l.covered}});
}

// Looks for the whole name in the table first, and then for a prefix with a number. The checked
// argument matters for check boxes alone; the other labels ignore it.
std::string controlLabel(const std::string& node, int slot, bool checked) {
    const Language& l = language(slot);
    for (int i = 0; i < kControlCount; ++i) {
        // One side is a std::string, so this compares the characters and not the pointers.
        if (node != kControls[i]) continue;
        // With start position 0, rfind can only find "cb" at the very beginning, which makes it a
        // prefix test. "cbSnd" with checked set reads "Sound: on" in English.
        if (node.rfind("cb", 0) == 0) return fill(l.checked, {{"t", l.controls[i]}, {"s", checked ? l.on : l.off}});
        return l.controls[i];
    }
    // round cards and stage buttons carry their number, counted from 1
    auto numbered = [&node](const char* prefix, int& n) {
        // True when the name is the prefix followed by digits and nothing else; n then holds their
        // value.
        const size_t len = std::strlen(prefix);
        // A name no longer than the prefix has no digits and is refused, so a plain "stage" does
        // not pass as number 0.
        if (node.size() <= len || node.compare(0, len, prefix) != 0) return false;
        // Starts afresh, since both calls below share the same variable.
        n = 0;
        for (size_t i = len; i < node.size(); ++i) {
            // The size is tested before the next digit is added. The largest n that may still grow
            // is 1000, which gives at most 1000 * 10 + 9 = 10009, so a long run of digits is
            // refused well before int could overflow.
            if (node[i] < '0' || node[i] > '9' || n > 1000) return false;
            n = n * 10 + (node[i] - '0');
        }
        return true;
    };
    int n = 0;
    // Node names count from 0 and the spoken number from 1: "sprRound2" reads "Round 3".
    if (numbered("sprRound", n)) return fill(l.round, {{"n", std::to_string(n + 1)}});
    // In the same way "stage5" reads "Stage 6".
    if (numbered("stage", n)) return fill(l.stage, {{"n", std::to_string(n + 1)}});
    // Callers can take the empty text as a sign that the node has no label.
    return "";
}

// The enumerators have no explicit values, so they count from 0 and index the says array directly.
// A new message needs a line at the same position in each language and a larger kSays.
std::string say(Say what, int slot, const Fill& f) {
    const Language& l = language(slot);
    // Every blank is offered to every message, and the pattern decides which it uses. Say::Pair
    // with n = 34 reads "Pair taken, 34 tiles left" in English. Fields the caller leaves unset
    // count as empty text or 0, so a message that names such a blank is still spoken, but without
    // the real value.
    return fill(l.says[static_cast<int>(what)], {{"t", f.t},
                                                 {"a", f.a},
                                                 {"b", f.b},
                                                 {"n", std::to_string(f.n)},
                                                 {"score", std::to_string(f.score)},
                                                 {"time", f.time}});
}

std::string groupLabel(int slot) { return language(slot).group; }
std::string boardLabel(int slot) { return language(slot).board; }

// Read anew at each call and not stored here, so a change of language applies from the next text
// on.
int slot() { return GameData::getInstance()->languageIndex; }

// Without an application object the text is dropped silently; it is neither queued nor repeated
// later.
void announce(const std::string& text) {
    if (eng::Application* app = eng::Application::getInstance()) app->announce(text);
}

// False when there is no application object, so full motion is the default.
bool reducedMotion() {
    const eng::Application* app = eng::Application::getInstance();
    return app && app->reducedMotion();
}

}  // namespace a11y
