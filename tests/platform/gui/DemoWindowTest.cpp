#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>

#include "GuiTestApp.h"
#include "platform/gui/Blit.h"
#include "platform/gui/CardResLibrary.h"
#include "platform/gui/Font.h"
#include "platform/gui/PngImage.h"
#include "platform/gui/Resources.h"
#include "platform/gui/Wnd.h"

namespace
{

constexpr COLORREF kFelt = RGB(0, 96, 48);
constexpr COLORREF kKey = RGB(255, 0, 255);

plat::Font MakeFont(const char* face, int height, int weight, int escapement = 0)
{
    plat::LogFont d;
    d.faceName = face;
    d.height = height;
    d.weight = weight;
    d.charset = plat::kCharsetGb2312;
    d.escapement = escapement;
    return plat::Font(d);
}

// A window that shows every primitive of the layer once, for a person to look at.
class DemoWnd : public plat::Wnd
{
public:
    DemoWnd()
    {
        m_cards.Load(RUVO_CARDRES_FILE);
        // A soft round badge with alpha, as a skin's PNG would bring it.
        QImage badge(32, 32, QImage::Format_ARGB32);
        badge.fill(Qt::transparent);
        QPainter p(&badge);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(255, 200, 0, 200));
        p.setPen(Qt::NoPen);
        p.drawEllipse(2, 2, 28, 28);
        p.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        badge.save(&buffer, "PNG");
        m_badge.LoadBytes(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size()));
    }

