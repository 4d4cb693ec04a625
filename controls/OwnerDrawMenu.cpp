/*
 * Keeps a menu as a tree of item records that can be loaded, edited, measured and shown. Each
 * level owns its records, and a popup record owns the level below it, so dropping a record drops
 * its whole branch. Templates, appends and inserts all enter through AddItem, while the state,
 * text and removal calls find their record through Resolve, by position or by command. No Qt menu
 * exists until TrackPopupMenu builds one from the tree, runs it and turns the chosen action back
 * into a command.
 */
#include "controls/OwnerDrawMenu.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QScreen>

#include "controls/MenuTemplates.h"
#include "controls/OwnerDrawMenuStyle.h"
#include "platform/core/MessageIds.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Text.h"

namespace ctl
{

QFont MenuFont(bool bold)
{
    // The family comes from the application's menu font, but the size is fixed at 12 pixels
    // whatever size that font has.
    QFont font = QApplication::font("QMenu");
    font.setPixelSize(12);
    font.setBold(bold);
    return font;
}

MenuMetrics SystemMenuMetrics()
{
    MenuMetrics metrics;
    // The font is built anew on each call, so widths follow a later change of the application
    // font; lineHeight keeps the value computed here.
    metrics.textWidth = [](const QString& text, bool bold) {
        return QFontMetrics(MenuFont(bold)).horizontalAdvance(text);
    };
    // A font 12 high gives max(19, 18) = 19, one 16 high gives 22.
    metrics.lineHeight = std::max(19, QFontMetrics(MenuFont(false)).height() + 6);
    return metrics;
}

} // namespace ctl

namespace
{

constexpr UINT kNoItem = 0xFFFFFFFFu;

QString FromGbk(std::string_view gbk)
{
    return QString::fromStdString(plat::GbkToUtf8(gbk));
}

QString BeforeTab(const QString& text)
{
    const qsizetype tab = text.indexOf(u'\t');
    return tab < 0 ? text : text.left(tab);
}

} // namespace

// Reads font metrics at once, so the QApplication must exist before a menu is constructed.
COwnerDrawMenu::COwnerDrawMenu()
    : m_metrics(ctl::SystemMenuMetrics())
{
}

COwnerDrawMenu::~COwnerDrawMenu()
{
    DestroyMenu();
}

// Passes the metrics down the tree so that all levels measure alike. Texts that AlignAccelerators
// has already padded keep their old padding.
void COwnerDrawMenu::SetMetrics(ctl::MenuMetrics metrics)
{
    m_metrics = std::move(metrics);
    for (auto& item : m_items) {
        if (item->subMenu)
            item->subMenu->SetMetrics(m_metrics);
    }
}

BOOL COwnerDrawMenu::LoadMenu(UINT id)
{
    return LoadMenuResource(static_cast<int>(id));
}

// An unknown id returns FALSE before DestroyMenu runs, so the present items stay as they are.
BOOL COwnerDrawMenu::LoadMenuResource(int id)
{
    const std::span<const ctl::MenuTemplateItem> items = ctl::FindMenuTemplate(id);
    if (items.empty())
        return FALSE;
    DestroyMenu();
    // Each level runs to its item with MF_END; a popup's own level follows it at once.
    std::size_t next = 0;
    // The calls share the index next. For popup A, item 1, item 2 with MF_END and item 3 with
    // MF_END, the top call reads A, the inner call takes 1 and 2 and stops, and the top call goes
    // on with 3.
    const std::function<void(COwnerDrawMenu&)> readLevel = [&](COwnerDrawMenu& level) {
        while (next < items.size()) {
            const ctl::MenuTemplateItem& entry = items[next++];
            const QString text = QString::fromUtf16(entry.text);
            if (entry.flags & MF_POPUP) {
                auto sub = std::make_unique<COwnerDrawMenu>();
                // Has to come before readLevel, which ends by measuring the new level's texts with
                // these metrics.
                sub->SetMetrics(m_metrics);
                readLevel(*sub);
                level.AddItem(-1, MF_POPUP, 0, text, -1, std::move(sub));
            } else {
                level.AddItem(-1, entry.flags & ~MF_END, entry.id, text, -1, nullptr);
            }
            // Tested on the popup's own entry once its level has been read: MF_END on a popup
            // closes the level that contains it, not the one it opens.
            if (entry.flags & MF_END)
                break;
        }
        level.AlignAccelerators();
    };
    readLevel(*this);
    // Only the levels below the top are owner-drawn.
    for (auto& item : m_items)
        item->flags &= ~MF_OWNERDRAW;
    return TRUE;
}

