/*
 * Plays WAV sounds through one process-wide Voice. Resource ids, paths and hall sounds are all
 * turned into bytes, decoded by ReadWav and handed to Voice::Play, which opens a sink and feeds it
 * blocks, on the caller's thread or on one of its own. Starting, stopping and changing the factory
 * take m_control, while m_sinkMutex covers just the pointer through which a stop reaches a waiting
 * sink. The stop flag is atomic, so the block loop reads it without a lock.
 */
#include "platform/gui/Sound.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <alsa/asoundlib.h>

#include "platform/core/Paths.h"
#include "platform/gui/Resources.h"

namespace plat
{
namespace
{

void SilentAlsa(const char*, int, const char*, int, const char*, ...) {}

class AlsaSink : public SoundSink
{
public:
    ~AlsaSink() override
    {
        if (m_pcm) {
            // Drop discards what is still queued, up to the 100 ms asked for in Open, so a stopped
            // sound goes quiet at once.
            snd_pcm_drop(m_pcm);
            snd_pcm_close(m_pcm);
        }
    }
    bool Open(unsigned rate, unsigned channels) override
    {
        static std::once_flag quiet;
        std::call_once(quiet, [] { snd_lib_error_set_handler(SilentAlsa); });
        // Non-blocking open, so a busy device never hangs the caller; writes then block.
        if (snd_pcm_open(&m_pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
            m_pcm = nullptr;
            return false;
        }
        snd_pcm_nonblock(m_pcm, 0);
        // The 1 allows ALSA to resample and 100000 is the latency in microseconds. On failure the
        // handle stays open and the destructor closes it.
        if (snd_pcm_set_params(m_pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                               channels, rate, 1, 100000) < 0)
            return false;
        m_channels = channels;
        return true;
    }
    bool Write(const std::int16_t* samples, std::size_t frames) override
    {
        while (frames > 0) {
            // A write may take fewer frames than asked, so the loop goes on with the rest. After
            // an underrun or suspend, snd_pcm_recover returns 0 on success: nothing advances and
            // the same frames are written again.
            snd_pcm_sframes_t n = snd_pcm_writei(m_pcm, samples, frames);
            if (n < 0)
                n = snd_pcm_recover(m_pcm, static_cast<int>(n), 1);
            if (n < 0)
                return false;
            // The pointer counts samples and the loop counts frames: 441 stereo frames move it by
            // 882.
            samples += static_cast<std::size_t>(n) * m_channels;
            frames -= static_cast<std::size_t>(n);
        }
        return true;
    }
    void Drain() override { snd_pcm_drain(m_pcm); }

private:
    snd_pcm_t* m_pcm = nullptr;
    unsigned m_channels = 1;
};

// The one voice: at most one sound plays, on a thread of its own, stopped between blocks of
// about 20 ms when replaced.
class Voice
{
public:
    // Joins the playing thread; destroying a joinable std::thread would end the process.
    ~Voice() { Stop(); }

    bool Busy() const { return m_playing.load(); }

    void Stop()
    {
        std::lock_guard lock(m_control);
        StopLocked();
    }

    void SetFactory(SoundSinkFactory factory)
    {
        std::lock_guard lock(m_control);
        StopLocked();
        m_factory = std::move(factory);
    }

    BOOL Play(PcmSound sound, UINT flags)
    {
        std::unique_lock lock(m_control);
        if ((flags & SND_NOSTOP) && m_playing.load())
            return FALSE;
        // Also joins a thread whose sound ended by itself; it is still joinable, and assigning to
        // m_thread below would then terminate the process.
        StopLocked();
        auto sink = m_factory ? m_factory() : std::make_unique<AlsaSink>();
        if (!sink || !sink->Open(sound.rate, sound.channels))
            return TRUE; // no device: silence, as if it played
        // StopLocked left m_stop set. m_playing is set here, not in Run, so Busy is already true
        // when an asynchronous Play returns.
        m_stop = false;
        m_playing = true;
        const bool loop = (flags & SND_LOOP) && (flags & SND_ASYNC);
        if (!(flags & SND_ASYNC)) {
            // Released so that a Stop from another thread can get in while this sound plays.
            lock.unlock();
            Run(*sink, sound, false);
            return TRUE;
        }
        // The thread owns the sink and the samples, so the references given to Run outlive this
        // call.
        m_thread = std::thread(
            [this, s = std::move(sink), snd = std::move(sound), loop] { Run(*s, snd, loop); });
        return TRUE;
    }

private:
    // The caller holds m_control. The flag is set before Abort, so a Write that returns early
    // finds the loop ready to end. The join comes after m_sinkMutex is released, because Run takes
    // that mutex on its way out.
    void StopLocked()
    {
        m_stop = true;
        {
            std::lock_guard sinkLock(m_sinkMutex);
            if (m_sink)
                m_sink->Abort();
        }
        if (m_thread.joinable())
            m_thread.join();
        m_playing = false;
    }

