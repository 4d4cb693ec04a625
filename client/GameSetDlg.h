#pragma once

#include <array>
#include <functional>

#include "client/ColourChooser.h"
#include "client/GameSettings.h"
#include "platform/gui/Dialog.h"

class QCheckBox;
class QPushButton;

// The game's settings dialog (form 145, "设置"): muting the table, refusing lookers-on's requests
// to see the cards, and the banker-mark colour. OK stores the two check boxes into the
// application's settings at once and saves them; the frame copies the colour afterwards.
class CGameSetDlg : public plat::Dialog
{
public:
    static constexpr int kFormId = 145;
    static constexpr int kSilenceId = 1032;
    static constexpr int kRejectId = 1067;
    static constexpr int kBankerColorId = 1046;

    // `values` are what the dialog shows; `applied` and `save` are the application's.
    CGameSetDlg(const client::GameSettings& values, client::GameSettings& applied,
                std::function<void()> save, QWidget* parent = nullptr);
    ~CGameSetDlg() override;

    int Silence() const { return m_values.silence; }
    int BankerColor() const { return m_values.bankerColor; }
    int RejectKanPaiAsk() const { return m_values.rejectKanPaiAsk; }
    // Shared by every opening within one run of the program.
    static std::array<COLORREF, client::ColourChoice::kCustom>& CustomColours();

protected:
    bool OnCommand(int id, UINT code, LPARAM control) override;
    void OnOK() override;
    // The chooser, modal; false when it was cancelled (the colour is then left alone).
    virtual bool ChooseColour(COLORREF& colour);

private:
    void OnInitDialog();
    void OnBankerColor();
    void ShowBankerColor();

    client::GameSettings m_values;
    client::GameSettings& m_applied;
    std::function<void()> m_save;
    QCheckBox* m_silence = nullptr;
    QCheckBox* m_reject = nullptr;
    QPushButton* m_banker = nullptr;
};