// Metrics and bold item survive, so a menu loaded afterwards still uses them.
void COwnerDrawMenu::DestroyMenu()
{
    m_items.clear();
}

// A position below 0 or past the last item appends instead of failing.
BOOL COwnerDrawMenu::AddItem(int position, UINT flags, UINT_PTR id, const QString& text,
                             int toolbarId, std::unique_ptr<COwnerDrawMenu> subMenu)
{
    auto item = std::make_unique<COwnerDrawMenuItem>();
    flags &= ~MF_BYPOSITION;
    // Popups have id 0 too and are told apart by their sub-menu. For a separator the flags are
    // replaced, so a grey or check state passed with it is lost.
    if (id == 0 && !subMenu)
        flags = MF_SEPARATOR | MF_OWNERDRAW;
    else
        flags |= MF_OWNERDRAW;
    item->text = text;
    item->flags = flags;
    item->commandId = id;
    // The program has no toolbar bitmaps to take images from: such items show no image.
    item->toolbarId = -1;
    (void)toolbarId;
    item->subMenu = std::move(subMenu);
    if (position < 0 || position >= GetMenuItemCount())
        m_items.push_back(std::move(item));
    else
        m_items.insert(m_items.begin() + position, std::move(item));
    return TRUE;
}

BOOL COwnerDrawMenu::AppendMenu(UINT flags, UINT_PTR id, std::string_view gbkText, int toolbarId)
{
    return AppendMenuW(flags, id, FromGbk(gbkText), toolbarId);
}

BOOL COwnerDrawMenu::AppendMenuW(UINT flags, UINT_PTR id, const QString& text, int toolbarId)
{
    // MF_POPUP is masked out because this path has no sub-menu to go with it; a popup comes in
    // through AppendPopup or a template.
    return AddItem(-1, flags & ~MF_POPUP, id, text, toolbarId, nullptr);
}

BOOL COwnerDrawMenu::AppendPopup(std::unique_ptr<COwnerDrawMenu> subMenu, const QString& text)
{
    if (!subMenu)
        return FALSE;
    subMenu->SetMetrics(m_metrics);
    return AddItem(-1, MF_POPUP, 0, text, -1, std::move(subMenu));
}

BOOL COwnerDrawMenu::InsertMenu(UINT item, UINT flags, UINT_PTR id, std::string_view gbkText,
                                int toolbarId)
{
    return InsertMenuW(item, flags, id, FromGbk(gbkText), toolbarId);
}

BOOL COwnerDrawMenu::InsertMenuW(UINT item, UINT flags, UINT_PTR id, const QString& text,
                                 int toolbarId)
{
    if (flags & MF_BYPOSITION) {
        const int position = item == kNoItem ? -1 : static_cast<int>(item);
        return AddItem(position, flags & ~MF_POPUP, id, text, toolbarId, nullptr);
    }
    int position = -1;
    // The new item goes into whichever level holds the command, possibly a sub-menu, and pushes
    // the found item down by one.
    COwnerDrawMenu* level = FindItem(item, position);
    if (!level)
        return FALSE;
    return level->AddItem(position, flags & ~MF_POPUP, id, text, toolbarId, nullptr);
}