    void Run(SoundSink& sink, const PcmSound& sound, bool loop)
    {
        {
            std::lock_guard sinkLock(m_sinkMutex);
            m_sink = &sink;
        }
        // At 44100 Hz a block is 882 frames, so 2000 frames go out as 882, 882 and 236.
        const std::size_t block = std::max<std::size_t>(sound.rate / 50, 1);
        const std::size_t frames = sound.samples.size() / sound.channels;
        do {
            for (std::size_t at = 0; at < frames && !m_stop; at += block) {
                const std::size_t n = std::min(block, frames - at);
                if (!sink.Write(sound.samples.data() + at * sound.channels, n)) {
                    m_stop = true;
                    break;
                }
            }
        } while (loop && !m_stop);
        if (!m_stop)
            sink.Drain();
        {
            // Cleared before Run returns, so Abort cannot reach a sink that its owner is about to
            // free.
            std::lock_guard sinkLock(m_sinkMutex);
            m_sink = nullptr;
        }
        m_playing = false;
    }

    std::mutex m_control; // one play or stop at a time
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_playing{false};
    SoundSinkFactory m_factory;
    std::mutex m_sinkMutex;      // guards m_sink, which the playing thread sets
    SoundSink* m_sink = nullptr; // the sink that plays, for Abort
};

Voice& TheVoice()
{
    static Voice voice;
    return voice;
}

std::function<std::string()>& HallDirProvider()
{
    static std::function<std::string()> provider;
    return provider;
}

} // namespace

BOOL PlaySoundBytes(std::span<const std::uint8_t> wav, UINT flags)
{
    auto sound = ReadWav(wav);
    if (!sound)
        return FALSE;
    return TheVoice().Play(std::move(*sound), flags);
}

BOOL PlaySoundFile(std::string_view path, UINT flags)
{
    const std::vector<std::uint8_t> bytes = ReadFileBytes(ResolveNoCase(path));
    return PlaySoundBytes(bytes, flags);
}

void StopSound()
{
    TheVoice().Stop();
}
bool IsSoundPlaying()
{
    return TheVoice().Busy();
}
void SetSoundSinkFactory(SoundSinkFactory factory)
{
    TheVoice().SetFactory(std::move(factory));
}
void SetHallDirProvider(std::function<std::string()> provider)
{
    HallDirProvider() = std::move(provider);
}

} // namespace plat

BOOL PlayResSound(int id)
{
    return PlayResSoundEx(id, SND_ASYNC | SND_NOSTOP);
}

BOOL PlayResSoundEx(int id, UINT flags)
{
    const std::vector<std::uint8_t> bytes = plat::ReadResource(plat::ResourceKind::Sound, id);
    if (bytes.empty())
        return FALSE;
    // The added flags do not alter playback: Voice::Play tests SND_NOSTOP, SND_LOOP and SND_ASYNC.
    return plat::PlaySoundBytes(bytes, flags | SND_NODEFAULT | SND_MEMORY);
}

BOOL PlayHallSound(std::string_view folder, std::string_view file, UINT flags)
{
    const auto& provider = plat::HallDirProvider();
    const std::string hall = provider ? provider() : std::string();
    if (hall.empty())
        return FALSE;
    const std::string path =
        plat::JoinPath(plat::JoinPath(plat::JoinPath(hall, "share/sound"), folder), file);
    return plat::PlaySoundFile(path, flags | SND_FILENAME);
}
