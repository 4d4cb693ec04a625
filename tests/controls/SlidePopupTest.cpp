/*
 * Exercises the sliding popup and its link label without waiting for real time: the slide is
 * stepped by sending WM_TIMER messages by hand, and clicks are synthetic mouse events sent
 * straight to the widget. The popups live on the heap and delete themselves, so the tests watch
 * their end through a flag or a QPointer. The count of open popups is shared by the whole class,
 * so each popup test notes it first and compares against that.
 */
#include "controls/SlidePopup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPointer>

#include "controls/LinkStatic.h"
#include "controls/SysColours.h"
#include "platform/core/MessageQueue.h"

namespace
{

// A popup with one answer label, like the framework's request popups.
class AnswerPopup : public CSlidePopup
{
public:
    explicit AnswerPopup(bool buildable = true, bool* deleted = nullptr)
        : m_buildable(buildable)
        , m_deleted(deleted)
    {
    }
    ~AnswerPopup() override
    {
        // Lets a test learn of the destruction without touching the freed object.
        if (m_deleted)
            *m_deleted = true;
    }

    int answers = 0;
    int riseDone = 0;
    CLinkStatic* agree = nullptr;

protected:
    BOOL OnInitDialog() override
    {
        agree = new CLinkStatic(QString::fromUtf8("同意"), this, 1017);
        agree->setGeometry(10, 10, 40, 16);
        // A popup that is not buildable reports failure only after its label exists, so the failed
        // Show has a child to take down too.
        return m_buildable ? TRUE : FALSE;
    }
    bool OnCommand(int id, UINT, LPARAM) override
    {
        if (id != 1017)
            return false;
        // Nothing here guards against a second call, so the test's count of 1 means a click during
        // closing must be stopped before it gets here.
        ++answers;
        Close();
        return true;
    }
    void OnRiseDone() override { ++riseDone; }

private:
    bool m_buildable;
    bool* m_deleted;
};

void Tick(CSlidePopup& popup, UINT_PTR id)
{
    SendMessage(popup.Handle(), WM_TIMER, id, 0);
}

void Click(QWidget& widget)
{
    const QPoint at(3, 3);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // buttons() holds the state after the event, so the release carries no button there
        // although the left one caused it.
        QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }
}

} // namespace

TEST(CSlidePopup, AFailedShowLeavesNothingBehind)
{
    const int open = CSlidePopup::OpenCount();
    bool deleted = false;
    auto* popup = new AnswerPopup(false, &deleted);
    EXPECT_FALSE(popup->Show(148));
    // No event loop has run since Show, so the deletion must have happened inside that call; popup
    // dangles from here on.
    EXPECT_TRUE(deleted);
    EXPECT_EQ(CSlidePopup::OpenCount(), open);
}

TEST(CSlidePopup, RisesHoldsAnswersOnceAndDeletesItself)
{
    const int open = CSlidePopup::OpenCount();
    QPointer<AnswerPopup> first = new AnswerPopup;
    AnswerPopup* raw = first;
    raw->SetSize(160, 120);
    raw->SetGradientColour(8421376);
    raw->SetBkColour(8421376);
    ASSERT_TRUE(raw->Show(148));
    EXPECT_EQ(CSlidePopup::OpenCount(), open + 1);

    auto* second = new AnswerPopup;
    ASSERT_TRUE(second->Show(148));
    auto* third = new AnswerPopup;
    // The place is already known before Show, which is why third can be asked while only first and
    // second are open.
    EXPECT_EQ(third->Left(), raw->Left() - 20); // two open
    ASSERT_TRUE(third->Show(148));
    second->Close();
    third->Close();

    // 24 ticks for 120 px, so the popup must rise 5 px or more a tick on average.
    for (int i = 0; i < 24; ++i)
        Tick(*raw, ctl::kSlideTimerId);
    EXPECT_EQ(raw->riseDone, 1);
    EXPECT_EQ(raw->WindowRect().bottom - raw->WindowRect().top, 120);
    EXPECT_EQ(raw->height(), 120);
    Tick(*raw, ctl::kSlideTimerId); // the slide timer stopped at full height
    EXPECT_EQ(raw->height(), 120);

    // Two clicks while it slides away give one answer.
    Click(*raw->agree);
    Click(*raw->agree);
    EXPECT_EQ(raw->answers, 1);
    EXPECT_TRUE(raw->IsClosing());

    for (int i = 0; i < 24; ++i)
        Tick(*raw, ctl::kSlideTimerId);
    EXPECT_FALSE(raw->isVisible());
    for (AnswerPopup* other : {second, third}) {
        for (int i = 0; i < 2; ++i)
            Tick(*other, ctl::kSlideTimerId);
    }
    // Deferred deletions wait for an event loop, and none runs here, so they are flushed by hand.
    // After this raw dangles, and only the QPointer may be asked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(CSlidePopup::OpenCount(), open);
}

TEST(CLinkStatic, ShowsItsColoursTooltipAndCursor)
{
    QWidget dialog;
    CLinkStatic label(QString::fromUtf8("拒绝"), &dialog, 1018);
    dialog.show();
    EXPECT_EQ(label.CurrentColour(), CLinkStatic::kNormalColour);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 0xEE));
    EXPECT_EQ(label.toolTip(), QString::fromUtf8("拒绝"));
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);

    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&label, &enter);
    EXPECT_EQ(label.CurrentColour(), ctl::GetSysColor(ctl::COLOR_HIGHLIGHT));
    // The pointer is still over the label, so the new hover colour, the third argument, must show
    // at once.
    label.SetColours(0, 0, RGB(255, 255, 255));
    EXPECT_EQ(label.CurrentColour(), RGB(255, 255, 255));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &leave);
    EXPECT_EQ(label.CurrentColour(), 0u);
    // CLR_INVALID as the hover colour brings back the system highlight.
    label.SetColours(1, 2, CLR_INVALID);
    QApplication::sendEvent(&label, &enter);
    EXPECT_EQ(label.CurrentColour(), ctl::GetSysColor(ctl::COLOR_HIGHLIGHT));

    label.SetUnderline(true);
    EXPECT_TRUE(label.font().underline());
    label.SetHandCursor(nullptr);
    EXPECT_EQ(label.cursor().shape(), Qt::ArrowCursor);

    int clicks = 0;
    label.SetClickHandler([&] { ++clicks; });
    Click(label);
    EXPECT_EQ(clicks, 1);
}
