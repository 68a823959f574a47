/*
 * Turns a text id and a language slot into a string from constant tables, and builds month
 * headings and short weekday names the same way. Each of the three public functions first brings a
 * bad slot back to 0, English, and then uses it to pick a column, a row or a date format. There is
 * no state to set up and no order of calls to keep, because the language is passed in each time.
 * The tables work by position alone, so the order of their rows and columns must stay in step with
 * the Id enum and the slot numbers.
 */
#include "Texts.h"

#include <cstdio>

namespace texts {
namespace {
// The number of language slots: the width of kTexts and the height of kWeekdays. Raising it leaves
// null pointers in the new column and row until their strings are added, so both tables must grow
// in the same change. monthYear needs a new case too; without one, a slot 12 would get English
// month names through its default branch.
constexpr int kSlots = 12;

// Row i belongs to the Id whose value is i, so a new Id needs its row at the same place; adding
// only one of the two shifts the texts after it. A row must hold all twelve strings, because an
// entry left out is a null pointer and not an empty text. Rows wrap over several lines, so mind
// the commas: two literals with none between them join into one string and move the rest of the
// row one slot to the left.
const char* const kTexts[COUNT][kSlots] = {
    {"Statistics", "통계", "统计", "統計", "統計", "Estadísticas", "Statistiques", "Statistik", "Statistiche",
     "Статистика", "Estatísticas", "Statistik"},
    {"Daily challenge", "오늘의 도전", "每日挑战", "每日挑戰", "デイリーチャレンジ", "Desafío diario",
     "Défi du jour", "Tagesaufgabe", "Sfida del giorno", "Задача дня", "Desafio diário", "Tantangan harian"},
    {"Round", "라운드", "回合", "回合", "ラウンド", "Ronda", "Manche", "Runde", "Round", "Раунд", "Rodada", "Ronde"},
    {"All", "전체", "全部", "全部", "全体", "Todo", "Tout", "Alle", "Tutto", "Всего", "Tudo", "Semua"},
    {"Plays", "플레이", "游戏次数", "遊戲次數", "プレイ数", "Partidas", "Parties", "Spiele", "Partite", "Игры",
     "Partidas", "Permainan"},
    {"Clears", "클리어", "通关", "通關", "クリア", "Completadas", "Réussies", "Gelöst", "Completate", "Пройдено",
     "Concluídas", "Selesai"},
    {"Clear rate", "클리어율", "通关率", "通關率", "クリア率", "Tasa de éxito", "Taux de réussite", "Lösungsquote",
     "Percentuale", "Успех", "Taxa de sucesso", "Tingkat selesai"},
    {"Stars", "별", "星星", "星星", "星", "Estrellas", "Étoiles", "Sterne", "Stelle", "Звёзды", "Estrelas", "Bintang"},
    {"Best time", "최고 기록", "最佳时间", "最佳時間", "ベストタイム", "Mejor tiempo", "Meilleur temps", "Bestzeit",
     "Tempo migliore", "Лучшее время", "Melhor tempo", "Waktu terbaik"},
    {"Average time", "평균 시간", "平均时间", "平均時間", "平均タイム", "Tiempo medio", "Temps moyen",
     "Durchschnitt", "Tempo medio", "Среднее время", "Tempo médio", "Waktu rata-rata"},
    {"Streak", "연속 클리어", "连续通关", "連續通關", "連続クリア", "Racha", "Série", "Serie", "Serie", "Серия",
     "Sequência", "Beruntun"},
    {"Longest streak", "최장 연속", "最长连续", "最長連續", "最長連続", "Mejor racha", "Meilleure série",
     "Längste Serie", "Serie migliore", "Лучшая серия", "Maior sequência", "Terpanjang"},
    {"Hints", "힌트", "提示", "提示", "ヒント", "Pistas", "Indices", "Tipps", "Suggerimenti", "Подсказки", "Dicas",
     "Petunjuk"},
    {"Shuffles", "섞기", "洗牌", "洗牌", "シャッフル", "Barajadas", "Mélanges", "Mischen", "Mescolate",
     "Перемешивания", "Embaralhadas", "Acak"},
    {"Undos", "되돌리기", "撤销", "復原", "元に戻す", "Deshechas", "Annulations", "Rückgängig", "Annullate", "Отмены",
     "Desfeitas", "Urungkan"},
    {"Daily challenges done", "완료한 오늘의 도전", "完成的每日挑战", "完成的每日挑戰", "達成したデイリー",
     "Desafíos diarios hechos", "Défis du jour réussis", "Gelöste Tagesaufgaben", "Sfide del giorno fatte",
     "Пройдено задач дня", "Desafios diários feitos", "Tantangan harian selesai"},
    {"Days in a row", "연속 일수", "连续天数", "連續天數", "連続日数", "Días seguidos", "Jours d'affilée",
     "Tage in Folge", "Giorni di fila", "Дней подряд", "Dias seguidos", "Hari berturut-turut"},
    {"Play", "플레이", "开始", "開始", "プレイ", "Jugar", "Jouer", "Spielen", "Gioca", "Играть", "Jogar", "Main"},
    {"Done", "완료", "已完成", "已完成", "達成", "Hecho", "Réussi", "Geschafft", "Fatto", "Готово", "Feito", "Selesai"},
    {"Pairs: %d", "짝: %d", "可配对：%d", "可配對：%d", "ペア：%d", "Parejas: %d", "Paires : %d", "Paare: %d",
     "Coppie: %d", "Пары: %d", "Pares: %d", "Pasangan: %d"},
    {"No clear is left: undo %d moves, or shuffle", "더 이상 클리어할 수 없어요: %d번 되돌리거나 섞으세요",
     "已无法清空：撤销 %d 步或洗牌", "已無法清空：復原 %d 步或洗牌", "もうクリアできません：%d手戻すかシャッフル",
     "Ya no se puede completar: deshaz %d jugadas o baraja", "Plus de solution : annulez %d coups ou mélangez",
     "Nicht mehr lösbar: %d Züge zurücknehmen oder mischen", "Non più risolvibile: annulla %d mosse o mescola",
     "Решения больше нет: отмените ходов: %d или перемешайте",
     "Não dá mais para concluir: desfaça %d jogadas ou embaralhe",
     "Tidak bisa diselesaikan lagi: urungkan %d langkah atau acak"},
    {"No clear is left: shuffle the tiles", "더 이상 클리어할 수 없어요: 패를 섞으세요", "已无法清空：请洗牌",
     "已無法清空：請洗牌", "もうクリアできません：シャッフルしてください", "Ya no se puede completar: baraja las fichas",
     "Plus de solution : mélangez les tuiles", "Nicht mehr lösbar: Steine mischen", "Non più risolvibile: mescola le tessere",
     "Решения больше нет: перемешайте фишки", "Não dá mais para concluir: embaralhe as peças",
     "Tidak bisa diselesaikan lagi: acak ubinnya"},
    {"No clear is left: undo 1 move, or shuffle", "더 이상 클리어할 수 없어요: 1번 되돌리거나 섞으세요",
     "已无法清空：撤销 1 步或洗牌", "已無法清空：復原 1 步或洗牌", "もうクリアできません：1手戻すかシャッフル",
     "Ya no se puede completar: deshaz 1 jugada o baraja", "Plus de solution : annulez 1 coup ou mélangez",
     "Nicht mehr lösbar: 1 Zug zurücknehmen oder mischen", "Non più risolvibile: annulla 1 mossa o mescola",
     "Решения больше нет: отмените 1 ход или перемешайте",
     "Não dá mais para concluir: desfaça 1 jogada ou embaralhe",
     "Tidak bisa diselesaikan lagi: urungkan 1 langkah atau acak"},
    {"Quit the game?", "게임을 종료할까요?", "退出游戏？", "退出遊戲？", "ゲームを終了しますか？", "¿Salir del juego?",
     "Quitter le jeu ?", "Spiel beenden?", "Uscire dal gioco?", "Выйти из игры?", "Sair do jogo?",
     "Keluar dari permainan?"},
    {"Your progress is saved.", "진행 상황은 저장되어 있어요.", "您的进度已保存。", "您的進度已儲存。",
     "進行状況は保存されています。", "Tu progreso está guardado.", "Votre progression est enregistrée.",
     "Dein Fortschritt ist gespeichert.", "I tuoi progressi sono salvati.", "Ваш прогресс сохранён.",
     "Seu progresso está salvo.", "Kemajuanmu sudah tersimpan."},
    {"Enjoying the game?", "게임이 재미있나요?", "喜欢这款游戏吗？", "喜歡這款遊戲嗎？", "ゲームを楽しんでいますか？",
     "¿Te gusta el juego?", "Vous aimez le jeu ?", "Gefällt dir das Spiel?", "Ti piace il gioco?",
     "Нравится игра?", "Está gostando do jogo?", "Suka permainan ini?"},
    {"Please rate it in the store.", "스토어에서 평가해 주세요.", "请在应用商店里给它评分。", "請在商店裡為它評分。",
     "ストアで評価してください。", "Valóralo en la tienda, por favor.", "Donnez-lui une note dans la boutique.",
     "Bitte bewerte es im Store.", "Valutalo nello store, per favore.", "Пожалуйста, оцените её в магазине.",
     "Avalie-o na loja, por favor.", "Silakan beri nilai di toko."},
    // a Yes/No question's answers, as the screen reader names the buttons
    {"Yes", "예", "是", "是", "はい", "Sí", "Oui", "Ja", "Sì", "Да", "Sim", "Ya"},
    {"No", "아니요", "否", "否", "いいえ", "No", "Non", "Nein", "No", "Нет", "Não", "Tidak"},
    {"Match free tiles in pairs", "선택 가능한 패를 짝지어 맞추세요", "将可选的牌两两配对", "將可選的牌兩兩配對",
     "取れる牌をペアでそろえましょう", "Empareja las fichas libres", "Associez les tuiles libres par paires",
     "Freie Steine paarweise abräumen", "Abbina a coppie le tessere libere", "Снимайте свободные кости парами",
     "Junte as peças livres em pares", "Pasangkan ubin yang bebas"},
    {"Choose a round", "라운드를 선택하세요", "选择回合", "選擇回合", "ラウンドを選んでください", "Elige una ronda",
     "Choisissez une manche", "Wähle eine Runde", "Scegli un round", "Выберите раунд", "Escolha uma rodada",
     "Pilih ronde"},
    {"Options", "설정", "设置", "設定", "設定", "Opciones", "Options", "Optionen", "Opzioni", "Настройки", "Opções",
     "Pengaturan"},
    {"Paused", "일시 정지", "已暂停", "已暫停", "一時停止", "En pausa", "En pause", "Pausiert", "In pausa", "Пауза",
     "Pausado", "Dijeda"},
    {"Music", "배경 음악", "音乐", "音樂", "音楽", "Música", "Musique", "Musik", "Musica", "Музыка", "Música", "Musik"},
    {"Sound", "효과음", "音效", "音效", "効果音", "Sonido", "Son", "Ton", "Suoni", "Звук", "Som", "Suara"},
    {"Auto zoom", "자동 확대", "自动缩放", "自動縮放", "自動ズーム", "Zoom auto", "Zoom auto", "Auto-Zoom",
     "Zoom auto", "Автомасштаб", "Zoom auto", "Zoom otomatis"},
    {"Theme", "배경", "背景", "背景", "背景", "Fondo", "Fond", "Hintergrund", "Sfondo", "Фон", "Fundo", "Latar"},
    {"Tiles", "패", "牌面", "牌面", "牌", "Fichas", "Tuiles", "Steine", "Tessere", "Кости", "Peças", "Ubin"},
    // the result's title by the stars won, 0 to 3
    {"Cleared", "클리어", "过关", "過關", "クリア", "Superada", "Réussi", "Geschafft", "Superato", "Пройдено",
     "Concluída", "Selesai"},
    {"Good", "좋아요", "不错", "不錯", "いいね", "Bien", "Bien", "Gut", "Bene", "Хорошо", "Bom", "Bagus"},
    {"Great!", "훌륭해요!", "很棒！", "很棒！", "すごい！", "¡Genial!", "Super !", "Super!", "Ottimo!", "Отлично!",
     "Ótimo!", "Hebat!"},
    {"Perfect!", "완벽해요!", "完美！", "完美！", "完璧！", "¡Perfecto!", "Parfait !", "Perfekt!", "Perfetto!",
     "Идеально!", "Perfeito!", "Sempurna!"},
    {"Score", "점수", "得分", "得分", "スコア", "Puntos", "Score", "Punkte", "Punti", "Очки", "Pontos", "Skor"},
    {"Time", "시간", "用时", "用時", "タイム", "Tiempo", "Temps", "Zeit", "Tempo", "Время", "Tempo", "Waktu"},
    {"Best", "최고", "最佳", "最佳", "ベスト", "Mejor", "Record", "Bestwert", "Record", "Лучшее", "Melhor", "Terbaik"},
    {"Lv %d/%d", "스테이지 %d/%d", "关卡 %d/%d", "關卡 %d/%d", "ステージ %d/%d", "Fase %d/%d", "Niveau %d/%d",
     "Stufe %d/%d", "Livello %d/%d", "Этап %d/%d", "Fase %d/%d", "Tahap %d/%d"},
    {"Leaderboards", "리더보드", "排行榜", "排行榜", "ランキング", "Clasificaciones", "Classements", "Bestenlisten",
     "Classifiche", "Рекорды", "Classificações", "Papan peringkat"},
    {"Round %d", "라운드 %d", "第%d回合", "第%d回合", "ラウンド%d", "Ronda %d", "Manche %d", "Runde %d", "Round %d",
     "Раунд %d", "Rodada %d", "Ronde %d"},
    {"Tap to close", "탭하여 닫기", "点击关闭", "點擊關閉", "タップして閉じる", "Toca para cerrar", "Touchez pour fermer",
     "Tippen zum Schließen", "Tocca per chiudere", "Нажмите, чтобы закрыть", "Toque para fechar",
     "Ketuk untuk menutup"},
    {"No score yet", "아직 점수가 없어요", "暂无得分", "尚無得分", "まだスコアがありません", "Aún no hay puntos",
     "Pas encore de score", "Noch keine Punkte", "Ancora nessun punteggio", "Очков пока нет", "Ainda sem pontos",
     "Belum ada skor"},
    {"Loading...", "불러오는 중...", "加载中…", "載入中…", "読み込み中…", "Cargando...", "Chargement...",
     "Wird geladen...", "Caricamento...", "Загрузка...", "Carregando...", "Memuat..."},
    {"The leaderboard cannot be reached", "리더보드에 연결할 수 없어요", "无法连接排行榜", "無法連線排行榜",
     "ランキングに接続できません", "No se puede acceder a la clasificación", "Le classement est injoignable",
     "Bestenliste nicht erreichbar", "Classifica non raggiungibile", "Таблица рекордов недоступна",
     "Não foi possível acessar a classificação", "Papan peringkat tidak dapat dijangkau"},
    {"%d plays not sent yet", "아직 보내지 않은 플레이 %d개", "%d 局尚未上传", "%d 局尚未上傳", "未送信のプレイ：%d",
     "%d partidas sin enviar", "%d parties pas encore envoyées", "%d Spiele noch nicht gesendet",
     "%d partite non ancora inviate", "Не отправлено игр: %d", "%d partidas ainda não enviadas",
     "%d permainan belum terkirim"},
    {"1 play not sent yet", "아직 보내지 않은 플레이 1개", "1 局尚未上传", "1 局尚未上傳", "未送信のプレイ：1",
     "1 partida sin enviar", "1 partie pas encore envoyée", "1 Spiel noch nicht gesendet",
     "1 partita non ancora inviata", "Не отправлена 1 игра", "1 partida ainda não enviada",
     "1 permainan belum terkirim"},
    {"You", "나", "我", "我", "あなた", "Tú", "Vous", "Du", "Tu", "Вы", "Você", "Kamu"},
    {"Achievements", "업적", "成就", "成就", "実績", "Logros", "Succès", "Erfolge", "Obiettivi", "Достижения",
     "Conquistas", "Pencapaian"},
    {"No achievements yet.", "아직 업적이 없어요.", "暂无成就。", "尚無成就。", "まだ実績はありません。",
     "Aún no hay logros.", "Pas encore de succès.", "Noch keine Erfolge.", "Ancora nessun obiettivo.",
     "Достижений пока нет.", "Ainda sem conquistas.", "Belum ada pencapaian."},
};

// Names for the languages that share this table: English, Spanish, French, German, Italian and
// Russian. The row is not the slot: slot 0 uses row 0 and slots 5 to 9 use rows 1 to 5, because
// slots 1 to 4 write the month as a number and need no names. The Russian names are in the
// nominative, which suits a month that stands beside a year without a day.
const char* const kMonths[6][12] = {
    {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
     "November", "December"},
    {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre", "octubre",
     "noviembre", "diciembre"},
    {"janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre", "octobre",
     "novembre", "décembre"},
    {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November",
     "Dezember"},
    {"gennaio", "febbraio", "marzo", "aprile", "maggio", "giugno", "luglio", "agosto", "settembre", "ottobre",
     "novembre", "dicembre"},
    {"Январь", "Февраль", "Март", "Апрель", "Май", "Июнь", "Июль", "Август", "Сентябрь", "Октябрь", "Ноябрь",
     "Декабрь"},
};
// Portuguese, slot 10, where the heading reads "março de 2026". Index 0 is January, as in kMonths.
const char* const kMonthsPt[12] = {"janeiro", "fevereiro", "março", "abril", "maio", "junho", "julho", "agosto",
                                   "setembro", "outubro", "novembro", "dezembro"};
// Indonesian, slot 11, where the year follows the name directly, as in "Maret 2026".
const char* const kMonthsId[12] = {"Januari", "Februari", "Maret", "April", "Mei", "Juni", "Juli", "Agustus",
                                   "September", "Oktober", "November", "Desember"};

// Indexed by slot, then by day with Monday first. A day that counts from Sunday, such as tm_wday,
// must be shifted before it comes here: (w + 6) % 7 turns Sunday from 0 into 6 and Monday from 1
// into 0. The two Chinese rows are equal, yet both are needed because the slot picks the row
// directly. In the Spanish row X is Wednesday, which keeps it apart from the M of Tuesday.
const char* const kWeekdays[kSlots][7] = {
    {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"},
    {"월", "화", "수", "목", "금", "토", "일"},
    {"一", "二", "三", "四", "五", "六", "日"},
    {"一", "二", "三", "四", "五", "六", "日"},
    {"月", "火", "水", "木", "金", "土", "日"},
    {"L", "M", "X", "J", "V", "S", "D"},
    {"lu", "ma", "me", "je", "ve", "sa", "di"},
    {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"},
    {"Lu", "Ma", "Me", "Gi", "Ve", "Sa", "Do"},
    {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"},
    {"Seg", "Ter", "Qua", "Qui", "Sex", "Sáb", "Dom"},
    {"Sen", "Sel", "Rab", "Kam", "Jum", "Sab", "Min"},
};

// A slot out of range becomes 0 and not the nearest end, so -1 and 12 both give English; 12 does
// not give the last language.
int clampSlot(int slot) { return slot >= 0 && slot < kSlots ? slot : 0; }
}  // namespace

// The result points into static storage, so the caller never frees it and may keep it. COUNT or a
// value outside the enum gives an empty string, while a bad slot still gives English: get(YES, 40)
// is "Yes". Entries with %d come back as unfilled patterns, which the caller must format with as
// many int arguments. A translation must therefore keep the same placeholders in the same order;
// STAGES_OPEN has the open count before the total in each language.
const char* get(Id id, int slot) { return id >= 0 && id < COUNT ? kTexts[id][clampSlot(slot)] : ""; }

// Puts year and month in the order the language uses. For 2026 and 3, slot 1 gives "2026년 3월",
// slot 5 "marzo de 2026" and slot 7 "März 2026". The year is printed as it comes, with no range
// check.
std::string monthYear(int year, int month, int slot) {
    // Done before the switch, so that the switch sees only 0 to 11.
    slot = clampSlot(slot);
    // Months outside 1 to 12, such as 0 or 13, become January. This must come before m is derived,
    // since m indexes the name arrays with no further test.
    if (month < 1 || month > 12) month = 1;
    // Enough for the longest heading: in UTF-8 the Russian September takes 16 bytes, and an int at
    // most 11 characters. A longer text would be cut by snprintf, not written past the end, but
    // the cut could fall inside a multi-byte character.
    char buf[64];
    // Zero-based, for the name arrays only. The numeric formats print month itself, so December
    // shows as 12 although its name is at index 11.
    const int m = month - 1;
    switch (slot) {
    // Korean has a space between year and month, so it cannot share the next format.
    case 1: std::snprintf(buf, sizeof buf, "%d년 %d월", year, month); break;
    // Both Chinese slots and Japanese write the two units with the same characters, so one format
    // serves all three.
    case 2: case 3: case 4: std::snprintf(buf, sizeof buf, "%d年%d月", year, month); break;
    // From slot 5 to slot 9 the row of kMonths is the slot less 4. Spanish, like Portuguese below,
    // joins month and year with "de".
    case 5: std::snprintf(buf, sizeof buf, "%s de %d", kMonths[1][m], year); break;
    case 6: std::snprintf(buf, sizeof buf, "%s %d", kMonths[2][m], year); break;
    case 7: std::snprintf(buf, sizeof buf, "%s %d", kMonths[3][m], year); break;
    case 8: std::snprintf(buf, sizeof buf, "%s %d", kMonths[4][m], year); break;
    case 9: std::snprintf(buf, sizeof buf, "%s %d", kMonths[5][m], year); break;
    case 10: std::snprintf(buf, sizeof buf, "%s de %d", kMonthsPt[m], year); break;
    case 11: std::snprintf(buf, sizeof buf, "%s %d", kMonthsId[m], year); break;
    // After the clamp only slot 0 comes here.
    default: std::snprintf(buf, sizeof buf, "%s %d", kMonths[0][m], year); break;
    }
    // Copied into a std::string, because buf ends with this call.
    return buf;
}

// A day outside 0 to 6 gives Monday's name, unlike get, which answers a bad id with an empty
// string: weekday(7, 0) is "Mo".
const char* weekday(int day, int slot) { return kWeekdays[clampSlot(slot)][day >= 0 && day < 7 ? day : 0]; }

}  // namespace texts
