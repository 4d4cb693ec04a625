#pragma once

#include <memory>

#include "platform/gui/Wnd.h"

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

namespace plat
{

class ModalLoop;

// A dialog window, run modally (DoModal) or shown modeless (ShowWindow). As with the system's
// dialogs, Enter and Escape anywhere in it become the commands IDOK and IDCANCEL, which call
// OnOK and OnCancel; the title bar's close is IDCANCEL too. A dialog that must ignore those keys
// overrides PreTranslateMessage or the two handlers.
class Dialog : public Wnd
{
public:
    explicit Dialog(QWidget* parent = nullptr);
    ~Dialog() override;

    // Shows the dialog, centred on the owner's window unless it was moved, and runs a modal loop,
    // with owner (may be null) disabled, until EndDialog; our messages and timers run inside it as
    // in any nested loop. Returns EndDialog's code, or -1 when WM_QUIT ended the loop (the quit
    // then goes on to the loop outside) or the dialog is gone or already running.
    INT_PTR DoModal(Wnd* owner);
    // Ends the modal run (DoModal returns code) or hides a modeless dialog.
    void EndDialog(INT_PTR code);
    bool IsModalRunning() const;

    bool PreTranslateMessage(const MSG& msg) override;
    bool HandleMessage(WindowHandle self, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) override;

protected:
    bool OnCommand(int id, UINT code, LPARAM control) override;
    virtual void OnOK();
    virtual void OnCancel();

private:
    void CentreOnOwner(const Wnd* owner);

    std::unique_ptr<ModalLoop> m_loop; // while DoModal runs
    bool m_endPending = false;         // EndDialog came before the loop started
    bool m_centred = false;            // the last place came from CentreOnOwner
    INT_PTR m_result = 0;
};

} // namespace plat

// EndDialog on the dialog behind a handle of this thread; FALSE when it is none.
BOOL EndDialog(plat::WindowHandle dialog, INT_PTR code);
