#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <QTextEdit>

#include "controls/ChatMarkup.h"
#include "platform/core/WinTypes.h"
#include "platform/gui/GdiTypes.h"

class QTextCharFormat;

namespace plat
{
class Font;
}

// The platform's text widgets are always there: kept for callers that check the library at
// start-up, it never fails.
BOOL LoadRichEdit20();

// The read-only display of the chat pane. Text reaches it only as ChatMarkup (GBK), appended run
// by run with its own character format; faces are pictures from the face folder. The text is
// never handed to an HTML parser: every run goes in as plain text with a format.
//
// A click on a link (on mouse down) reports the link's displayed text and where it starts; the
// owner looks the target up (LookupLink) and decides whether to open it.
class CChatRichEdit : public QTextEdit
{
public:
    using LinkHandler = std::function<void(const std::string& textGbk, int start)>;

    // The display keeps the newest lines only, so a flood of chat costs a bounded amount of
    // memory and of layout; a text without line ends is bounded by its characters.
    static constexpr int kHistoryLines = 500;
    static constexpr int kHistoryCharacters = 100000;

    explicit CChatRichEdit(QWidget* parent = nullptr);
    ~CChatRichEdit() override;

    // Addresses in plain text become links (their text is their own target).
    virtual void SetAutoUrlDetect(BOOL flag);
    // Places the control in a parent; TRUE.
    virtual BOOL Create(DWORD style, const RECT& rect, QWidget* parent, UINT id);

    void SetMaxTagSize(int twips) { m_options.heightCap = twips; }
    // Prefix of the face pictures' file names, ending in a separator ('\\' is taken as '/').
    void SetFaceDir(std::string_view folder);
    void EnableLinks(BOOL flag) { m_options.linksEnabled = flag != 0; }
    // "宋体", 12 px, normal weight, GB2312.
    void SetDefaultFont();
    void SetBackgroundColour(COLORREF colour);

    // Appends a ChatMarkup text at the end and scrolls to the end.
    void AppendMarkup(std::string_view markupGbk);
    // The target stored for a linked text; writes its sign flag only when the text is known.
    std::string LookupLink(std::string_view textGbk, int& sign) const;

    void SetLinkHandler(LinkHandler handler) { m_linkHandler = std::move(handler); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void AppendPiece(const ctl::ChatRun& run);
    void DropOldestCharacters();
    void InsertText(const std::string& textGbk, const QTextCharFormat& format, bool link);
    void InsertFace(int number);
    QTextCharFormat BaseFormat() const;
    QTextCharFormat TagFormat(const ctl::ChatCharFormat& format) const;
    // The displayed text of the link under a viewport point, and its start; false when none.
    bool LinkAt(const QPoint& point, std::string& textGbk, int& start) const;

    ctl::ChatMarkupOptions m_options;
    ctl::ChatLinkMap m_links;
    std::string m_faceDir;
    bool m_autoUrl = false;
    std::unique_ptr<plat::Font> m_font;
    LinkHandler m_linkHandler;
};
