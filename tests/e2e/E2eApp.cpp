/*
 * Keeps the text of each box in boxes for the test to read; the modal and system boxes return a
 * fixed answer at once, so no run waits for a person, while the plain message still goes to the
 * base class.
 */
#include "tests/e2e/E2eApp.h"

namespace e2e
{

int E2eApp::ShowMessageModal(const std::string& text, const std::string&, const std::string&,
                             int&, int, int, int, BOOL, BOOL)
{
    boxes.push_back(text);
    return 1;
}

void E2eApp::ShowMessage(const std::string& text, const std::string& okText,
                         const std::string& cancelText, int, int style, int extraHeight,
                         int extraWidth, BOOL hideCancel, BOOL focusOk)
{
    boxes.push_back(text);
    // The caller's seconds are dropped and 1 is passed on.
    CMainApp::ShowMessage(text, okText, cancelText, 1, style, extraHeight, extraWidth, hideCancel,
                          focusOk);
}

int E2eApp::ShowSystemMessage(const std::string& text, UINT)
{
    boxes.push_back(text);
    return 0;
}

} // namespace e2e
