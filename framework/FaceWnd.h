#pragma once

#include <string>
#include <vector>

#include <QImage>

#include "platform/gui/Wnd.h"

class CImageButton;

// The face picker: a pop-up grid of the face folder's faces, 24-pixel cells, ten a row. A pick
// hides it and sends WM_CHAT_FACEPICKED with the face id to its owner view; clicking elsewhere
// hides it too. Made on the first use and hidden, never destroyed, afterwards.
class CFaceWnd : public plat::Wnd
{
public:
    static constexpr int kImageSide = 20;
    static constexpr COLORREF kKeyColour = 16777215;

    explicit CFaceWnd(QWidget* parent = nullptr);
    ~CFaceWnd() override;

    void SetOwnerView(plat::WindowHandle owner) { m_owner = owner; }
    // The folder, ending in '/'.
    void SetFaceFolder(const std::string& folder) { m_folder = folder; }
    // Loads the faces and builds their buttons; the face count.
    int LoadFaces();
    void AddFace(int index, int faceId, const QImage& bitmap);
    int FaceCount() const { return static_cast<int>(m_buttons.size()); }
    int PickerWidth() const;
    int PickerHeight() const;
    CImageButton* Button(int index) const { return m_buttons.at(static_cast<std::size_t>(index)); }

protected:
    bool OnCommand(int id, UINT code, LPARAM control) override;
    void OnDraw(plat::Dc& dc, const RECT& dirty) override;

private:
    plat::WindowHandle m_owner = 0;
    std::string m_folder;
    std::vector<QImage> m_images;
    std::vector<CImageButton*> m_buttons; // Qt children
};
