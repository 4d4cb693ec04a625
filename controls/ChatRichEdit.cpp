/*
 * Appends chat markup to a read-only text document and reports clicks on the links in it.
 * AppendMarkup parses a text into runs; AppendPiece sends each run to InsertFace and InsertText,
 * which write at the document's end. A linked piece carries its displayed GBK bytes as a character
 * property, LinkAt reads them back from under the mouse, and the same bytes are the key LookupLink
 * takes. The markup options and the face folder are read while appending, so a change affects only
 * later text.
 */
#include "controls/ChatRichEdit.h"

#include <algorithm>

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/core/Paths.h"
#include "platform/core/Text.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Font.h"
#include "platform/gui/Wnd.h"

namespace
{

// The displayed text (GBK) of a linked run, kept in its character format: the link's own key.
constexpr int kLinkKeyProperty = QTextFormat::UserProperty + 1;

QString FromGbk(std::string_view gbk)
{
    return QString::fromStdString(plat::GbkToUtf8(gbk));
}

// Twips at 96 dots per inch: 180 twips (9 pt) are 12 px.
int TwipsToPixels(int twips)
{
    // An inch is 1440 twips, hence 15 to a pixel. Heights below 15 divide to 0, which setPixelSize
    // does not accept, so the result is at least 1.
    return std::max(1, twips / 15);
}

} // namespace

BOOL LoadRichEdit20()
{
    return TRUE;
}

CChatRichEdit::CChatRichEdit(QWidget* parent)
    : QTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // Without tracking, moves arrive only while a button is held, and the cursor would not change
    // over a link.
    viewport()->setMouseTracking(true);
    // Qt itself drops blocks from the top beyond this count, so AppendMarkup has to trim by
    // characters only.
    document()->setMaximumBlockCount(kHistoryLines);
}

CChatRichEdit::~CChatRichEdit() = default;

void CChatRichEdit::SetAutoUrlDetect(BOOL flag)
{
    m_autoUrl = flag != 0;
}

BOOL CChatRichEdit::Create(DWORD style, const RECT& rect, QWidget* parent, UINT id)
{
    (void)style;
    // setParent hides the widget and changes what its coordinates refer to, so the geometry and
    // show() come after it.
    setParent(parent);
    setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    plat::SetControlIdOf(this, static_cast<int>(id));
    show();
    return TRUE;
}

void CChatRichEdit::SetFaceDir(std::string_view folder)
{
    m_faceDir.assign(folder);
    std::replace(m_faceDir.begin(), m_faceDir.end(), '\\', '/');
}

void CChatRichEdit::SetDefaultFont()
{
    plat::LogFont desc;
    // Negative means character height, not cell height: 12 px, the same size that 180 twips give
    // in TwipsToPixels.
    desc.height = -12;
    desc.weight = 400;
    desc.charset = plat::kCharsetGb2312;
    desc.outPrecision = 3;
    desc.clipPrecision = 2;
    desc.quality = 1;
    desc.pitchAndFamily = 2;
    desc.faceName = "宋体";
    m_font = std::make_unique<plat::Font>(desc);
    setFont(m_font->QtFont());
    document()->setDefaultFont(m_font->QtFont());
}

void CChatRichEdit::SetBackgroundColour(COLORREF colour)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, QColor(plat::ToQRgb(colour)));
    setPalette(palette);
}

QTextCharFormat CChatRichEdit::BaseFormat() const
{
    QTextCharFormat format;
    // Until SetDefaultFont has run, the widget's own font stands in.
    format.setFont(m_font ? m_font->QtFont() : font());
    format.setForeground(QColor(Qt::black));
    format.setFontWeight(QFont::Normal);
    format.setFontItalic(false);
    format.setFontUnderline(false);
    return format;
}