// A position refers to this level alone, while a command is searched for in the sub-menus as well.
// Position 0xFFFFFFFF turns into -1 and gives null.
COwnerDrawMenuItem* COwnerDrawMenu::Resolve(UINT item, UINT flags, COwnerDrawMenu*& level,
                                            int& position)
{
    if (flags & MF_BYPOSITION) {
        level = this;
        position = static_cast<int>(item);
    } else {
        level = FindItem(item, position);
    }
    if (!level || position < 0 || position >= level->GetMenuItemCount())
        return nullptr;
    return level->m_items[static_cast<std::size_t>(position)].get();
}

void COwnerDrawMenu::RemoveAt(int position)
{
    m_items.erase(m_items.begin() + position); // the record takes its sub-menu with it
}

BOOL COwnerDrawMenu::RemoveMenu(UINT item, UINT flags)
{
    COwnerDrawMenu* level = nullptr;
    int position = -1;
    if (!Resolve(item, flags, level, position))
        return FALSE;
    level->RemoveAt(position);
    return TRUE;
}

// Popups and separators do not match, so a popup can be addressed by position only. Among
// duplicate commands the first in depth-first order wins: one inside a popup at position 0 comes
// before one at position 1 here.
COwnerDrawMenu* COwnerDrawMenu::FindItem(UINT id, int& position)
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const COwnerDrawMenuItem& item = *m_items[i];
        if (item.subMenu) {
            if (COwnerDrawMenu* found = item.subMenu->FindItem(id, position))
                return found;
        } else if (!item.IsSeparator() && item.commandId == id) {
            position = static_cast<int>(i);
            return this;
        }
    }
    position = -1;
    return nullptr;
}

COwnerDrawMenu* COwnerDrawMenu::GetSubMenu(int position) const
{
    const COwnerDrawMenuItem* item = GetItem(position);
    return item ? item->subMenu.get() : nullptr;
}

const COwnerDrawMenuItem* COwnerDrawMenu::GetItem(int position) const
{
    if (position < 0 || position >= GetMenuItemCount())
        return nullptr;
    return m_items[static_cast<std::size_t>(position)].get();
}

UINT COwnerDrawMenu::GetMenuItemID(int position) const
{
    const COwnerDrawMenuItem* item = GetItem(position);
    if (!item || item->subMenu)
        return kNoItem;
    return static_cast<UINT>(item->commandId);
}

// The mask keeps MF_BYPOSITION, which only tells how to read the item argument, out of the record.
// Enabling a record with flags 0x0101 under mask 0x0003 returns 0x0001 and leaves 0x0100.
UINT COwnerDrawMenu::ChangeState(UINT item, UINT flags, UINT mask)
{
    COwnerDrawMenu* level = nullptr;
    int position = -1;
    COwnerDrawMenuItem* record = Resolve(item, flags, level, position);
    if (!record)
        return kNoItem;
    const UINT previous = record->flags & mask;
    record->flags = (record->flags & ~mask) | (flags & mask);
    return previous;
}

UINT COwnerDrawMenu::EnableMenuItem(UINT item, UINT flags)
{
    return ChangeState(item, flags, MF_GRAYED | MF_DISABLED);
}

UINT COwnerDrawMenu::CheckMenuItem(UINT item, UINT flags)
{
    return ChangeState(item, flags, MF_CHECKED);
}

// Gives the whole flag word, MF_OWNERDRAW included. Compare with 0xFFFFFFFF before testing single
// bits, since that value has them all set.
UINT COwnerDrawMenu::GetMenuState(UINT item, UINT flags)
{
    COwnerDrawMenu* level = nullptr;
    int position = -1;
    const COwnerDrawMenuItem* record = Resolve(item, flags, level, position);
    return record ? record->flags : kNoItem;
}

BOOL COwnerDrawMenu::ModifyItem(const char* gbkText, UINT id, const QPixmap* image)
{
    BOOL found = FALSE;
    // Walks the tree itself because FindItem stops at the first match, whereas duplicates in
    // several levels must change together.
    const std::function<void(COwnerDrawMenu&)> visit = [&](COwnerDrawMenu& level) {
        for (auto& item : level.m_items) {
            if (item->subMenu) {
                visit(*item->subMenu);
                continue;
            }
            if (item->IsSeparator() || item->commandId != id)
                continue;
            found = TRUE;
            if (gbkText)
                item->text = FromGbk(gbkText);
            if (image && !image->isNull()) {
                item->image = *image; // at its own size, as the source list holds it
                item->imageIndex = 0;
                item->toolbarId = 0;
            } else {
                item->image = QPixmap();
                item->imageIndex = -1;
                item->toolbarId = -1;
            }
            item->flags |= MF_OWNERDRAW;
        }
    };
    visit(*this);
    return found;
}

