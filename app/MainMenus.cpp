#include "app/MainMenus.h"

#include "app/AutoDj.h"
#include "app/BackBuffer.h"
#include "app/HelpPopup.h"
#include "app/MainCommands.h"
#include "app/MainWindow.h"
#include "app/SkinBitmaps.h"
#include "app/SkinPointer.h"
#include "app/SkinResources.h"
#include "engine/Deck.h"
#include "ui/Settings.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include <initializer_list>

namespace {

// Pixels: the highlight bar starts 15 pixels in, the text 25 pixels in; the check picture
// sits at the left edge.
constexpr int HighlightInset = 15;
constexpr int TextInset = 25;
constexpr int ArrowSpace = 14;
const QColor HighlightFill(210, 210, 255);
const QColor HighlightLine(128, 128, 210);
const QColor ItemText(232, 234, 240);
const QColor SelectedText(24, 24, 64);
const QColor DisabledText(120, 124, 132);
const QColor MenuEdge(12, 13, 15);
const QColor SeparatorDark(14, 15, 18);
const QColor SeparatorLight(70, 74, 82);

// The owner-drawn look of every popup menu of the main window.
class SkinMenuStyle : public QProxyStyle {
public:
    SkinMenuStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        switch (metric) {
        case PM_MenuPanelWidth:
            return 1;
        case PM_MenuHMargin:
            return 0;
        case PM_MenuVMargin:
            return 2;
        case PM_SubMenuOverlap:
            return 0;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type != CT_MenuItem || !item)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        if (item->menuItemType == QStyleOptionMenuItem::Separator)
            return {10, 7};
        // The item is as high as its text and 20 pixels wider than it, past the text's
        // inset, with room for a submenu's arrow.
        const QFontMetrics metrics(item->font);
        const int width = TextInset + metrics.horizontalAdvance(item->text) + 20 + ArrowSpace;
        return {width, metrics.height() + 4};
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_PanelMenu || element == PE_FrameMenu) {
            if (element == PE_PanelMenu)
                painter->fillRect(option->rect, SkinBrushes().menu);
            painter->setPen(MenuEdge);
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuEmptyArea) {
            painter->fillRect(option->rect, SkinBrushes().menu);
            return;
        }
        if (element != CE_MenuItem || !item) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const QRect r = item->rect;
        painter->save();
        // The pattern lines up across items: it is anchored at the menu's origin.
        painter->fillRect(r, SkinBrushes().menu);
        if (item->menuItemType == QStyleOptionMenuItem::Separator) {
            const int y = r.center().y();
            painter->setPen(SeparatorDark);
            painter->drawLine(r.left() + 6, y, r.right() - 6, y);
            painter->setPen(SeparatorLight);
            painter->drawLine(r.left() + 6, y + 1, r.right() - 6, y + 1);
            painter->restore();
            return;
        }
        const bool enabled = item->state & State_Enabled;
        const bool selected = enabled && (item->state & State_Selected);
        if (selected) {
            std::lock_guard lock(BlitLock);
            const QRect bar(r.left() + HighlightInset, r.top(), r.width() - HighlightInset, r.height());
            painter->fillRect(bar, HighlightFill);
            painter->setPen(QPen(HighlightLine, 1));
            painter->drawRect(bar.adjusted(0, 0, -1, -1));
        }
        if (item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked) {
            const QImage& check = SkinPicture(1169);
            painter->drawImage(r.left(), r.top() + (r.height() - check.height()) / 2, check);
        }
        painter->setFont(item->font);
        painter->setPen(!enabled ? DisabledText : selected ? SelectedText : ItemText);
        const QRect textRect(r.left() + TextInset, r.top() + 1, r.width() - TextInset - ArrowSpace, r.height() - 1);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextHideMnemonic,
                          item->text);
        if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
            const int cx = r.right() - 8, cy = r.center().y();
            QPolygon arrow;
            arrow << QPoint(cx - 2, cy - 4) << QPoint(cx + 2, cy) << QPoint(cx - 2, cy + 4);
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setBrush(selected ? SelectedText : ItemText);
            painter->setPen(Qt::NoPen);
            painter->drawPolygon(arrow);
        }
        painter->restore();
    }
};

