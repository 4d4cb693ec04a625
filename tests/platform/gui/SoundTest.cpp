/*
 * Checks the WAV reader and the playing of sounds without needing a sound card. The fixture
 * installs a factory that hands the player a FakeSink, which logs each call to a shared SinkLog
 * and holds writes at a gate. The gate lets a test keep a sound playing for as long as it needs,
 * replace or stop it, and then compare the logged events. Tests that use the plain TEST form have
 * no fake: they read data directly or play through the system's device. The last test points the
 * hall folder at a temporary directory.
 */
#include "platform/gui/Sound.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FixtureBytes.h"
#include "platform/gui/Resources.h"
#include "platform/gui/WavReader.h"
#include "tests/platform/core/TempDir.h"

namespace
{

using plat_test::Put16;
using plat_test::Put32;
using plat_test::Tag;

// A RIFF WAVE file; an extra odd-sized chunk before the data checks the padding rule.
std::vector<std::uint8_t> Wav(unsigned rate, unsigned channels, unsigned bits,
                              const std::vector<std::uint8_t>& data, std::uint16_t format = 1)
{
    std::vector<std::uint8_t> v;
    Tag(v, "RIFF");
    Put32(v, 0); // the size is not relied on
    Tag(v, "WAVE");
    Tag(v, "fmt ");
    Put32(v, 16);
    Put16(v, format);
    Put16(v, static_cast<std::uint16_t>(channels));
    Put32(v, rate);
    // Bytes per second, then bytes per frame: 44100 Hz stereo at 16 bits gives 176400 and 4.
    Put32(v, rate * channels * bits / 8);
    Put16(v, static_cast<std::uint16_t>(channels * bits / 8));
    Put16(v, static_cast<std::uint16_t>(bits));
    Tag(v, "LIST");
    // The length says 3 but 4 bytes follow, as RIFF pads odd chunks to an even length without
    // counting the pad. A reader that missed the pad byte would look for the data tag one byte too
    // early.
    Put32(v, 3);
    v.insert(v.end(), {'a', 'b', 'c', 0});
    Tag(v, "data");
    Put32(v, static_cast<std::uint32_t>(data.size()));
    v.insert(v.end(), data.begin(), data.end());
    return v;
}

// A second of 16-bit mono silence at 8000 Hz: 400 blocks of 20 ms.
std::vector<std::uint8_t> LongWav()
{
    // 16000 bytes are 8000 samples of 2 bytes, one second at this rate.
    return Wav(8000, 1, 16, std::vector<std::uint8_t>(16000));
}

// Records what the voice does; writes wait at a gate the test opens, and an abort releases them.
struct SinkLog {
    // Guards events and gateOpen, and also m_aborted of the sinks, since a waiting write looks at
    // both flags in one condition.
    std::mutex m;
    std::condition_variable cv;
    // Texts such as "s0 open 16000x2"; the prefix is the number of the sink, counted from 0 in
    // each test.
    std::vector<std::string> events;
    bool gateOpen = false;
    // Counts the sinks the factory made, whether or not they could be opened.
    int opens = 0;
    bool deviceMissing = false;

    void Add(std::string e)
    {
        std::lock_guard lock(m);
        events.push_back(std::move(e));
        // Tests and sinks wait on the same variable for different conditions, so all of them are
        // woken.
        cv.notify_all();
    }
    void OpenGate()
    {
        std::lock_guard lock(m);
        // The gate stays open for the rest of the test, so later writes pass without waiting.
        gateOpen = true;
        cv.notify_all();
    }
    // Waits for an event (condition wait, not a sleep).
    void WaitFor(const std::string& e)
    {
        std::unique_lock lock(m);
        // The whole history is searched, so an event that came before the call counts too. There
        // is no time limit: the text must match exactly what a sink logs.
        cv.wait(lock, [&] { return std::find(events.begin(), events.end(), e) != events.end(); });
    }
    int Count(const std::string& e)
    {
        std::lock_guard lock(m);
        return static_cast<int>(std::count(events.begin(), events.end(), e));
    }
};

class FakeSink : public plat::SoundSink
{
public:
    FakeSink(SinkLog& log, int n)
        : m_log(log)
        , m_name("s" + std::to_string(n))
    {
    }
    bool Open(unsigned rate, unsigned channels) override
    {
        if (m_log.deviceMissing)
            return false;
        m_log.Add(m_name + " open " + std::to_string(rate) + "x" + std::to_string(channels));
        return true;
    }
    bool Write(const std::int16_t*, std::size_t) override
    {
        // Logged before the wait, so a test that has seen "s0 write" knows the sound has begun and
        // will stay at the gate. Add takes the mutex itself and must be called before the lock
        // below, as std::mutex cannot be locked twice by one thread.
        m_log.Add(m_name + " write");
        std::unique_lock lock(m_log.m);
        m_log.cv.wait(lock, [&] { return m_log.gateOpen || m_aborted; });
        // An abort wins even if the gate has been opened meanwhile, so an aborted write reports
        // failure.
        return !m_aborted;
    }
    void Drain() override { m_log.Add(m_name + " drain"); }
    void Abort() override
    {
        std::lock_guard lock(m_log.m);
        m_aborted = true;
        // Pushed directly because Add would lock the mutex that is already held; flag and event
        // thus change together.
        m_log.events.push_back(m_name + " abort");
        m_log.cv.notify_all();
    }

private:
    // Not owned: the log must outlive the sinks that write to it.
    SinkLog& m_log;
    std::string m_name;
    bool m_aborted = false;
};

class SoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda uses the fixture's log, so the factory must be taken back before the fixture
        // goes. The old value of opens names the sink: s0, then s1.
        plat::SetSoundSinkFactory(
            [this] { return std::make_unique<FakeSink>(m_log, m_log.opens++); });
    }
    void TearDown() override
    {
        // A test may end with a sound still waiting at the gate, as NoStopSkipsWhileASoundPlays
        // does; it has to be let go first.
        m_log.OpenGate();
        plat::SetSoundSinkFactory({});
    }
    SinkLog m_log;
};

} // namespace

