#pragma once

// The card-resource library's interface, the one function the program looks up in it after
// loading it at run time. No C++ types cross it.
extern "C" {

struct CardPackEntry {
    int id;
    const unsigned char* data; // a BMP or PNG file's bytes
    unsigned size;
};

// The picture of a resource id: its bytes stay valid while the library is loaded. 1 when found,
// 0 when the library has no picture of that id (the out arguments are then left alone).
int CardResFind(int id, const unsigned char** data, unsigned* size);
}

inline constexpr const char* kCardResFindSymbol = "CardResFind";
