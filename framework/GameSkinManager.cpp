#include "framework/GameSkinManager.h"

CGameSkinManager::CGameSkinManager(std::string gameIniPath)
    : m_gameIni(std::move(gameIniPath))
{
}
CGameSkinManager::~CGameSkinManager() = default;
int CGameSkinManager::Load()
{
    return 0;
}
void CGameSkinManager::Unload() {}
void CGameSkinManager::ScanSkins() {}
void CGameSkinManager::SetSkinPath(const std::string& path)
{
    m_current = path;
}
BOOL CGameSkinManager::HasSkin() const
{
    return !m_current.empty();
}
BOOL CGameSkinManager::IsCurrentSkin(const std::string&) const
{
    return FALSE;
}
int CGameSkinManager::GetCurrentSkinIndex() const
{
    return -1;
}
int CGameSkinManager::ShowSkinMenu(int, int, plat::WindowHandle)
{
    return 0;
}
std::string CGameSkinManager::GetSkinPath() const
{
    return m_current;
}
std::string CGameSkinManager::GetSkinFolder() const
{
    return {};
}
std::string CGameSkinManager::GetJpgResourcePath(const std::string&) const
{
    return {};
}
std::string CGameSkinManager::GetBitmapResourcePath(const std::string&) const
{
    return {};
}
std::string CGameSkinManager::GetSkinName(const std::string&) const
{
    return {};
}
QImage CGameSkinManager::LoadSkinIcon(const std::string&) const
{
    return {};
}
COLORREF CGameSkinManager::GetColor(const std::string&, const std::string&, COLORREF f) const
{
    return f;
}
int CGameSkinManager::GetDlgBarBkLeftWidth() const
{
    return 0;
}
int CGameSkinManager::GetAdvertLeft() const
{
    return 3;
}
int CGameSkinManager::GetAdvertTop() const
{
    return 3;
}
int CGameSkinManager::GetButtonWidth() const
{
    return 0;
}
int CGameSkinManager::GetButtonHeight() const
{
    return 0;
}
int CGameSkinManager::GetSplitterVerWidth() const
{
    return 8;
}
int CGameSkinManager::GetSplitterHorHeight() const
{
    return 6;
}
void CGameSkinManager::GetFrameColors(std::array<COLORREF, 4>& c) const
{
    c = {};
}
void CGameSkinManager::FillSkinMenu(COwnerDrawMenu&) const {}
POINT CGameSkinManager::SkinMenuPoint(const RECT&, int, WPARAM)
{
    return {};
}
std::string CGameSkinManager::GetSkinAt(int) const
{
    return {};
}
std::string CGameSkinManager::ReadSkinString(const std::string&, const std::string&) const
{
    return {};
}
int CGameSkinManager::ReadSkinInt(const std::string&, const std::string&, int f) const
{
    return f;
}
