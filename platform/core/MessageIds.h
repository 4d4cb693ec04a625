#pragma once

#include "platform/core/WinTypes.h"

// Every message id the program uses, with fixed values: the hall (0x91xx) and the transport
// (WM_OXT_NOTIFY) rely on them. Parameters and who frees what are noted beside each id.

// Standard messages the program posts or handles with their usual meaning.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012; // wParam: exit code; ends a message loop
inline constexpr UINT WM_COPYDATA =
    0x004A;                             // wParam: sending window; lParam: COPYDATASTRUCT*, sender's
inline constexpr UINT WM_SIZE = 0x0005; // lParam: width (low word), height (high word)
inline constexpr UINT WM_KEYDOWN = 0x0100; // wParam: virtual-key code; lParam: repeat, flags
inline constexpr UINT WM_KEYUP = 0x0101;   // as WM_KEYDOWN
inline constexpr UINT WM_CHAR = 0x0102;    // wParam: character (UTF-16 unit); lParam: as keys
inline constexpr UINT WM_COMMAND = 0x0111; // wParam: command or control id
inline constexpr UINT WM_TIMER = 0x0113;   // wParam: timer id; made by the queue, never posted
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT PBM_SETPOS = WM_USER + 2;     // wParam: percent
inline constexpr UINT PBM_SETRANGE32 = WM_USER + 6; // wParam: low, lParam: high

// WM_COPYDATA's record; the data stays the sender's and is only read during the call.
struct COPYDATASTRUCT {
    ULONG_PTR dwData; // kind
    DWORD cbData;     // bytes at lpData
    void* lpData;
};

// Transport library.
// Posted to a window or thread. wParam: OxtDeliveryInfo*, lParam: OxtMessage*; the receiver frees
// both (the message body first); a relay without a live target frees them.
inline constexpr UINT WM_OXT_NOTIFY = 2025;
// Socket events to the connection's worker. wParam: socket; lParam: event in the low word (read 1,
// write 2, close 32), error code in the high word.
inline constexpr UINT WM_OXT_SOCKET = 11025;
// Posted to a new worker thread until its queue answers. 0, 0.
inline constexpr UINT WM_OXT_THREADPING = 11026;
// To the parent of a progress bar when a background CRC-32 ends. wParam: thread, lParam: CRC-32.
inline constexpr UINT WM_OXT_CRCDONE = 44465;

// Main frame.
inline constexpr UINT WM_GAME_SKINMENU = 1828;     // in-process; wParam: the vertical offset itself
inline constexpr UINT WM_GAME_ROOMENTERED = 34225; // sent; 0, 0
inline constexpr UINT WM_GAME_SKINCMD = 34228;     // posted; wParam: 20000 more skins, 20001-20064
inline constexpr UINT WM_GAME_ROOMDATA = 34325;    // posted by the frame to itself; 0, 0
inline constexpr UINT WM_GAME_ENTER = 34326;       // posted by the frame to itself; 0, 0
// Posted by a notice download. wParam: the NoticeDownload block, which stays in the frame's list.
inline constexpr UINT WM_GAME_NOTICEREADY = 34327;
inline constexpr UINT WM_GAME_URLDONE = 34328;     // posted; wParam: the link block, receiver frees
inline constexpr UINT WM_GAME_PLAYERINFO = 34425;  // sent; wParam: 320-byte PlayerRecord, sender's
inline constexpr UINT WM_GAME_LOOKONREPLY = 34426; // wParam: user id; lParam: 1 allow, 0 forbid
inline constexpr UINT WM_GAME_EXITREPLY = 36128;   // wParam: user id; lParam: 1 agree, 0 refuse

// Communication thread (thread messages).
inline constexpr UINT WM_COMM_SETTARGET = 34125; // wParam: main frame window
inline constexpr UINT WM_COMM_QUIT = 34126;      // 0, 0
// wParam: heap copy of the status text (receiver frees) or 0 = hide; lParam: seconds, 0 = stays.
inline constexpr UINT WM_COMM_STATUS = 34128;
// Sent to the wait window (same value as WM_GAME_SKINCMD, another window). wParam: 260-byte heap
// copy of a skin.ini path, receiver frees.
inline constexpr UINT WM_WAIT_SKINPATH = 34228;

// Chat view and HTML control.
inline constexpr UINT WM_CHAT_CLEAR = 34227;      // 0, 0
inline constexpr UINT WM_CHAT_APPEND = 34229;     // sent; wParam: ChatMarkup text, sender's
inline constexpr UINT WM_CHAT_SETINPUT = 34230;   // sent; wParam: text, sender's
inline constexpr UINT WM_CHAT_FACEPICKED = 34231; // sent; wParam: face id
inline constexpr UINT WM_CHAT_OPENLINK = 34232; // sent; wParam: link text, sender's; lParam: start
inline constexpr UINT WM_HTML_RUNLINK = 34233;  // posted; wParam: link command, receiver deletes

// To the hall's window.
inline constexpr UINT WM_HALL_GAMEWND = 37125;  // sent, 5000 ms; wParam: main frame, lParam: table
inline constexpr UINT WM_HALL_RELAY = 37127;    // posted; wParam: main frame, lParam: value
inline constexpr UINT WM_HALL_USERINFO = 37128; // posted; wParam: main frame, lParam: user id
inline constexpr UINT WM_HALL_SIGN = 37132;     // posted; wParam: wait window, lParam: token