BOOL COwnerDrawMenu::SetItemText(UINT item, std::string_view gbkText, UINT flags)
{
    return SetItemTextW(item, FromGbk(gbkText), flags);
}

BOOL COwnerDrawMenu::SetItemTextW(UINT item, const QString& text, UINT flags)
{
    COwnerDrawMenu* level = nullptr;
    int position = -1;
    COwnerDrawMenuItem* record = Resolve(item, flags, level, position);
    if (!record)
        return FALSE;
    // Stored as given; the padding done by AlignAccelerators is not repeated here.
    record->text = text;
    return TRUE;
}

void COwnerDrawMenu::MeasureItem(const COwnerDrawMenuItem& item, int& width, int& height) const
{
    // A popup's command id 0 equals an unset m_boldItem; the last test keeps popups from being
    // measured in bold.
    const bool bold = !item.IsSeparator() && item.commandId == m_boldItem && m_boldItem != 0;
    const int textWidth = item.IsSeparator() ? 0 : m_metrics.textWidth(item.text, bold);
    const QSize size = ctl::MeasureMenuItem(item.IsSeparator(), textWidth, m_iconWidth,
                                            m_iconHeight, m_metrics.lineHeight);
    width = size.width();
    height = size.height();
}

// At 6 px a character, Open and Close before their tabs make widest 36 (Close and a space), so
// Open gets two spaces and Close one. The padding stays in the text, so a second call measures it
// too and adds another space.
void COwnerDrawMenu::AlignAccelerators()
{
    int widest = 0;
    for (const auto& item : m_items) {
        if (!item->IsSeparator())
            widest = std::max(widest, m_metrics.textWidth(BeforeTab(item->text) + u' ', false));
    }
    for (auto& item : m_items) {
        const qsizetype tab = item->text.indexOf(u'\t');
        if (item->IsSeparator() || tab < 0)
            continue;
        QString before = item->text.left(tab);
        const QString accelerator = item->text.mid(tab + 1);
        // Bounded: a text that cannot grow wider (a metric of 0 for spaces) stops at the widest.
        for (int guard = 0; m_metrics.textWidth(before, false) < widest && guard < 4096; ++guard)
            before += u' ';
        item->text = before + u'\t' + accelerator;
    }
}

int COwnerDrawMenu::TrackPopupMenu(UINT flags, int x, int y, plat::WindowHandle owner,
                                   QWidget* parent)
{
    // Declared before the menu so that it is destroyed after it: QMenu uses the style without
    // owning it.
    ctl::OwnerDrawMenuStyle style(ctl::UseFlatMenuLook(), m_iconWidth, m_iconHeight,
                                  m_metrics.lineHeight);
    QMenu menu(parent);
    ctl::FillQMenu(*this, menu, style);
    QPoint at(x, y);
    // The width is known only once FillQMenu has added the items. A point at x = 500 and a menu
    // 120 wide give a left edge of 380.
    if (flags & TPM_RIGHTALIGN)
        at.rx() -= menu.sizeHint().width();
    // Blocks until an item is chosen or the menu is dismissed. Null becomes command 0, which is
    // free for this because AddItem turns id 0 into a separator.
    QAction* chosen = menu.exec(at);
    const int command = chosen ? chosen->data().toInt() : 0;
    if (flags & TPM_RETURNCMD)
        return command;
    // Without an owner nothing is posted, yet the result still tells that something was chosen.
    if (command != 0 && owner != 0)
        PostMessage(owner, WM_COMMAND, static_cast<WPARAM>(command), 0);
    return command != 0 ? TRUE : FALSE;
}