QTextCharFormat CChatRichEdit::TagFormat(const ctl::ChatCharFormat& tag) const
{
    QTextCharFormat format = BaseFormat();
    QFont font(plat::MapFaceName(plat::GbkToUtf8(tag.face)));
    font.setPixelSize(TwipsToPixels(tag.height));
    // setFont writes every font property, so weight, italic and underline have to be set after it
    // or they would be overwritten.
    format.setFont(font);
    format.setForeground(QColor(plat::ToQRgb(tag.colour)));
    format.setFontWeight(tag.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(tag.italic);
    format.setFontUnderline(tag.underline || tag.link);
    return format;
}

void CChatRichEdit::AppendMarkup(std::string_view markupGbk)
{
    // One edit block per line: the document lays the line out once, not once per run.
    QTextCursor block(document());
    block.beginEditBlock();
    for (const ctl::ChatRun& run : ctl::ParseChatMarkup(markupGbk, m_options))
        AppendPiece(run);
    // Still inside the edit block, so the trimming joins the same layout pass as the new text.
    DropOldestCharacters();
    block.endEditBlock();
    // The scroll range takes in the new lines only once the edit block has ended, so the maximum
    // is read last.
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void CChatRichEdit::DropOldestCharacters()
{
    // The count includes block separators. With 100250 characters the excess is 250, and that many
    // go from the start, even from the middle of a line.
    const int excess = document()->characterCount() - kHistoryCharacters;
    if (excess <= 0)
        return;
    QTextCursor start(document());
    start.movePosition(QTextCursor::Start);
    start.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, excess);
    start.removeSelectedText();
}

void CChatRichEdit::AppendPiece(const ctl::ChatRun& run)
{
    // A run may be a picture alone; the face goes in first because it stands before the text.
    if (run.face >= 0)
        InsertFace(run.face);
    if (run.text.empty())
        return;
    const QTextCharFormat format = run.tagged ? TagFormat(run.format) : BaseFormat();
    // A tagged link is stored and inserted whole, skipping address detection, so its property
    // holds exactly the key that Store received.
    if (run.format.link) {
        m_links.Store(run.text, run.format);
        InsertText(run.text, format, true);
        return;
    }
    if (!m_autoUrl) {
        InsertText(run.text, format, false);
        return;
    }
    // Cuts the text around the ranges, which must be ascending and not overlap. For 18 bytes and
    // one range {4, 9}, the pieces are bytes 0-3, 4-12 as a link, and 13-17. Empty pieces are
    // dropped by InsertText.
    std::size_t at = 0;
    for (const ctl::TextRange& url : ctl::FindWebAddresses(run.text)) {
        InsertText(run.text.substr(at, url.start - at), format, false);
        QTextCharFormat linked = format;
        linked.setFontUnderline(true);
        InsertText(run.text.substr(url.start, url.length), linked, true);
        at = url.start + url.length;
    }
    InsertText(run.text.substr(at), format, false);
}

void CChatRichEdit::InsertText(const std::string& textGbk, const QTextCharFormat& format, bool link)
{
    if (textGbk.empty())
        return;
    QTextCharFormat applied = format;
    // The key is the GBK text before line ends are changed, so it still matches m_links byte for
    // byte.
    if (link)
        applied.setProperty(kLinkKeyProperty, QByteArray::fromStdString(textGbk));
    // Line ends from outside come as "\r\n" or a lone '\r': each is one new line here.
    QString text = FromGbk(textGbk);
    // Pairs go first; in the other order "a\r\nb" would become two new lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    // A cursor of its own leaves the user's selection in the widget alone.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text, applied);
}

void CChatRichEdit::InsertFace(int number)
{
    // A missing or unreadable picture is left out; the line goes on without it.
    const std::string path = plat::ResolveNoCase(m_faceDir + std::to_string(number) + ".bmp");
    const plat::Bitmap bitmap = plat::LoadBitmapFile(path);
    if (bitmap.IsNull())
        return;
    // The name holds only the number, so repeated faces share one resource in the document.
    const QString name = QStringLiteral("face/%1").arg(number);
    document()->addResource(QTextDocument::ImageResource, QUrl(name), bitmap.Image());
    QTextImageFormat image;
    image.setName(name);
    image.setWidth(bitmap.Width());
    image.setHeight(bitmap.Height());
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertImage(image);
}

std::string CChatRichEdit::LookupLink(std::string_view textGbk, int& sign) const
{
    return m_links.Lookup(textGbk, sign);
}

bool CChatRichEdit::LinkAt(const QPoint& point, std::string& textGbk, int& start) const
{
    const QPoint inDocument =
        point + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // An exact hit is needed: a point beside or below the text gives -1 and counts as no link.
    const int position = document()->documentLayout()->hitTest(inDocument, Qt::ExactHit);
    if (position < 0)
        return false;
    const QTextBlock block = document()->findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (position < fragment.position() || position >= fragment.position() + fragment.length())
            continue;
        const QVariant key = fragment.charFormat().property(kLinkKeyProperty);
        if (!key.isValid())
            return false;
        textGbk = key.toByteArray().toStdString();
        // This is the fragment's start as a document position, not a byte offset. A linked text
        // with a line end lies in two blocks; each part reports the whole text but its own start.
        start = fragment.position();
        return true;
    }
    return false;
}

void CChatRichEdit::mousePressEvent(QMouseEvent* event)
{
    std::string text;
    int start = 0;
    // A handled click does not reach QTextEdit, so it starts no selection. Other buttons, and
    // clicks without a handler, get the normal treatment.
    if (event->button() == Qt::LeftButton && LinkAt(event->position().toPoint(), text, start) &&
        m_linkHandler) {
        m_linkHandler(text, start);
        event->accept();
        return;
    }
    QTextEdit::mousePressEvent(event);
}

void CChatRichEdit::mouseMoveEvent(QMouseEvent* event)
{
    std::string text;
    int start = 0;
    const bool overLink = LinkAt(event->position().toPoint(), text, start);
    viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
    QTextEdit::mouseMoveEvent(event);
}
