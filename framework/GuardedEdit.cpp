/*
 * Answers the two text requests of an edit control from the QLineEdit's text, but only after
 * Unlock. GetText and HandleMessage both go through DefWindowProc, so the lock is checked in one
 * place for the dialog's own reads and for messages.
 */
#include "framework/GuardedEdit.h"

#include <algorithm>
#include <cstring>
#include <vector>

CGuardedEdit::CGuardedEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

std::string CGuardedEdit::GetText(int maxChars) const
{
    // The extra byte holds the NUL: maxChars 5 gives a 6-byte buffer and at most 5 bytes of text.
    // A negative maxChars counts as 0 and gives "".
    std::vector<char> buffer(static_cast<std::size_t>(std::max(maxChars, 0)) + 1, 0);
    const LRESULT n =
        DefWindowProc(WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

LRESULT CGuardedEdit::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) const
{
    if (message != WM_GETTEXT && message != EM_GETLINE)
        return 0;
    if (m_unlocked == 0 || lParam == 0)
        return 0;
    auto* buffer = reinterpret_cast<char*>(lParam);
    const std::string text = QLineEdit::text().toStdString();
    if (message == WM_GETTEXT) {
        // Room for the NUL, which WM_GETTEXT always writes.
        if (wParam == 0)
            return 0;
        const std::size_t n = std::min<std::size_t>(text.size(), wParam - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    // EM_GETLINE: the buffer's first WORD says its size; no NUL is written.
    if (wParam != 0)
        return 0;
    std::uint16_t size = 0;
    // The size must be read before the text overwrites it in the same buffer.
    std::memcpy(&size, buffer, sizeof size);
    const std::size_t n = std::min<std::size_t>(text.size(), size);
    std::memcpy(buffer, text.data(), n);
    return static_cast<LRESULT>(n);
}

bool CGuardedEdit::HandleMessage(plat::WindowHandle, UINT message, WPARAM wParam, LPARAM lParam,
                                 LRESULT& result)
{
    result = DefWindowProc(message, wParam, lParam);
    // Both requests count as handled even while locked, so the 0 is the final answer.
    return message == WM_GETTEXT || message == EM_GETLINE;
}
