#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/core/WinTypes.h"
#include "platform/core/WindowHandle.h"

// The room's notice text, fetched over HTTP on a short-lived thread and saved to a file of the
// temp folder, then read back on the user-interface thread when WM_GAME_NOTICEREADY arrives.
// One fetch runs at a time; a hung server costs at most the total time-out. The block is shared
// by the downloader and its thread, so neither can free it under the other. A file is written
// whole under a temporary name and renamed, so a failed or cut fetch leaves the older file as it
// was.
namespace fw
{

class RoomState;

struct NoticeLimits {
    long connectMs = 10000;
    long totalMs = 30000;
    std::size_t maxBytes = 64 * 1024;
};

enum class NoticeFetch {
    Saved,
    Refused, // no "<notify>" at its start, empty, or too long
    Failed,  // no connection, an HTTP error, a cut transfer, a time-out, or a file error
};

// base + "/" + path, with "http://" in front unless it begins so in any case.
std::string NoticeUrl(const std::string& baseUrl, const std::string& path);

// Fetches `url` and, when it is a notice, replaces `localFile` with it. `cancel` stops it early.
NoticeFetch FetchNotice(const std::string& url, const std::string& localFile,
                        const NoticeLimits& limits, const std::atomic<bool>* cancel = nullptr);

class CNoticeDownloader
{
public:
    explicit CNoticeDownloader(NoticeLimits limits = {});
    // Stops a running fetch and waits for its thread (the time-outs bound the wait).
    ~CNoticeDownloader();
    CNoticeDownloader(const CNoticeDownloader&) = delete;
    CNoticeDownloader& operator=(const CNoticeDownloader&) = delete;

    // Starts a fetch that posts WM_GAME_NOTICEREADY to `frame` when it ends; false (nothing
    // started) while the previous one still runs. The base url is cut to 63 bytes.
    bool Start(plat::WindowHandle frame, const std::string& baseUrl, int roomNumber, int gameNumber,
               const std::string& tempDir);
    // The same for the room: its notice base url, room number and game number, the temp folder.
    bool StartForRoom(plat::WindowHandle frame, const RoomState& room);
    bool IsRunning() const;
    // WM_GAME_NOTICEREADY: the saved text of the fetch its wParam names, the file deleted;
    // nullopt when that fetch saved nothing or is not the latest.
    std::optional<std::string> OnReady(WPARAM wParam);

    struct Block;

private:
    void Reap();

    NoticeLimits m_limits;
    std::shared_ptr<Block> m_block;
    std::thread m_thread;
    std::uint32_t m_serial = 0;
};

} // namespace fw
