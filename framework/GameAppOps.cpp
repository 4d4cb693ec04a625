// CGameApp: links, chat lines, message boxes, portraits and the silver questions.
#include <cstdio>
#include <thread>

#include <dirent.h>

#include <QPainter>

#include "framework/GameApp.h"
#include "framework/GameFrameWnd.h"
#include "framework/GameMsgBox.h"
#include "framework/HallUrls.h"
#include "framework/Helpers.h"
#include "framework/Launch.h"
#include "framework/LinkPolicy.h"
#include "net/OxtLog.h"
#include "platform/core/ByteIo.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Paths.h"
#include "platform/core/Payload.h"
#include "platform/core/Text.h"
#include "platform/gui/Bitmap.h"

namespace
{

// Size of the address buffer in UrlBlock, terminating zero included, so at most 1023 bytes of an
// address reach the opener.
constexpr std::size_t kUrlBlockText = 1024;
constexpr int kShownUrlChars = 32;
constexpr COLORREF kPortraitMask = 0x808000;

// The link thread's block: where to report, and the address as opened (cut to 1023 bytes).
struct UrlBlock {
    plat::WindowHandle window = 0;
    char url[kUrlBlockText] = {};
};

// The first n characters of a UTF-8 text, never splitting one.
std::string FirstChars(const std::string& text, int n)
{
    // A lead byte is stepped over first, then the continuation bytes (10xxxxxx) that belong to it,
    // so the cut falls between characters. With the bytes E4 B8 AD 61 and n = 1, i goes to 1, then
    // over B8 and AD to 3, and the three-byte character is returned whole.
    std::size_t i = 0;
    for (int count = 0; i < text.size() && count < n; ++count) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return text.substr(0, i);
}

// The format must take exactly three ints, in the order a, b, c; AskSilver passes limit, carried
// and difference. A result of 512 bytes or more is cut to 511.
std::string Format(const char* format, int a, int b, int c)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

// The built-in portrait: a grey head and shoulders on the mask colour.
QImage BuiltInPortrait()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    // The canvas starts out transparent, so this image needs no pass through Masked and
    // LoadPortrait uses it as it is.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 128, 140));
    p.drawEllipse(QRect(10, 4, 12, 12));
    p.drawRoundedRect(QRect(5, 18, 22, 13), 6, 6);
    return image;
}

