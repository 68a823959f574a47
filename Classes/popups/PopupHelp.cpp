/*
 * Shows the rules of the game in the player's language, with one button to close. The texts sit in
 * one flat table, which helpText reads by line and language slot; onEnter copies the six lines for
 * the current slot into the layout's text nodes. Touches go straight to the base class's handling
 * of btnBack.
 */
#include "PopupHelp.h"

#include "GameData.h"
#include "NodeUtil.h"
#include "SceneCreate.h"

namespace {
// six lines for each of the twelve language slots; entry line * kLanguages + slot
constexpr int kLines = 6;
const std::string kHelpTexts[kLines * GameData::kLanguages] = {
    // removing tiles
    "•Remove all of the same shaped cards.",
    "•같은 모양의 패를 선택하여 모두 제거 하세요.",
    "•删除所有相同形状的卡。",
    "•刪除所有相同形狀的卡。",
    "•同じ形のカードをすべて取り外します。",
    "•Retire todas las tarjetas de la misma forma.",
    "•Retirez toutes les cartes de la même forme.",
    "•Entfernen Sie alle gleich geformten Karten.",
    "•Rimuovere tutte le stesse carte di forma.",
    "•Удалить все же фасонных карты.",
    "•Remova todos os cartões em forma.",
    "•Hapus semua kartu yang berbentuk sama.",
    // which tiles can be chosen: sides
    "•To choose, the right or left side of the card must be empty.",
    "•패의 오른쪽이나 왼쪽이 비어 있어야 선택 가능합니다.",
    "•要选择，卡的右侧或左侧必须为空。",
    "•要選擇，卡的右側或左側必須為空。",
    "•選択するには、カードの右側または左側が空でなければなりません。",
    "•Para elegir, el lado derecho o izquierdo de la tarjeta debe estar vacío.",
    "•Pour choisir, le côté droit ou gauche de la carte doit être vide.",
    "•Um zu wählen, muss die rechte oder linke Seite der Karte leer sein.",
    "•Per scegliere, il lato destro o sinistro della scheda deve essere vuota.",
    "•Чтобы выбрать, правая или левая сторона карты должна быть пустой.",
    "•Para escolher, o lado direito ou esquerdo do cartão deve estar vazio.",
    "•Untuk memilih, sisi kanan atau kiri kartu harus kosong.",
    // which tiles can be chosen: tiles on top
    "•If there is another card on the card, you can not make a selection.",
    "•패 위에 다른 패가 있으면 선택이 안됩니다.",
    "•如果卡上有其他卡，则无法进行选择。",
    "•如果卡上有其他卡，則無法進行選擇。",
    "•カードに別のカードがある場合は、選択できません。",
    "•Si hay otra tarjeta en la tarjeta, no puede hacer una selección.",
    "•S'il ya une autre carte sur la carte, vous ne pouvez pas faire une sélection.",
    "•Wenn eine andere Karte auf der Karte vorhanden ist, können Sie keine Auswahl treffen.",
    "•Se c'è un'altra carta sulla carta, non è possibile effettuare una selezione.",
    "•Если есть еще одна карта на карту, вы не можете сделать выбор.",
    "•Se houver outro cartão no cartão, não será possível fazer uma seleção.",
    "•Jika ada kartu lain pada kartu, Anda tidak dapat membuat pilihan.",
    // special tiles
    "•Special cards are treated as the same card.",
    "•특별한 패는 같은 패로 취급합니다.",
    "•特殊卡被视为同一张卡。",
    "•特殊卡被視為同一張卡。",
    "•特殊カードは同じカードとして扱われます。",
    "•Las cartas especiales se tratan como la misma tarjeta.",
    "•Les cartes spéciales sont traitées comme la même carte.",
    "•Sonderkarten werden wie die gleiche Karte behandelt.",
    "•Le carte speciali sono trattati come la stessa carta.",
    "•Специальные карты рассматриваются как ту же самую карту.",
    "•Cartões especiais são tratados como o mesmo cartão.",
    "•kartu khusus diperlakukan sebagai kartu yang sama.",
    // name of the flower tiles
    "flower card", "꽃패", "花卡", "花卡", "フラワーカード", "Tarjeta de la flor", "Carte fleur", "Blumen-Karte",
    "carta di fiore", "цветок карты", "Cartão da flor", "kartu bunga",
    // name of the season tiles
    "season card", "계절패", "季节卡", "季節卡", "シーズンカード", "Tarjeta de temporada", "Saison", "Jahreskarte",
    "carta di stagione", "абонементов", "Cartão da estação", "kartu musim",
};
}  // namespace

const std::string& PopupHelp::helpText(int line, int slot) {
    if (line < 0 || line >= kLines) line = 0;
    if (slot < 0 || slot >= GameData::kLanguages) slot = 0;
    return kHelpTexts[line * GameData::kLanguages + slot];
}

PopupHelp* PopupHelp::createPopup() { return createPopupNode<PopupHelp>(); }

bool PopupHelp::init() {
    if (!NuvPopup::init()) return false;
    popupType = 2;
    panel = loadLayout("csb/popupHelp.csb");
    return true;
}

// The language is read on entry, not in init, so the texts follow the setting as it stands when
// the popup comes up.
void PopupHelp::onEnter() {
    NuvPopup::onEnter();
    const int slot = GameData::getInstance()->languageIndex;
    // The node names txtHelp0 to txtHelp5 carry the line number, so a new line needs a matching
    // node in the layout as well as a larger kLines.
    for (int i = 0; i < kLines; ++i) setNodeText(find(strFormat("txtHelp%d", i)), helpText(i, slot));
}

void PopupHelp::onExit() { NuvPopup::onExit(); }

void PopupHelp::touchDown(const eng::Vec2& point) { pressBack(point); }
// The popup closes only if the finger is lifted over the button; sliding off it cancels the press.
void PopupHelp::touchUp(const eng::Vec2& point) { releaseBack(point); }