TEST(WavReader, ReadsPcmAndRefusesTheRest)
{
    const auto mono8 = plat::ReadWav(Wav(11025, 1, 8, {128, 255, 0}));
    ASSERT_TRUE(mono8.has_value());
    EXPECT_EQ(11025u, mono8->rate);
    // 8-bit samples are unsigned around 128 and are widened as (v - 128) * 256: 128 gives 0, 255
    // gives 32512 and 0 gives -32768.
    EXPECT_EQ((std::vector<std::int16_t>{0, 127 << 8, -128 << 8}), mono8->samples);

    const auto stereo16 = plat::ReadWav(Wav(44100, 2, 16, {1, 0, 0xFF, 0xFF, 5, 0}));
    ASSERT_TRUE(stereo16.has_value());
    // A stereo frame takes 4 bytes, so of the 6 given the last 2 are dropped.
    EXPECT_EQ((std::vector<std::int16_t>{1, -1}), stereo16->samples) << "an odd frame is cut";

    // A data chunk longer than the file is cut to what is there.
    auto cut = Wav(8000, 1, 16, {1, 0, 2, 0});
    // The chunk still says 4 bytes but 2 are left, which is one sample.
    cut.resize(cut.size() - 2);
    ASSERT_TRUE(plat::ReadWav(cut).has_value());
    EXPECT_EQ(1u, plat::ReadWav(cut)->samples.size());

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Case bad[] = {
        {"empty", {}},
        {"not riff", std::vector<std::uint8_t>(44, 0)},
        {"adpcm", Wav(8000, 1, 16, {0, 0}, 2)},
        {"24 bit", Wav(8000, 1, 24, {0, 0, 0})},
        {"six channels", Wav(8000, 6, 16, {0, 0})},
        {"rate 0", Wav(0, 1, 16, {0, 0})},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(plat::ReadWav(c.bytes).has_value());
    }
}

TEST_F(SoundTest, AsynchronousPlayReplacesTheSoundThatPlays)
{
    ASSERT_TRUE(plat::PlaySoundBytes(LongWav(), SND_ASYNC));
    // The first sound must really be in its write before it is replaced, or the events could come
    // in another order.
    m_log.WaitFor("s0 write");
    EXPECT_TRUE(plat::IsSoundPlaying());
    ASSERT_TRUE(plat::PlaySoundBytes(Wav(16000, 2, 16, std::vector<std::uint8_t>(64)), SND_ASYNC));
    // Counted without waiting: the old sink must be aborted and the new one opened by the time the
    // call returns.
    EXPECT_EQ(1, m_log.Count("s0 abort"));
    EXPECT_EQ(1, m_log.Count("s1 open 16000x2"));
    m_log.OpenGate();
    m_log.WaitFor("s1 drain");
    EXPECT_EQ(0, m_log.Count("s0 drain")) << "a replaced sound does not play out";
}

TEST_F(SoundTest, NoStopSkipsWhileASoundPlays)
{
    ASSERT_TRUE(plat::PlaySoundBytes(LongWav(), SND_ASYNC));
    m_log.WaitFor("s0 write");
    EXPECT_FALSE(plat::PlaySoundBytes(LongWav(), SND_ASYNC | SND_NOSTOP));
    // The refused play must not even ask for a sink.
    EXPECT_EQ(1, m_log.opens);
    EXPECT_EQ(0, m_log.Count("s0 abort"));
    plat::StopSound();
    EXPECT_EQ(1, m_log.Count("s0 abort"));
    EXPECT_FALSE(plat::IsSoundPlaying());
    EXPECT_TRUE(plat::PlaySoundBytes(LongWav(), SND_ASYNC | SND_NOSTOP)) << "idle again";
}