// A portrait bitmap with its mask colour cut out.
QImage Masked(const plat::Bitmap& bitmap)
{
    // ARGB32 gives each pixel one 32-bit word with an alpha channel, which both the cast of the
    // scan line to QRgb and the writing of transparent pixels below rely on.
    QImage image = bitmap.Image().convertToFormat(QImage::Format_ARGB32);
    const QRgb key = plat::ToQRgb(kPortraitMask);
    for (int y = 0; y < image.height(); ++y) {
        // The pixel's own alpha is forced to opaque for the comparison, so only red, green and
        // blue decide whether it is the mask. A match becomes 0, fully transparent; other pixels
        // keep their value.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = (row[x] | 0xFF000000u) == key ? 0 : row[x];
    }
    // Scaling comes after the masking: smooth scaling blends neighbouring pixels, and blended edge
    // pixels would no longer equal the key and would leave a coloured fringe.
    return image.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// Returns the address unchanged when no signature is asked for or the site does not qualify. The
// domain list is read anew on each call that asks for one, and RequestSign runs only once the
// address has passed that test.
std::string CGameApp::BuildUrl(const std::string& url, int signFlag)
{
    if (signFlag == 0)
        return url;
    // The signature is the user's: only the hall's own sites get it.
    if (!fw::ShouldSignUrl(url, m_settings.hallWebRoot,
                           fw::ReadDomainList(fw::GetDomainListPath(), m_settings.DomainListKey())))
        return url;
    const std::string sign = RequestSign();
    return fw::AppendUrlQuery(url, "uid=" + std::to_string(m_room.GetUserId()) + "&sign=" + sign);
}

void CGameApp::OpenUrl(const std::string& url, int signFlag)
{
    // This test comes before the block is allocated and before any status text, so a refused
    // address leaves nothing to free and shows nothing to the user.
    if (!fw::IsOpenableUrl(url)) {
        OxtLogWrite("link refused: not an http or https address with a host");
        return;
    }
    SetBusyCursor(true);
    // The status line shows the address as it came in, not the one BuildUrl returns, so the uid
    // and signature never appear there.
    PostStatusText("正在打开" + FirstChars(url, kShownUrlChars) + "...", kStatusSeconds);
    auto* block = plat::NewPayload<UrlBlock>();
    // The window is looked up here, on the user-interface thread, because the link thread must not
    // reach into the application; it works from the block alone.
    block->window = MainFrameWindow();
    const std::string target = BuildUrl(url, signFlag);
    std::snprintf(block->url, sizeof block->url, "%s", target.c_str());
    SetBusyCursor(false);
    // The address goes to the desktop's opener as one argument; no shell sees it.
    std::thread([block] {
        // Waiting for the opener to end blocks only this thread. The address must be read before
        // the post below, since from then on the block belongs to the message and OnUrlDone may
        // already have freed it.
        const int status = fw::WaitChild(fw::SpawnFromPath("xdg-open", {block->url}));
        plat::PostOwned(block->window, WM_GAME_URLDONE, plat::ToWParam(block), status,
                        plat::FreeWParamBlock<UrlBlock>);
    }).detach();
}

void CGameApp::OnUrlDone(WPARAM block, LPARAM status)
{
    // The opener fails when it finds no browser to start (or cannot be started itself): without
    // a word the click would seem to do nothing.
    if (status != 0 && block != 0) {
        // The address is copied into a string of its own because the block is freed at the end of
        // this method.
        std::string url = reinterpret_cast<const UrlBlock*>(block)->url;
        // The chat pane reads its text as mark-up, so angle brackets are dropped to keep the
        // address from forming a tag in the line.
        std::erase_if(url, [](char c) { return c == '<' || c == '>'; });
        AppendChatText(" <c=255>没有可以启动的网页浏览器，请自行打开：" + url + "\r\n");
    }
    // Reached on success as well as on failure, since the block came over with the message in both
    // cases.
    plat::FreeWParamBlock<UrlBlock>(block, 0);
}

// The text is dropped when there is no frame or no chat window. SendMessage returns only after the
// pane has handled the message, so the pointer into the caller's string stays valid for as long as
// it is used; a posted message could outlive the string.
void CGameApp::AppendChatText(const std::string& markup)
{
    CGameFrameWnd* frame = GetMainFrame();
    const plat::WindowHandle chat = frame != nullptr ? frame->GetChatViewWindow() : 0;
    if (chat != 0)
        SendMessage(chat, WM_CHAT_APPEND, reinterpret_cast<WPARAM>(markup.c_str()), 0);
}

namespace
{

// Gathers the arguments common to the three message box methods. The caption must already be
// UTF-8: the room keeps it in GBK and each caller converts it.
fw::MsgBoxArgs BoxArgs(const std::string& text, const std::string& okText,
                       const std::string& cancelText, int seconds, int style, int extraHeight,
                       int extraWidth, BOOL hideCancel, BOOL focusOk, const std::string& caption)
{
    fw::MsgBoxArgs args;
    args.text = text;
    args.okText = okText;
    args.cancelText = cancelText;
    args.seconds = seconds;
    args.style = style;
    args.extraHeight = extraHeight;
    args.extraWidth = extraWidth;
    args.hideCancel = hideCancel != 0;
    args.focusOk = focusOk != 0;
    args.caption = caption;
    return args;
}

} // namespace

int CGameApp::ShowMessageModal(const std::string& text, const std::string& okText,
                               const std::string& cancelText, int& seconds, int style,
                               int extraHeight, int extraWidth, BOOL hideCancel, BOOL focusOk)
{
    fw::MsgBoxArgs args = BoxArgs(text, okText, cancelText, seconds, style, extraHeight, extraWidth,
                                  hideCancel, focusOk, plat::GbkToUtf8(m_room.GetCaption()));
    const int answer = fw::ShowMessageBoxModal(args, MainFrameWindow());
    // The box counts down in its own args, so the remaining seconds have to be copied back for the
    // caller to see them.
    seconds = args.seconds;
    return answer;
}

void CGameApp::ShowMessage(const std::string& text, const std::string& okText,
                           const std::string& cancelText, int seconds, int style, int extraHeight,
                           int extraWidth, BOOL hideCancel, BOOL focusOk)
{
    fw::ShowMessageBoxModeless(BoxArgs(text, okText, cancelText, seconds, style, extraHeight,
                                       extraWidth, hideCancel, focusOk,
                                       plat::GbkToUtf8(m_room.GetCaption())),
                               MainFrameWindow());
}

void CGameApp::ShowMessageUrl(const std::string& text, const std::string& okText,
                              const std::string& cancelText, const std::string& url, int signFlag,
                              int seconds, int style, int extraHeight, int extraWidth,
                              BOOL hideCancel, BOOL focusOk)
{
    fw::MsgBoxArgs args = BoxArgs(text, okText, cancelText, seconds, style, extraHeight, extraWidth,
                                  hideCancel, focusOk, plat::GbkToUtf8(m_room.GetCaption()));
    args.url = url;
    args.signFlag = signFlag;
    // The box is modeless and outlives this call, so the handler takes the address and flag as
    // parameters and captures only the application, which must still exist when it runs.
    fw::ShowMessageBoxModeless(args, MainFrameWindow(),
                               [this](const std::string& u, int sign) { OpenUrl(u, sign); });
}

// Each id is loaded once. An id without a usable bitmap is entered with the built-in picture, so
// its file is not tried again on later calls.
void CGameApp::LoadPortrait(int portraitId)
{
    if (m_portraitIndex.count(portraitId) != 0)
        return;
    const std::string path = fw::GetPortraitDir() + std::to_string(portraitId) + "_0.bmp";
    const plat::Bitmap bitmap = plat::LoadBitmapFile(path);
    const QImage image = bitmap.IsNull() ? BuiltInPortrait() : Masked(bitmap);
    m_portraits32.push_back(image);
    m_portraits16.push_back(image.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    // The two lists grow together, so one index serves both sizes. The third distinct portrait
    // makes the size 3 and gets index 2.
    m_portraitIndex[portraitId] = static_cast<int>(m_portraits32.size()) - 1;
}

// Gives -1 for an id that LoadPortrait has not seen; callers must check this before indexing the
// lists from Portraits.
int CGameApp::GetPortraitIndex(int portraitId) const
{
    const auto found = m_portraitIndex.find(portraitId);
    return found != m_portraitIndex.end() ? found->second : -1;
}

const std::vector<QImage>& CGameApp::Portraits(bool small) const
{
    return small ? m_portraits16 : m_portraits32;
}

void CGameApp::LoadSeatedPortraits()
{
    for (int chair = 0; chair < fw::RoomState::kSeats; ++chair) {
        const fw::PlayerRecord* record = m_room.Player(chair);
        // A user id of 0 marks a chair nobody sits on, which needs no portrait.
        if (record != nullptr && record->userId != 0)
            LoadPortrait(record->portraitId);
    }
}

std::string CGameApp::GetSkinUrl() const
{
    return fw::GetSkinUrl(m_settings.hallWebRoot, m_shortName);
}

namespace
{

// +8 silver carried, +12 the room's limit; false for a reply too short to hold them.
bool SilverOfReply(std::span<const std::uint8_t> reply, int& carried, int& limit)
{
    // The last field starts at offset 12 and is 4 bytes long, hence 16. On false the two outputs
    // are left as they were.
    if (reply.size() < 16)
        return false;
    carried = static_cast<int>(plat::GetU32LE(reply.data() + 8));
    limit = static_cast<int>(plat::GetU32LE(reply.data() + 12));
    return true;
}

} // namespace

void CGameApp::AskTooLittleSilver(std::span<const std::uint8_t> reply)
{
    AskSilver(reply, "客官您的银子不够啦，取点银子再来吧！",
              "本房间最少需携带银子%d两\r\n您只携带了%d两\r\n仍少了%d两,是否从保险箱划银？", -1);
}

void CGameApp::AskTooMuchSilver(std::span<const std::uint8_t> reply)
{
    AskSilver(reply, "客官，您的银子也太多了，快去存起来吧！",
              "本房间最多可携带银子%d两\r\n您携带了%d两\r\n仍超了%d两,是否将银子存入保险箱？", 1);
}

void CGameApp::AskSilver(std::span<const std::uint8_t> reply, const char* noCofferText,
                         const char* format, int sign)
{
    int carried = 0;
    int limit = 0;
    if (!SilverOfReply(reply, carried, limit))
        return;
    // Without a coffer to turn to, the notice ends the client (a modeless box).
    if (!CanUseCoffer()) {
        ShowMessage(noCofferText, "确定", "取消", 10, 65, 0, 0, FALSE, FALSE);
        return;
    }
    int seconds = 10;
    // The difference is always counted as a positive amount: limit - carried, or the reverse.
    const int difference = sign < 0 ? limit - carried : carried - limit;
    const std::string text = Format(format, limit, carried, difference);
    // Cancel leaves the silver alone. On OK both questions hand over the limit as the amount to
    // end up with, not the difference, so no sign is needed from here on.
    if (ShowMessageModal(text, "确定", "取消", seconds, 33) == 1) {
        if (CGameFrameWnd* frame = GetMainFrame())
            frame->AdjustSilverTo(limit);
    }
}

// Adds to the two lists without clearing them, in whatever order the directory yields its entries.
// A missing Sound folder leaves both untouched, and names starting with anything but 0 or 1 are
// passed over.
void CGameApp::ListSoundFolders(std::vector<std::string>& zeros, std::vector<std::string>& ones)
{
    const std::string root = plat::JoinPath(fw::GetAppDir(), "Sound");
    DIR* dir = ::opendir(root.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || entry->d_type != DT_DIR)
            continue;
        if (name[0] == '0')
            zeros.push_back(name);
        else if (name[0] == '1')
            ones.push_back(name);
    }
    ::closedir(dir);
}
