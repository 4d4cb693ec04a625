// Synthesises the program's sound resources (res/sound/<id>.wav): short clicks, tones, sweeps
// and chimes, 22050 Hz mono 16-bit PCM, each with a soft attack and decay so nothing clicks. The
// card area's sounds are filtered noise, as cards sound: a flick when a card is dealt, a snap on
// the cloth when one is played, a rustle while the scoring cards fly and when a trick is swept.
//
//   sound_gen <output folder>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

enum class Kind { Click, Tone, Sweep, TwoNote, Chord, Flick, Snap, Rustle };

struct Spec {
    int id;
    Kind kind;
    double f1, f2; // Hz; for the noises the band's centre at the start and at the end
    int ms;
};

constexpr Spec kSounds[] = {
    {2000, Kind::Flick, 2800, 2200, 45},   // a card dealt
    {2001, Kind::Snap, 1600, 1100, 90},    // a card played
    {2002, Kind::Tone, 740, 0, 90},        //
    {2003, Kind::Tone, 620, 0, 90},        //
    {2004, Kind::TwoNote, 660, 880, 180},  // a trump call
    {2005, Kind::TwoNote, 440, 330, 200},  // a play refused
    {2006, Kind::Rustle, 2200, 800, 200},  // the trick cleared
    {2007, Kind::Rustle, 700, 2600, 280},  // a scoring card flies
    {2008, Kind::Chord, 523, 659, 300},    // a deal starts
    {2009, Kind::TwoNote, 784, 1046, 200}, // a card exposed
    {2010, Kind::Tone, 500, 0, 120},       //
    {2011, Kind::TwoNote, 300, 200, 250},  // the pig taken
    {2012, Kind::TwoNote, 880, 1175, 200}, // the sheep taken
    {29000, Kind::Tone, 1200, 0, 90},      // countdown 0 .. 6
    {29001, Kind::Tone, 1140, 0, 80},      {29002, Kind::Tone, 1080, 0, 80},
    {29003, Kind::Tone, 1020, 0, 80},      {29004, Kind::Tone, 960, 0, 80},
    {29005, Kind::Tone, 900, 0, 80},       {29006, Kind::Tone, 840, 0, 80},
    {29007, Kind::Tone, 700, 0, 70},       {29008, Kind::Tone, 760, 0, 70},
    {29009, Kind::Tone, 820, 0, 70},       {29010, Kind::Click, 2400, 0, 15},     // a button click
    {29011, Kind::TwoNote, 660, 990, 160}, {29012, Kind::TwoNote, 880, 660, 200}, // a notice
    {29013, Kind::Tone, 580, 0, 100},      {29014, Kind::Chord, 660, 990, 350},   // a message box
    {29015, Kind::TwoNote, 523, 392, 250},                                        // an exit request
    {29016, Kind::TwoNote, 392, 523, 180}, {29017, Kind::TwoNote, 523, 784, 180},
    {29018, Kind::Sweep, 400, 1200, 150},
};

// White noise through a band-pass filter (Chamberlin state-variable, stable below a sixth of the
// rate) whose centre glides from f1 to f2, under an envelope of the kind, scaled to a peak.
std::vector<std::int16_t> RenderNoise(const Spec& s)
{
    const int n = kRate * s.ms / 1000;
    std::vector<double> v(static_cast<std::size_t>(n));
    std::uint32_t noise = 0x2545F491u + static_cast<std::uint32_t>(s.id);
    double low = 0, band = 0, thump = 0, peak = 1e-9;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        const double sec = static_cast<double>(i) / kRate;
        noise = noise * 1664525u + 1013904223u;
        const double white = static_cast<double>(noise >> 8) / (1 << 24) * 2 - 1;
        const double fc = s.f1 + (s.f2 - s.f1) * t;
        const double f = 2 * std::sin(kPi * fc / kRate);
        low += f * band;
        const double high = white - low - 0.7 * band;
        band += f * high;
        const double attack = std::min(1.0, sec / 0.0015);
        const double tail = std::min(1.0, (1.0 - t) * 8); // the last eighth fades out
        double e = 0;
        if (s.kind == Kind::Flick) {
            e = attack * std::exp(-sec / 0.009);
        } else if (s.kind == Kind::Snap) {
            e = attack * std::exp(-sec / 0.014);
            thump = std::sin(2 * kPi * 170 * sec) * std::exp(-sec / 0.018);
        } else {
            e = std::pow(std::sin(kPi * t), 2);
        }
        const double x = (band * e + 0.8 * thump) * tail;
        v[static_cast<std::size_t>(i)] = x;
        peak = std::max(peak, std::abs(x));
    }
    const double target = s.kind == Kind::Rustle ? 7000 : s.kind == Kind::Flick ? 9000 : 12000;
    std::vector<std::int16_t> out(v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        out[i] = static_cast<std::int16_t>(v[i] / peak * target);
    return out;
}

std::vector<std::int16_t> Render(const Spec& s)
{
    if (s.kind == Kind::Flick || s.kind == Kind::Snap || s.kind == Kind::Rustle)
        return RenderNoise(s);
    const int n = kRate * s.ms / 1000;
    std::vector<std::int16_t> out(static_cast<std::size_t>(n));
    std::uint32_t noise = 0x12345678u;
    double phase = 0, phase2 = 0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / n; // 0..1 through the sound
        const double attack = std::min(1.0, i / (kRate * 0.004));
        const double envelope = attack * std::pow(1.0 - t, 1.5);
        double f = s.f1;
        if (s.kind == Kind::Sweep)
            f = s.f1 + (s.f2 - s.f1) * t;
        else if (s.kind == Kind::TwoNote)
            f = t < 0.5 ? s.f1 : s.f2;
        phase += 2 * kPi * f / kRate;
        phase2 += 2 * kPi * s.f2 / kRate;
        double v = std::sin(phase);
        if (s.kind == Kind::Chord)
            v = 0.6 * v + 0.4 * std::sin(phase2);
        if (s.kind == Kind::Click) {
            noise = noise * 1664525u + 1013904223u;
            const double white = static_cast<double>(noise >> 8) / (1 << 24) * 2 - 1;
            v = 0.5 * v + 0.5 * white;
        }
        out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(v * envelope * 12000);
    }
    return out;
}

void Put16(FILE* f, std::uint16_t v)
{
    std::fputc(v & 0xFF, f), std::fputc(v >> 8, f);
}
void Put32(FILE* f, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        std::fputc((v >> (8 * i)) & 0xFF, f);
}

bool WriteWav(const std::string& path, const std::vector<std::int16_t>& samples)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const std::uint32_t bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    Put32(f, 36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    Put32(f, 16);
    Put16(f, 1);
    Put16(f, 1);
    Put32(f, kRate);
    Put32(f, kRate * 2);
    Put16(f, 2);
    Put16(f, 16);
    std::fwrite("data", 1, 4, f);
    Put32(f, bytes);
    for (std::int16_t s : samples)
        Put16(f, static_cast<std::uint16_t>(s));
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sound_gen <output folder>\n");
        return 2;
    }
    for (const Spec& s : kSounds)
        if (!WriteWav(std::string(argv[1]) + "/" + std::to_string(s.id) + ".wav", Render(s)))
            return 1;
    return 0;
}