QStyle* menuStyle()
{
    static SkinMenuStyle* style = nullptr;
    if (!style)
        style = new SkinMenuStyle;
    return style;
}

QMenu* styledMenu(const QString& title, QWidget* parent)
{
    auto* menu = new QMenu(title, parent);
    menu->setStyle(menuStyle());
    menu->setFont(SkinFonts().small);
    menu->setAttribute(Qt::WA_TranslucentBackground, false);
    // The menu closes the popup help as it opens.
    QObject::connect(menu, &QMenu::aboutToShow, [] {
        if (Settings.popupHelp)
            CloseHelpPopup();
    });
    return menu;
}

// One item of a menu: a command, a separator (id 0), or a submenu of items.
struct Item {
    const char* text;
    int id;
    std::initializer_list<Item> children = {};
};

bool itemChecked(int id)
{
    switch (id) {
    case 40229:
        return !Settings.autoScanEnabled;
    case 40203:
        return Settings.autoScanEnabled && Settings.autoScanSpeed > 1;
    case 40204:
        return Settings.autoScanEnabled && Settings.autoScanSpeed == 1;
    case 40241: {
        const int deck = DeckOfHoveredControl();
        return deck >= 0 && decks[deck].loopOn;
    }
    case 40258:
        return Settings.loadCommitMode == 0;
    case 40260:
        return Settings.loadCommitMode == 1;
    case 40262:
        return Settings.loadCommitMode == 2;
    case 40095:
        return AutoDjState.enabled != 0;
    case 40274:
        return Settings.popupHelp != 0;
    default:
        return false;
    }
}

// Items whose check picture can show.
bool itemCheckable(int id)
{
    switch (id) {
    case 40229:
    case 40203:
    case 40204:
    case 40241:
    case 40258:
    case 40260:
    case 40262:
    case 40095:
    case 40274:
        return true;
    default:
        return false;
    }
}

void addItems(QMenu* menu, std::initializer_list<Item> items)
{
    for (const Item& item : items) {
        if (item.children.size() > 0) {
            QMenu* sub = styledMenu(QString::fromUtf8(item.text), menu);
            addItems(sub, item.children);
            menu->addMenu(sub);
        } else if (item.id == 0) {
            menu->addSeparator();
        } else {
            QAction* action = menu->addAction(QString::fromUtf8(item.text));
            action->setData(item.id);
            if (itemCheckable(item.id)) {
                action->setCheckable(true);
                action->setChecked(itemChecked(item.id));
            }
        }
    }
}

constexpr Item Separator{"", 0};

const Item RegionItems[] = {
    {"Region 1", 40236}, {"Region 2", 40237}, {"Region 3", 40238}, {"Region 4", 40239}, {"Region 5", 40240},
};

