/*
 * Downloads a notice on a worker thread, checks its opening bytes and size as they arrive, and
 * hands the text over once. Start creates a block for the fetch and launches the thread, which
 * runs FetchNotice, records the outcome in the block and posts the block's serial to the frame.
 * OnReady matches that serial, then reads and deletes the file. The block's atomic flags carry
 * state between the two threads; the other block fields are set before the thread starts and not
 * changed afterwards.
 */
#include "framework/NoticeDownload.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include "framework/CurlLibrary.h"
#include "framework/HallUrls.h"
#include "framework/Helpers.h"
#include "framework/RoomState.h"
#include "platform/core/MessageIds.h"
#include "platform/core/MessageQueue.h"

namespace fw
{

// The cancel flag goes from the downloader to the thread, finished goes back when the fetch is
// over, and done says that a saved file is waiting to be read.
struct CNoticeDownloader::Block {
    plat::WindowHandle frame = 0;
    std::uint32_t serial = 0;
    std::string url;
    std::string localFile;
    std::atomic<bool> done{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> cancel{false};
};

namespace
{

constexpr char kPrefix[] = "<notify>";
constexpr std::size_t kPrefixSize = sizeof kPrefix - 1;

// Bytes of one transfer; the notice check is made once the first eight bytes are there.
struct Sink {
    FILE* file = nullptr;
    std::string head;
    std::size_t written = 0;
    std::size_t maxBytes = 0;
    bool refused = false;
};

std::size_t Write(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& sink = *static_cast<Sink*>(user);
    const std::size_t n = size * count;
    // Counts the bytes still held in head as well as those written. Returning less than was
    // offered makes libcurl end the transfer with an error, and refused records that the content
    // was the reason.
    if (sink.written + sink.head.size() + n > sink.maxBytes) {
        sink.refused = true;
        return 0;
    }
    std::string_view piece(data, n);
    // Nothing reaches the file until the prefix is complete. With pieces "<not" and "ify>hi" the
    // first is only held; the second makes 10 bytes, which pass the check and are written
    // together. A body under eight bytes stays in head, so written remains 0 and FetchNotice
    // refuses it.
    if (sink.written == 0) {
        sink.head.append(piece);
        if (sink.head.size() < kPrefixSize)
            return n;
        if (strncasecmp(sink.head.data(), kPrefix, kPrefixSize) != 0) {
            sink.refused = true;
            return 0;
        }
        piece = sink.head;
    }
    if (std::fwrite(piece.data(), 1, piece.size(), sink.file) != piece.size())
        return 0;
    sink.written += piece.size();
    sink.head.clear();
    // The count returned is that of the incoming piece, even when held bytes were written with it,
    // because libcurl compares it with what it passed in.
    return n;
}

} // namespace

std::string NoticeUrl(const std::string& baseUrl, const std::string& path)
{
    std::string url = baseUrl + "/" + path;
    EnsureHttpPrefix(url);
    return url;
}

NoticeFetch FetchNotice(const std::string& url, const std::string& localFile,
                        const NoticeLimits& limits, const std::atomic<bool>* cancel)
{
    const CurlEasy curl = MakeCurlEasy();
    if (!curl)
        return NoticeFetch::Failed;
    const CurlApi& api = *Curl();
    // The temporary file sits beside the target, so the rename stays within one file system and
    // replaces the old file in one step. mkstemp writes the name it chose back into this string.
    std::string temp = localFile + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return NoticeFetch::Failed;
    Sink sink;
    sink.file = ::fdopen(fd, "wb");
    if (sink.file == nullptr) {
        ::close(fd);
        ::unlink(temp.c_str());
        return NoticeFetch::Failed;
    }
    sink.maxBytes = limits.maxBytes;
    CURL* c = curl.get();
    api.easySetopt(c, CURLOPT_URL, url.c_str());
    api.easySetopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    api.easySetopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    api.easySetopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    api.easySetopt(c, CURLOPT_MAXREDIRS, 5L);
    // Turns an HTTP status of 400 or above into an error, so the server's error page is not taken
    // for a notice.
    api.easySetopt(c, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals for its time-outs, which are not suited to a multi-threaded
    // program.
    api.easySetopt(c, CURLOPT_NOSIGNAL, 1L);
    api.easySetopt(c, CURLOPT_CONNECTTIMEOUT_MS, limits.connectMs);
    api.easySetopt(c, CURLOPT_TIMEOUT_MS, limits.totalMs);
    api.easySetopt(c, CURLOPT_WRITEFUNCTION, Write);
    api.easySetopt(c, CURLOPT_WRITEDATA, &sink);
    api.easySetopt(c, CURLOPT_XFERINFOFUNCTION, CancelProgress);
    api.easySetopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel));
    api.easySetopt(c, CURLOPT_NOPROGRESS, 0L);
    const CURLcode code = api.easyPerform(c);
    // Closing flushes the buffered bytes, so a full disk may show up only here; it must also
    // precede the rename.
    const bool closed = std::fclose(sink.file) == 0;
    NoticeFetch result = NoticeFetch::Saved;
    // A refusal is tested first because it also ends the transfer with an error code, which would
    // otherwise read as Failed.
    if (sink.refused || (code == CURLE_OK && sink.written == 0))
        result = NoticeFetch::Refused;
    else if (code != CURLE_OK || !closed)
        result = NoticeFetch::Failed;
    if (result != NoticeFetch::Saved || std::rename(temp.c_str(), localFile.c_str()) != 0) {
        ::unlink(temp.c_str());
        return result == NoticeFetch::Saved ? NoticeFetch::Failed : result;
    }
    return result;
}

CNoticeDownloader::CNoticeDownloader(NoticeLimits limits)
    : m_limits(limits)
{
}

CNoticeDownloader::~CNoticeDownloader()
{
    // The flag has to be set before the join, or the wait could last as long as the transfer.
    if (m_block)
        m_block->cancel = true;
    if (m_thread.joinable())
        m_thread.join();
}

bool CNoticeDownloader::IsRunning() const
{
    return m_block && !m_block->finished;
}

void CNoticeDownloader::Reap()
{
    if (m_thread.joinable() && m_block && m_block->finished)
        m_thread.join();
}

bool CNoticeDownloader::Start(plat::WindowHandle frame, const std::string& baseUrl, int roomNumber,
                              int gameNumber, const std::string& tempDir)
{
    if (IsRunning())
        return false;
    // The previous thread has finished but may still be joinable, and assigning over a joinable
    // std::thread terminates the program.
    Reap();
    auto block = std::make_shared<Block>();
    block->frame = frame;
    block->serial = ++m_serial;
    block->url =
        NoticeUrl(baseUrl.substr(0, 63), "/notify/game/" + std::to_string(gameNumber) + ".txt");
    // The folder is joined without a separator, so it must end in one: room 12 and game 345 add
    // "12_345.txt".
    block->localFile =
        tempDir + std::to_string(roomNumber) + "_" + std::to_string(gameNumber) + ".txt";
    m_block = block;
    const NoticeLimits limits = m_limits;
    m_thread = std::thread([block, limits] {
        const NoticeFetch result =
            FetchNotice(block->url, block->localFile, limits, &block->cancel);
        // Stored before finished, so whoever sees finished set also sees the final outcome.
        block->done = result == NoticeFetch::Saved;
        block->finished = true;
        // A frame that is gone refuses the post; nothing else refers to the block then.
        ::PostMessage(block->frame, WM_GAME_NOTICEREADY, block->serial, 0);
    });
    return true;
}

bool CNoticeDownloader::StartForRoom(plat::WindowHandle frame, const RoomState& room)
{
    return Start(frame, GetNoticeBaseUrl(room.Room()), room.GetRoomNumber(), room.GetGameNumber(),
                 GetTempDir());
}

std::optional<std::string> CNoticeDownloader::OnReady(WPARAM wParam)
{
    Reap();
    // A message still queued from an earlier fetch carries a lower serial and is ignored here.
    if (!m_block || m_block->serial != wParam || !m_block->finished || !m_block->done)
        return std::nullopt;
    m_block->done = false; // shown once
    std::ifstream in(m_block->localFile, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::remove(m_block->localFile.c_str());
    if (text.size() > m_limits.maxBytes)
        return std::nullopt;
    return text;
}

} // namespace fw