TEST_F(SoundTest, SynchronousPlayReturnsAfterTheEnd)
{
    // A synchronous play blocks this thread, so nobody could open the gate afterwards.
    m_log.OpenGate();
    ASSERT_TRUE(plat::PlaySoundBytes(LongWav(), SND_SYNC));
    EXPECT_EQ(1, m_log.Count("s0 drain"));
    EXPECT_FALSE(plat::IsSoundPlaying());
}

TEST_F(SoundTest, NoDeviceIsSilenceAndBadDataAnError)
{
    m_log.deviceMissing = true;
    EXPECT_TRUE(plat::PlaySoundBytes(LongWav(), SND_ASYNC));
    // The play counts as a success without a device, yet nothing is left marked as playing.
    // Unreadable data below still fails, so the two cases stay apart.
    EXPECT_FALSE(plat::IsSoundPlaying());
    const std::vector<std::uint8_t> junk = {1, 2, 3};
    EXPECT_FALSE(plat::PlaySoundBytes(junk, SND_ASYNC));
    EXPECT_FALSE(plat::PlaySoundFile("/nonexistent.wav", SND_ASYNC));
    EXPECT_FALSE(PlayHallSound("game", "x.wav", SND_ASYNC)) << "no hall folder known";
}

TEST(Sound, TheSystemDeviceNeverFailsAPlay)
{
    // Whether or not this machine has a sound card: 50 ms of silence play or are skipped quietly.
    EXPECT_TRUE(plat::PlaySoundBytes(Wav(8000, 1, 16, std::vector<std::uint8_t>(800)), SND_SYNC));
    EXPECT_FALSE(plat::IsSoundPlaying());
}

TEST_F(SoundTest, ResourceSoundsComeFromTheProgram)
{
    m_log.OpenGate();
    for (int id : {2000, 2012, 29000, 29014, 29018}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(PlayResSoundEx(id, SND_SYNC));
    }
    // The ids are played one after another and each play takes a new sink, so s0 to s4 must each
    // have drained once. s0 belongs to id 2000.
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(1, m_log.Count("s" + std::to_string(n) + " drain")) << n;
    EXPECT_EQ(1, m_log.Count("s0 open 22050x1"));
    EXPECT_FALSE(PlayResSound(1999)) << "no such resource";
}

// The card area's sounds (deal, play, trick swept, scoring card flying) are short, clearly audible
// and start and end near silence, so that a deal's rapid repeats do not click.
TEST(Sound, CardAreaSoundsAreShortAndFadeAtBothEnds)
{
    struct Case {
        int id;
        double maxSeconds;
    };
    for (const Case c : {Case{2000, 0.06}, Case{2001, 0.12}, Case{2006, 0.3}, Case{2007, 0.3}}) {
        SCOPED_TRACE(c.id);
        const auto wav = plat::ReadWav(plat::ReadResource(plat::ResourceKind::Sound, c.id));
        ASSERT_TRUE(wav.has_value());
        const std::vector<std::int16_t>& s = wav->samples;
        ASSERT_FALSE(s.empty());
        // Samples over rate is the length in seconds for mono sound: at 22050 Hz a limit of 0.06
        // allows 1323 samples.
        EXPECT_LE(static_cast<double>(s.size()) / wav->rate, c.maxSeconds);
        // Loudness is the greatest distance from zero, taken as int because 32768, the opposite of
        // the lowest sample, does not fit 16 bits.
        int peak = 0;
        for (std::int16_t v : s)
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_GT(peak, 5000);
        EXPECT_LT(std::abs(static_cast<int>(s.front())), 1000);
        EXPECT_LT(std::abs(static_cast<int>(s.back())), 300);
    }
}

TEST_F(SoundTest, HallSoundsComeFromTheHallsShareFolder)
{
    TempDir hall;
    std::filesystem::create_directories(hall.File("Share/Sound/Game"));
    const auto wav = Wav(11025, 1, 16, std::vector<std::uint8_t>(40));
    // The folder and file differ in case from the names asked for below, which matters on file
    // systems that tell case apart.
    hall.Write("Share/Sound/Game/Ready.WAV", std::string(wav.begin(), wav.end()));
    plat::SetHallDirProvider([&] { return hall.Path() + "/"; });
    m_log.OpenGate();
    EXPECT_TRUE(PlayHallSound("game", "ready.wav", SND_SYNC)) << "names match without case";
    EXPECT_EQ(1, m_log.Count("s0 open 11025x1"));
    EXPECT_FALSE(PlayHallSound("game", "missing.wav", SND_SYNC));
    // The provider refers to the local hall, so it is cleared before that folder goes out of
    // scope.
    plat::SetHallDirProvider({});
}