void fill(QMenu* menu, int position)
{
    switch (position) {
    case FileMenu:
        addItems(menu, {{"New Playlist", 40220},
                        {"Save Playlist", 40217},
                        {"Save Playlist As", 40219},
                        Separator,
                        {"Add", 40016},
                        {"Search", 40072},
                        Separator,
                        {"Import Audio CD", 40198},
                        {"Burn Audio CD", 40086},
                        {"Sync USB Headset", 40264},
                        Separator,
                        {"Explorer", 40201},
                        {"Volume Mixer", 40271},
                        Separator,
                        {"Exit", 40001}});
        break;
    case OptionsMenu:
        addItems(menu, {{"Settings", 40009},
                        {"Sampler", 40036},
                        Separator,
                        {"Auto DJ", 40095},
                        {"BPM AutoScan", -1, {{"Fast", 40203}, {"Slow", 40204}, {"OFF", 40229}}},
                        {"Load Commit", -1, {{"Maximum", 40258}, {"Medium", 40260}, {"AUTO", 40262}}},
                        Separator,
                        {"Popup Help", 40274},
                        {"Restart Audio", 40273}});
        break;
    case HelpMenu:
        addItems(menu, {{"User Guide", 40210},
                        {"Mixora Website", 40216},
                        Separator,
                        {"Contact Us", 40100},
                        {"Report Bugs", 40225},
                        {"Submit Suggestions", 40256},
                        Separator,
                        {"About", 40003}});
        break;
    case PlaylistMenu:
        addItems(menu, {{"Properties", 40018},
                        {"Send To", -1, {{"Deck A", 40211}, {"Deck B", 40212}}},
                        {"Goto", 40268},
                        Separator,
                        {"Add", 40016},
                        {"Insert", 40094},
                        {"Search", 40072},
                        Separator,
                        {"Move", -1, {{"Up", 40063}, {"Down", 40064}, {"Top", 40065}, {"Bottom", 40066}, {"To ?", 40182}}},
                        {"Sort", 40077},
                        {"Undo", 40023},
                        Separator,
                        {"Select All", 40075},
                        {"Select None", 40076},
                        Separator,
                        {"Delete", 40073},
                        {"Delete All", 40074},
                        Separator,
                        {"New Playlist", 40220},
                        {"Save Playlist", 40217},
                        {"Save Playlist As", 40219}});
        break;
    case RecordListMenu:
        addItems(menu, {{"Record", 40197},
                        Separator,
                        {"Export", 40030},
                        {"Maximize", 40269},
                        {"Burn Audio CD", 40086},
                        Separator,
                        {"Rename", 40104},
                        {"Properties", 40192},
                        Separator,
                        {"Select All", 40083},
                        {"Select None", 40084},
                        Separator,
                        {"Delete", 40081},
                        {"Delete All", 40082}});
        break;
    case DeckMenu:
        addItems(menu, {{"Load", 40181},
                        {"Add To Playlist", 40263},
                        Separator,
                        {"Spinback", 40044},
                        {"Spinout", 40051},
                        {"The 'Matrix' Effect", 40270},
                        Separator,
                        {"Fade In", 40052},
                        {"Fade Out", 40049},
                        {"Cross Fade", 40050},
                        Separator,
                        {"Regions", -1, {RegionItems[0], RegionItems[1], RegionItems[2], RegionItems[3], RegionItems[4]}},
                        {"Loop Selection", 40241},
                        {"Edit Selection / Regions", 40242}});
        break;
    case ArchiveListMenu:
        addItems(menu, {{"Load", 40059},
                        {"Launch", 40101},
                        {"Properties", 40060},
                        Separator,
                        {"Select All", 40092},
                        {"Select None", 40093},
                        Separator,
                        {"Delete", 40090},
                        {"Delete All", 40091}});
        break;
    case WaveDisplayMenu:
        addItems(menu, {{"Load", 40181},
                        Separator,
                        {"Select All", 40245},
                        {"Clear Selection", 40244},
                        {"Loop Selection", 40241},
                        {"Regions", -1, {RegionItems[0], RegionItems[1], RegionItems[2], RegionItems[3], RegionItems[4]}},
                        Separator,
                        {"Edit Selection / Regions", 40242},
                        {"Export Selection", 40135}});
        break;
    default:
        break;
    }
}

}  // namespace

const char* MenuTitle(int position)
{
    static const char* const titles[8] = {"File",      "Options", "Help",         "&PlayList",
                                          "&RecordList", "&Deck",   "&Archivelist", "WaveDisplay"};
    return position >= 0 && position < 8 ? titles[position] : "";
}

std::unique_ptr<QMenu> BuildPopupMenu(int position, QWidget* parent)
{
    std::unique_ptr<QMenu> menu(styledMenu(QString::fromUtf8(MenuTitle(position)), parent));
    fill(menu.get(), position);
    return menu;
}

void OpenPopupMenu(int position, QPoint at)
{
    QWidget* skin = SkinScreen();
    const QPoint global = skin ? skin->mapToGlobal(at) : at;
    std::unique_ptr<QMenu> menu = BuildPopupMenu(position, skin);
    const int hovered = HoveredControl;
    QAction* chosen = menu->exec(global);
    if (!chosen || !chosen->data().isValid())
        return;
    const int id = chosen->data().toInt();
    menu.reset();
    // The deck and play-list commands act on what the menu was opened over, even when the
    // pointer left the window on its way through the menu.
    HoveredControl = hovered;
    if (TheMainWindow)
        SendCommand(id);
    else
        RunMainCommand(id);
}
