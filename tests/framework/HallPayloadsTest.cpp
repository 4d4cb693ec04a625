/*
 * Checks the byte layouts exchanged with the hall: reports and requests are turned into
 * little-endian bytes, replies are read back from bytes, and each field is looked for at its fixed
 * offset. Enciphered records are compared with OpenSSL's result under one random key, so the
 * framework's cipher is not its own witness. The last test covers web addresses, which come from a
 * room record, a base address or an ini file. The tests share only that constant key, so their
 * order does not matter.
 */
#include "framework/HallPayloads.h"

#include <string>

#include <gtest/gtest.h>

#include "framework/HallUrls.h"
#include "platform/core/ByteIo.h"
#include "platform/core/HallChannel.h"
#include "platform/core/Profile.h"
#include "platform/core/Random.h"
#include "tests/OpenSslEcb.h"
#include "tests/platform/core/TempDir.h"

namespace
{

// A hall key of this run's own; OpenSSL deciphers with the same one.
const plat::Key128 kKey = [] {
    plat::Key128 key{};
    plat::FillRandom(key);
    return key;
}();

// The field is read as little-endian and then taken as signed; offset + 4 must lie within the
// vector.
std::int32_t At(const std::vector<std::uint8_t>& b, std::size_t offset)
{
    return static_cast<std::int32_t>(plat::GetU32LE(b.data() + offset));
}

// The hall deciphers with plain AES-128-ECB.
std::vector<std::uint8_t> OpenSslEcb(const std::vector<std::uint8_t>& in, bool encrypt)
{
    return testoracle::OpenSslEcb(kKey, in, encrypt);
}

// Nine 32-bit fields fill bytes 0 to 35 and zeros fill the rest. A start refused for its version
// keeps kind 2, like a normal close, and differs only in the version fields; the row dropped while
// playing gives kind 5.
TEST(HallPayloads, ExitReportKindsAndFields)
{
    struct Case {
        const char* name;
        fw::GameExitReport report;
        std::uint32_t kind;
    };
    const Case cases[] = {
        {"normal close", {0x1234, 1001, 5, 3, 0, 0, 0, 9, 0}, 2},
        {"dropped while playing", {0x1234, 1001, 5, 3, 0, 1, 1000, 9, 0}, 5},
        {"could not start, major too old", {0, 1001, 5, 3, 5, 0, 0, 9, 0}, 2},
        {"minor too old", {0, 1001, 5, 3, 0, 0, 0, 9, 2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto b = c.report.Bytes();
        // A wrong size ends the test here, because the checks below index up to byte 187.
        ASSERT_EQ(b.size(), 188u);
        EXPECT_EQ(c.report.Kind(), c.kind);
        const std::int32_t expected[] = {static_cast<std::int32_t>(c.report.window),
                                         1001,
                                         5,
                                         3,
                                         c.report.serverMajor,
                                         c.report.lookOn,
                                         c.report.droppedWhilePlaying,
                                         9,
                                         c.report.serverMinor};
        for (std::size_t i = 0; i < 9; ++i)
            EXPECT_EQ(At(b, 4 * i), expected[i]) << "offset " << 4 * i;
        for (std::size_t at = 36; at < 188; ++at)
            ASSERT_EQ(b[at], 0) << at;
    }
}

TEST(HallPayloads, UrlRequestDeciphersWithOpenSsl)
{
    // One text fits its field and one, of 400 characters, has to be cut.
    for (const std::string& text :
         {std::string("/security/calculate.html"), std::string(400, 'u')}) {
        fw::HallUrlRequest r{0x99, 1001, 9, 12, 1, text};
        const auto cipher = fw::EncipherHallRecord(kKey, r.Bytes());
        // The record's 544 bytes are already 34 whole blocks of 16, yet the enciphered form has a
        // 35th block. Only the first 544 bytes are deciphered and compared.
        ASSERT_EQ(cipher.size(), 560u);
        const auto plain = OpenSslEcb({cipher.begin(), cipher.begin() + 544}, false);
        ASSERT_EQ(plain.size(), 544u);
        EXPECT_EQ(At(plain, 0), 0x99);
        EXPECT_EQ(At(plain, 4), 1001);
        EXPECT_EQ(At(plain, 8), 9);
        EXPECT_EQ(At(plain, 12), 12);
        EXPECT_EQ(At(plain, 16), 1);
        // The string is built up to the first NUL, so this also proves that the cut text is
        // terminated: 400 characters become 255 plus a NUL in a field of 256.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(plain.data() + 20)),
                  text.substr(0, 255));
        for (std::size_t at = 20 + 256; at < 544; ++at)
            ASSERT_EQ(plain[at], 0) << at;
    }
}

TEST(HallPayloads, DecipherDropsBadPayloads)
{
    std::vector<std::uint8_t> record(320, 0x5a);
    const auto cipher = OpenSslEcb(record, true);
    const auto plain = fw::DecipherHallRecord(kKey, cipher, 320);
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, record);
    // The last argument is the least size accepted: 320 bytes pass for 320 but not for 321. A
    // length that is no multiple of 16 (319) and an empty payload are refused even when the least
    // size would allow them.
    EXPECT_FALSE(fw::DecipherHallRecord(kKey, cipher, 321));
    EXPECT_FALSE(fw::DecipherHallRecord(kKey, {cipher.begin(), cipher.end() - 1}, 16));
    EXPECT_FALSE(fw::DecipherHallRecord(kKey, {}, 0));
    EXPECT_EQ(fw::MinHallRecordSize(plat::COPYDATA_ROOMDATA), 620u);
    EXPECT_FALSE(fw::MinHallRecordSize(3));
}

TEST(HallPayloads, PlayerQuitAndSignReplyReaders)
{
    std::vector<std::uint8_t> quit(16, 0);
    plat::PutU32LE(quit.data() + 12, 7);
    fw::HallPlayerQuit q;
    EXPECT_TRUE(fw::HallPlayerQuit::Read(quit, q));
    EXPECT_EQ(q.chair, 7);
    // Chair 7 is the highest accepted. 0xFFFFFFFF is -1 when read as signed, so a check of the
    // upper bound alone on a signed value would let it through.
    for (std::uint32_t chair : {8u, 0xFFFFFFFFu}) {
        plat::PutU32LE(quit.data() + 12, chair);
        EXPECT_FALSE(fw::HallPlayerQuit::Read(quit, q));
    }
    EXPECT_FALSE(fw::HallPlayerQuit::Read({quit.begin(), quit.begin() + 15}, q));

    std::vector<std::uint8_t> reply(272, 'x'); // a signature without NUL is cut to 255 bytes
    plat::PutU32LE(reply.data(), 1001);
    // The token takes the last four bytes, 268 to 271, so 272 is the smallest reply that can be
    // read and 271 is refused below.
    plat::PutU32LE(reply.data() + 268, 42);
    fw::SignReply s;
    ASSERT_TRUE(fw::SignReply::Read(reply, s));
    EXPECT_EQ(s.userId, 1001);
    EXPECT_EQ(s.token, 42u);
    EXPECT_EQ(s.signature, std::string(255, 'x'));
    EXPECT_FALSE(fw::SignReply::Read({reply.begin(), reply.begin() + 271}, s));
}

TEST(HallUrls, IniValuesOrDefaults)
{
    TempDir dir;
    const std::string ini = dir.File("ruvo.ini");
    fw::RoomRecord room{};
    std::strcpy(room.advertBase, "http://ad.example");
    std::strcpy(room.noticeBase, "http://notice.example");
    // The ini file does not exist yet, so these results show the defaults.
    EXPECT_EQ(fw::GetAdvertUrl(ini, room, 9), "http://ad.example/advert/window/9/kw.htm");
    EXPECT_EQ(fw::GetCofferUrl(ini, "http://hall.example/"),
              "http://hall.example/dedevere/hall/888/coffer.aspx");
    EXPECT_EQ(fw::GetSkinUrl("http://hall.example/", "ruvo"), "http://hall.example/skin/ruvo/");
    EXPECT_EQ(fw::GetNoticeBaseUrl(room), "http://notice.example");
    // The spaces around the value must be gone from the result. An ini value replaces the whole
    // address, so neither the room's base nor the 9 appears in it.
    WritePrivateProfileString("ADVERT", "WWW3", "  http://w3  ", ini);
    WritePrivateProfileString("ADVERT", "CofferUrl", "http://coffer", ini);
    EXPECT_EQ(fw::GetAdvertUrl(ini, room, 9), "http://w3");
    EXPECT_EQ(fw::GetCofferUrl(ini, "http://hall.example/"), "http://coffer");
}

} // namespace
