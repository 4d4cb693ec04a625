#pragma once

#include <string>

#include <QLineEdit>

#include "platform/core/WindowHandle.h"

// Text requests of the system's edit controls, which anyone holding the edit's handle may send.
inline constexpr UINT WM_GETTEXT = 0x000D; // wParam: buffer size in bytes; lParam: the buffer
inline constexpr UINT EM_GETLINE = 0x00C4; // wParam: line; lParam: buffer, its first WORD the size

// The edit of the protection answer: until its own dialog unlocks it, the text requests return
// nothing, so another window cannot read the answer while it is typed.
class CGuardedEdit : public QLineEdit, public plat::Receiver
{
public:
    explicit CGuardedEdit(QWidget* parent = nullptr);

    plat::WindowHandle Handle() const { return m_handle.Get(); }
    void Unlock() { m_unlocked = 1; }
    int IsUnlocked() const { return m_unlocked; }
    // At most maxChars bytes of the text through WM_GETTEXT: "" while locked.
    std::string GetText(int maxChars) const;

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) const;
    bool HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) override;

private:
    int m_unlocked = 0;
    plat::ReceiverHandle m_handle{this};
};
