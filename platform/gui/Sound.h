#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/WinTypes.h"
#include "platform/gui/WavReader.h"

// PlaySound flags, with the system's values.
inline constexpr UINT SND_SYNC = 0x0;
inline constexpr UINT SND_ASYNC = 0x1;
inline constexpr UINT SND_NODEFAULT = 0x2;
inline constexpr UINT SND_MEMORY = 0x4;
inline constexpr UINT SND_LOOP = 0x8;
inline constexpr UINT SND_NOSTOP = 0x10;
inline constexpr UINT SND_FILENAME = 0x20000;

// Sounds of the program's numbered resources (res/sound/<id>.wav): asynchronous, never cutting
// a sound that plays (SND_ASYNC | SND_NODEFAULT | SND_MEMORY | SND_NOSTOP).
BOOL PlayResSound(int id);
// The same with the caller's flags (plus SND_NODEFAULT and SND_MEMORY).
BOOL PlayResSoundEx(int id, UINT flags);
// The hall's shared sound "<hall folder>share/sound/<folder>/<file>", names matched without
// regard to case, with the caller's flags (plus SND_FILENAME).
BOOL PlayHallSound(std::string_view folder, std::string_view file, UINT flags);

namespace plat
{

// The process has one voice. SND_ASYNC starts the sound and returns; it replaces the sound that
// plays, unless SND_NOSTOP is given, which plays nothing (FALSE) while a sound plays. Without
// SND_ASYNC the call returns when the sound has ended. SND_LOOP repeats an asynchronous sound
// until it is replaced or stopped. Without a sound device every call is silent and succeeds;
// data that is no PCM WAV gives FALSE.
BOOL PlaySoundBytes(std::span<const std::uint8_t> wav, UINT flags);
BOOL PlaySoundFile(std::string_view path, UINT flags);
void StopSound();
bool IsSoundPlaying();

// Where sound goes: the ALSA default device, or a test's sink. Open fails when there is no
// device; Write blocks until the device took the frames.
class SoundSink
{
public:
    virtual ~SoundSink() = default;
    virtual bool Open(unsigned rate, unsigned channels) = 0;
    virtual bool Write(const std::int16_t* samples, std::size_t frames) = 0;
    // Lets what was written play out (not called when the sound was stopped).
    virtual void Drain() = 0;
    // Called from the stopping thread: a Write that waits should return false soon. Writes of
    // the ALSA sink take one block at most, so it needs nothing here.
    virtual void Abort() {}
};
using SoundSinkFactory = std::function<std::unique_ptr<SoundSink>()>;
// Replaces the ALSA sink; empty restores it. Stops the sound that plays.
void SetSoundSinkFactory(SoundSinkFactory factory);

// The hall's folder (with its trailing '/') for PlayHallSound; the framework sets it at
// start-up. Without it hall sounds are not played.
void SetHallDirProvider(std::function<std::string()> provider);

} // namespace plat
