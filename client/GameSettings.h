#pragma once

#include <string>

namespace client
{

// The game's three user settings, section [GAMESET] of the game's INI file. Each key is declared
// once, with its default, in GameSettings.cpp.
struct GameSettings {
    int silence = 0;         // non-zero: the table's sounds are muted
    int bankerColor = 0;     // COLORREF of the banker mark
    int rejectKanPaiAsk = 0; // non-zero: lookers-on's requests to see the cards are ignored

    // A missing file or key gives its default.
    void Read(const std::string& iniPath);
    // Every key as decimal text; false when the file cannot be written.
    bool Write(const std::string& iniPath) const;
};

} // namespace client