protected:
    void OnDraw(plat::Dc& dc, const RECT& dirty) override
    {
        // Felt tiled from a small two-tone bitmap, anchored to the origin.
        plat::Bitmap felt(4, 4, kFelt);
        felt.SetPixel(0, 0, RGB(0, 104, 54));
        felt.SetPixel(2, 2, RGB(0, 88, 44));
        TileBitmap(dc, dirty, felt, kFelt);

        // Plates with rotated names at the sides, a straight one at the top.
        const int w = Width(), h = Height();
        const RECT left{0, h / 2 - 135, 24, h / 2 + 95}, right{w - 24, h / 2 - 135, w, h / 2 + 95};
        dc.FillSolidRect(left, RGB(60, 40, 20));
        dc.FillSolidRect(right, RGB(60, 40, 20));
        dc.FillSolidRect(RECT{w / 2 - 115, 0, w / 2 + 115, 24}, RGB(60, 40, 20));
        dc.SetBkMode(plat::BkMode::Transparent);
        dc.SetTextColor(RGB(255, 255, 0));
        const plat::Font down = MakeFont("宋体", -16, 400, 2700),
                         up = MakeFont("宋体", -16, 400, 900);
        const plat::Font straight = MakeFont("宋体", -16, 400);
        const char* name = "西家玩家";
        SIZE ext;
        GetTextSize(ext, dc, down, name);
        dc.SelectFont(&down);
        dc.TextOut((24 + ext.cy) / 2, left.bottom - 115 - ext.cx / 2, name);
        dc.SelectFont(&up);
        dc.TextOut(w - (24 + ext.cy) / 2, right.bottom - 115 + ext.cx / 2, "东家玩家");
        dc.SelectFont(&straight);
        dc.SetTextColor(RGB(255, 255, 255));
        dc.TextOut((w - dc.GetTextExtent("北家玩家  12分").cx) / 2, 4, "北家玩家  12分");

        // Kai face for buttons, a framed 3-D box, lines.
        const plat::Font kai = MakeFont("楷体_GB2312", -16, 700);
        dc.SelectFont(&kai);
        RECT button{60, 40, 136, 70};
        dc.FillSolidRect(button, RGB(236, 233, 216));
        dc.Draw3dRect(button, RGB(255, 255, 255), RGB(128, 128, 128));
        dc.SetTextColor(0);
        dc.DrawText("出牌", button, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
        DrawHLine(dc, RGB(255, 255, 255), 60, 300, 80);
        dc.SelectPen(RGB(255, 128, 0));
        dc.MoveTo(150, 40);
        dc.LineTo(300, 75);

        // Cards through their masks: faces fanned like a hand, backs of the three sizes.
        const plat::Bitmap mask = m_cards.LoadBitmap(28597);
        for (int i = 0; i < 8; ++i) {
            MaskedBltDC(dc, 60 + 15 * i, 100, 71, 96, m_cards.LoadBitmap(28600 + i * 7), mask, 0,
                        0);
        }
        struct Back {
            int id, mask, x, y, w, h;
        };
        for (const Back& b :
             {Back{28788, 28597, 240, 100, 71, 96}, Back{28789, 28598, 320, 100, 68, 50},
              Back{28790, 28599, 320, 160, 50, 68}}) {
            plat::Bitmap pic = m_cards.LoadBitmap(b.id), pm = m_cards.LoadBitmap(b.mask);
            plat::Dc s(pic), m(pm);
            MaskedBltDC(dc, b.x, b.y, b.w, b.h, s, m, 0, 0);
        }

        // A keyed overlay (magenta is transparent), a stretched PNG with alpha, a clipped one.
        plat::Bitmap overlay(120, 30, kKey);
        plat::Dc o(overlay);
        o.FillSolidRect(RECT{0, 8, 120, 22}, RGB(200, 0, 0));
        o.SetBkMode(plat::BkMode::Transparent);
        o.SetTextColor(RGB(255, 255, 255));
        o.SelectFont(&straight);
        o.TextOut(20, 7, "托管中...");
        TransparentBltDC(dc, 60, 220, 120, 30, o, 0, 0, kKey);
        m_badge.Draw(dc, 200, 210, 48, 48);
        m_badge.Draw(dc, RECT{260, 210, 308, 258}, RECT{260, 210, 284, 258}, true);

        // The program's own pictures: the clock digits "15" keyed on green, the side panel's
        // small pictures, the trump-call icons and a face it draws itself.
        const plat::Bitmap digits = plat::LoadResourceBitmap(160);
        TransparentBltDC(dc, 60, 270, 13, 23, digits, 13, 0, RGB(0, 255, 0));
        TransparentBltDC(dc, 74, 270, 13, 23, digits, 65, 0, RGB(0, 255, 0));
        dc.BitBlt(100, 274, 10, 15, plat::LoadResourceBitmap(267), 0, 0);
        dc.BitBlt(114, 274, 20, 15, plat::LoadResourceBitmap(268), 0, 0);
        dc.BitBlt(138, 274, 20, 15, plat::LoadResourceBitmap(269), 0, 0);
        for (int id = 260; id <= 265; ++id) {
            plat::PngImage icon;
            icon.LoadBytes(plat::ReadResource(plat::ResourceKind::Icon, id));
            icon.Draw(dc, 170 + 28 * (id - 260), 270, 24, 24);
        }
        MaskedBltDC(dc, 340, 215, 71, 96, plat::LoadResourceBitmap(274), mask, 0, 0);
    }

private:
    int Width() const { return width(); }
    int Height() const { return height(); }
    plat::CardResLibrary m_cards;
    plat::PngImage m_badge;
};

} // namespace

TEST(DemoWindow, ShowsEveryPrimitiveAndSavesItsPicture)
{
    plat_test::GuiApp();
    DemoWnd demo;
    demo.resize(420, 320);
    demo.show();
    demo.PaintNow();
    const QImage shot = demo.grab().toImage();
    ASSERT_EQ(QSize(420, 320), shot.size());
    EXPECT_TRUE(shot.save(QStringLiteral(RUVO_DEMO_OUT)));
    // The picture on screen is the back buffer.
    EXPECT_EQ(demo.BackBuffer().pixel(65, 150), shot.pixel(65, 150));
    EXPECT_NE(plat::ToQRgb(kFelt), demo.BackBuffer().pixel(100, 150)) << "a card is there";
    EXPECT_NE(plat::ToQRgb(kKey), demo.BackBuffer().pixel(61, 221)) << "the key colour is cut";
}
