#pragma once

#include <memory>
#include <span>
#include <string>
#include <unordered_set>

#include <QPoint>

#include "framework/GameFormView.h"
#include "framework/NotifyTargets.h"
#include "framework/PlayerListLogic.h"

class CColumnListCtrl;
class COwnerDrawMenu;
namespace plat
{
class Font;
}

// The framework's list of the people at the table: the seated players in chair order, then the
// lookers-on, with portrait, level, points and silver. A click writes "name," into the chat input,
// a double click asks the hall for the user's details, the context menu offers details, figures
// and a call. Rows are found by their users (item data), never by position.
class CGamePlayerView : public CGameFormView, public fw::PlayerListNotifySink
{
public:
    static constexpr int kListId = 1;
    static constexpr int kNameCommand = 1900;
    static constexpr int kDetailsCommand = 1901;
    static constexpr int kLevelCommand = 1902;
    static constexpr int kPointsCommand = 1903;
    static constexpr int kSilverCommand = 1904;
    static constexpr int kCallCommand = 1905;
    static constexpr int kLookOnTemplate = 148;
    static constexpr COLORREF kPopupColour = 8421376;

    explicit CGamePlayerView(QWidget* parent = nullptr);
    ~CGamePlayerView() override;

    // WM_CREATE's part (the list and the fonts); -1 when the list cannot be made.
    virtual int OnCreate();
    // The [PLAYER] colours of the user's file.
    virtual void OnInitialUpdate();

    virtual void AddUser(const fw::PlayerRecord& record);
    void RemoveUser(fw::PlayerRecord& record) override;
    virtual void UpdateSeatedScores(std::span<const std::uint8_t> result);
    void InsertUser(const fw::PlayerRecord& record) override;
    void DeleteUser(const fw::PlayerRecord& record) override;
    void UpdateScores(std::span<const std::uint8_t> body) override;
    void OnRandomSeated() override;
    void OnTableChanged(std::span<const std::uint8_t> body) override;
    void OnCofferTransfer(std::span<const std::uint8_t> body) override;
    virtual void CreateFonts();
    virtual void OnItemClick(int row);
    virtual void OnItemDblClick(int row);
    virtual void ShowContextMenu(int row, QPoint screen);
    virtual void OnPrepareContextMenu(int /*row*/, COwnerDrawMenu& /*menu*/) {}
    virtual BOOL CreateList();
    virtual void SetColumns();
    void ShowLookOnRequestPopup(int requester);

    // Menu 130's first sub-menu made ready for a row (ShowContextMenu's work before tracking);
    // null when the menu cannot be loaded.
    COwnerDrawMenu* PrepareContextMenu(COwnerDrawMenu& menu, int row);
    // The context menu's steps for a screen point ((-1, -1) from the keyboard).
    void OnContextMenu(QPoint screen);

    bool IsSeeCardsAllowed(int userId) const { return m_allowed.count(userId) != 0; }
    void AllowSeeCards(int userId) { m_allowed.insert(userId); }
    void ForbidSeeCards(int userId) { m_allowed.erase(userId); }
    // Row colours on or off; the rows there take them at once.
    void SetColouring(bool on);
    CColumnListCtrl* List() const { return m_list; }
    int ChosenRow() const { return m_chosenRow; }
    int ChosenUser() const { return m_chosenUser; }
    // The row of a user; -1 when none.
    int FindRow(int userId) const;

    bool HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) override;

protected:
    // What a popup at the main window's bottom right is placed from: the window's outer right and
    // bottom edges, the work area's bottom and the screen's dots per inch.
    struct CornerFacts {
        int right = 0;
        int bottom = 0;
        int workBottom = 0;
        int dpiX = 96;
        int dpiY = 96;
    };
    CornerFacts MainWindowCorner() const;

    void OnSize(int cx, int cy) override;
    bool OnCommand(int id, UINT code, LPARAM control) override;
    // Where the views and the hall are reached; the application's by default.
    virtual void SendChatInput(const std::string& textUtf8);
    virtual void PostHallUserInfo(int userId);

private:
    void OnRoomEntered();
    void InsertSeated();
    // Level, points and silver of the user's row from his record.
    void ShowFigures(int userId);
    void ApplyRowLook(int row);
    void Remember(int row);
    std::string RowName(int row) const;
    const fw::RoomState* Room() const;

    CColumnListCtrl* m_list = nullptr; // a Qt child
    std::unique_ptr<plat::Font> m_normalFont;
    std::unique_ptr<plat::Font> m_boldFont;
    fw::PlayerColours m_colours;
    bool m_colouring = false;
    int m_chosenRow = 0;
    int m_chosenUser = 0;
    std::unordered_set<int> m_allowed;
};
