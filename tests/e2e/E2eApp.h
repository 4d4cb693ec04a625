#pragma once

#include <string>
#include <vector>

#include "client/MainApp.h"

namespace e2e
{

// The game's application as the player runs it, with the boxes a test cannot click answered,
// the sounds kept quiet and the disconnect notice's count-down made short.
class E2eApp : public CMainApp
{
public:
    int ShowMessageModal(const std::string& text, const std::string& okText,
                         const std::string& cancelText, int& seconds, int style, int extraHeight,
                         int extraWidth, BOOL hideCancel, BOOL focusOk) override;
    void ShowMessage(const std::string& text, const std::string& okText,
                     const std::string& cancelText, int seconds, int style, int extraHeight,
                     int extraWidth, BOOL hideCancel, BOOL focusOk) override;
    int ShowSystemMessage(const std::string& text, UINT type) override;
    void LaunchSelf(const std::string&) override { ++relaunches; }

    std::vector<std::string> boxes;
    int relaunches = 0;

protected:
    void PlaySoundResource(int, int) override {}
};

} // namespace e2e
