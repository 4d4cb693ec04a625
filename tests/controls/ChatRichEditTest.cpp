/*
 * Feeds tagged chat text to a CChatRichEdit and compares the resulting runs, link reports, scroll
 * position and history size with what the tags ask for. The fixture makes a temporary folder with
 * one face picture and shows the widget at a fixed size, because the click and scroll tests need a
 * real layout. Text goes in through AppendMarkup, and Pieces splits the document into runs where
 * the formats matter.
 */
#include "controls/ChatRichEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "tests/platform/core/TempDir.h"

namespace
{

struct Piece {
    QString text;
    QTextCharFormat format;
};

// The document's fragments in order; a picture is one fragment of U+FFFC with an image format.
std::vector<Piece> Pieces(const QTextDocument& document)
{
    std::vector<Piece> pieces;
    // Neighbouring characters of equal format share one fragment, so a piece is a run of one look,
    // not one append. An empty block yields no piece.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            pieces.push_back({it.fragment().text(), it.fragment().charFormat()});
    }
    return pieces;
}

class ChatRichEditTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QImage face(6, 5, QImage::Format_RGB32);
        face.fill(Qt::yellow);
        // When this assertion fails, gtest skips the test body. The sides differ (6 by 5), so a
        // swapped width and height would show in the width check.
        ASSERT_TRUE(face.save(QString::fromStdString(m_dir.File("12.bmp")), "BMP"));
        m_edit.SetDefaultFont();
        m_edit.SetFaceDir(m_dir.Path() + "\\");
        m_edit.resize(300, 200);
        m_edit.show();
    }

    // Declared before the widget, so the widget is destroyed first, while the folder object still
    // exists.
    TempDir m_dir;
    CChatRichEdit m_edit;
};

} // namespace

TEST_F(ChatRichEditTest, AppendsFormattedRunsAfterAPicture)
{
    // Gives five runs: the picture 12, "hi", "red", the one character encoded by the two GBK
    // bytes, and "Click"; face 99 adds none.
    m_edit.AppendMarkup("<z=12>hi<c=255,e=b>red<z=99>\xBA\xBA<e=l,l=abc>Click");
    const std::vector<Piece> pieces = Pieces(*m_edit.document());
    ASSERT_EQ(pieces.size(), 5u);

    EXPECT_EQ(pieces[0].text, QString(QChar::ObjectReplacementCharacter));
    ASSERT_TRUE(pieces[0].format.isImageFormat());
    EXPECT_EQ(pieces[0].format.toImageFormat().width(), 6);

    EXPECT_EQ(pieces[1].text, "hi"); // the tag's defaults: black, not bold
    EXPECT_EQ(pieces[1].format.foreground().color(), QColor(Qt::black));
    EXPECT_EQ(pieces[1].format.font().pixelSize(), 12);

    // A face that is not in the folder leaves the rest of the line in place.
    EXPECT_EQ(pieces[2].text, "red");
    EXPECT_EQ(pieces[2].format.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(pieces[2].format.fontWeight(), QFont::Bold);
    EXPECT_EQ(pieces[3].text, QString::fromUtf8("汉"));

    EXPECT_EQ(pieces[4].text, "Click");
    EXPECT_TRUE(pieces[4].format.fontUnderline());
    // Starts at a value other than the expected 0, so the check below proves that LookupLink wrote
    // to it.
    int sign = -1;
    EXPECT_EQ(m_edit.LookupLink("Click", sign), "abc");
    EXPECT_EQ(sign, 0);
}

TEST_F(ChatRichEditTest, AFaceThatFailsToLoadIsLeftOutAndTheLineGoesOn)
{
    // Here the file exists but cannot be decoded, unlike face 99 above. A leftover picture would
    // appear in the plain text as an extra U+FFFC.
    m_dir.Write("13.bmp", "BM, but not a picture");
    m_edit.AppendMarkup("a<z=13>b<c=255>c");
    EXPECT_EQ(m_edit.document()->toPlainText(), "abc");
}

TEST_F(ChatRichEditTest, ReportsTheClickedLinkOnMouseDown)
{
    std::vector<std::pair<std::string, int>> clicks;
    m_edit.SetLinkHandler(
        [&](const std::string& text, int start) { clicks.emplace_back(text, start); });
    m_edit.SetAutoUrlDetect(TRUE);
    // The tags take no positions: "ab" is 0-1, "Go" 2-3, " see " 4-8, and the address starts at 9,
    // so position 12 is its "p".
    m_edit.AppendMarkup("ab<e=l,l=abc>Go<> see http://a.b/c");

    QTextCursor cursor(m_edit.document());
    const auto clickAt = [&](int position) {
        cursor.setPosition(position);
        // The cursor rectangle is the caret at the left of the character; 3 pixels to the right
        // lands on the character itself.
        const QPoint point = m_edit.cursorRect(cursor).center() + QPoint(3, 0);
        QMouseEvent press(QEvent::MouseButtonPress, point, m_edit.viewport()->mapToGlobal(point),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_edit.viewport(), &press);
    };
    clickAt(0);  // plain text
    clickAt(2);  // "Go", a link of the markup
    clickAt(12); // inside the detected address
    // Three clicks but two reports: plain text must not call the handler. Stopping here also
    // protects the indexing below.
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0], std::make_pair(std::string("Go"), 2));
    EXPECT_EQ(clicks[1], std::make_pair(std::string("http://a.b/c"), 9));
}

TEST_F(ChatRichEditTest, TakesEitherLineEndAsOneNewLine)
{
    m_edit.AppendMarkup("a\r\nb\rc<c=1>d\r\n");
    EXPECT_EQ(m_edit.document()->toPlainText(), "a\nb\ncd\n");
}

TEST_F(ChatRichEditTest, ScrollsToTheEndAfterEachText)
{
    for (int i = 0; i < 60; ++i)
        m_edit.AppendMarkup("<c=255>line\r\n");
    QScrollBar* bar = m_edit.verticalScrollBar();
    // Without an overflowing text both value and maximum would be 0, and the next check would pass
    // without any scrolling.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
}

// A flood keeps only the newest lines, and a flood without line ends only the newest characters.
TEST_F(ChatRichEditTest, KeepsABoundedHistory)
{
    const int lines = CChatRichEdit::kHistoryLines * 3;
    for (int i = 0; i < lines; ++i)
        m_edit.AppendMarkup(" <c=255>line " + std::to_string(i) + "\r\n");
    const QTextDocument& document = *m_edit.document();
    EXPECT_LE(document.blockCount(), CChatRichEdit::kHistoryLines);
    const QString text = document.toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("line %1\n").arg(lines - 1)));
    EXPECT_FALSE(text.contains(QStringLiteral("line 0\n")));

    const std::string chunk(1000, 'x');
    // Each append adds over 1000 characters, about twice the limit in total: a limit of 10000
    // would mean 20 appends. There is no line end, so the line limit cannot do the trimming.
    for (int i = 0; i < CChatRichEdit::kHistoryCharacters / 500; ++i)
        m_edit.AppendMarkup(chunk + "<c=255>" + std::to_string(i));
    EXPECT_LE(document.characterCount(), CChatRichEdit::kHistoryCharacters);
    // The last number at the very end shows that the text was cut from the front.
    EXPECT_TRUE(document.toPlainText().endsWith(
        QString::number(CChatRichEdit::kHistoryCharacters / 500 - 1)));
}
