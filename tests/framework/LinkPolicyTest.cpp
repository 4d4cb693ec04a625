/*
 * Checks which addresses may be opened, signed or navigated to, and how the list of domains behind
 * the last two decisions is read. ReadDomainList deciphers a file of 64-byte records into
 * lower-case host names, and ShouldSignUrl and IsUrlAllowed take such a list; most tests here
 * write the list by hand to keep the matching apart from the file format. The tables pair each
 * address with its expected verdict. The key of the file comes from the deployment settings, with
 * the hall key as its fallback.
 */
#include "framework/LinkPolicy.h"

#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "framework/HallPayloads.h"
#include "platform/core/Random.h"
#include "tests/platform/core/TempDir.h"

namespace
{

TEST(LinkPolicy, OpensOnlyHttpAndHttpsAddressesWithAHost)
{
    struct Case {
        const char* url;
        const char* host; // nullptr: refused
    };
    // The refused rows have another scheme or none, an empty host, user information before an @, a
    // space or line break, a host that starts with a dash or holds a $, or a port beyond the
    // 16-bit range. A | in the query is accepted.
    const Case cases[] = {
        {"http://example.com/page", "example.com"},
        {"HTTPS://Example.COM:8443/x?y=1", "example.com"},
        {"http://127.0.0.1", "127.0.0.1"},
        {"http://a.b.c/?q=a|b", "a.b.c"},
        {"ftp://example.com/", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"vokapp:123", nullptr},
        {"http://", nullptr},
        {"http:///path", nullptr},
        {"https://:80/", nullptr},
        {"http://good.com@evil.com/", nullptr},
        {"http://example.com/a b", nullptr},
        {"http://example.com/\n--help", nullptr},
        {"http://-oProxyCommand=x/", nullptr},
        {"http://example.com:99999999/", nullptr},
        {"http://exa$mple.com/", nullptr},
        {"--new-window", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const auto host = fw::OpenableHost(c.url);
        if (c.host == nullptr) {
            EXPECT_FALSE(host.has_value());
        } else {
            // The host is dereferenced on the next line, so a missing value has to end the test
            // first.
            ASSERT_TRUE(host.has_value());
            EXPECT_EQ(*host, c.host);
        }
    }
}

TEST(LinkPolicy, SignsOnlyTheWebRootAndTheListedHosts)
{
    // The entries have two, three and five labels, and one carries a port, so that each way of
    // matching has an entry that only it can reach.
    const std::vector<std::string> domains = {"hall.example", "games.example.org",
                                              "b.c.d.example.net", "port.example:8443"};
    struct Case {
        const char* url;
        bool sign;
    };
    // A host is looked up whole, without its first label, and as its last two labels. For
    // a.b.games.example.org that gives the name itself, b.games.example.org and example.org; none
    // is listed, so it is not signed. A port counts as part of the name on both sides, and https
    // is signed as well as http.
    const Case cases[] = {
        {"http://127.0.0.1/skin/ruvo/", true},
        {"HTTP://127.0.0.1/coffer", true},
        {"http://127.0.0.1.evil.com/", false},
        {"http://127.0.0.2/", false},
        {"http://hall.example/", true},
        {"http://www.hall.example/", true},        // without its first label
        {"http://x.y.hall.example/", true},        // its last two labels
        {"http://games.example.org/page", true},   // itself
        {"http://a.games.example.org/page", true}, // without its first label
        {"http://a.b.games.example.org/", false},  // only the last three labels would match
        {"http://evil.com/?hall.example", false},
        {"http://hall.example.evil.com/", false},
        {"https://hall.example/", true},
        {"ftp://hall.example/", false},
        {"http://a.b.c.d.example.net/", true},
        {"https://port.example:8443/", true}, // listed with its port
        {"https://www.port.example:8443/", true},
        {"https://port.example/", false},
        {"http://hall.example:8080/", false}, // listed without a port
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(fw::ShouldSignUrl(c.url, "http://127.0.0.1/", domains), c.sign);
    }
    // An empty web root matches no address, and with an empty list nothing is left to sign for.
    EXPECT_FALSE(fw::ShouldSignUrl("http://127.0.0.1/", "", {}));
}

// Each record is enciphered on its own, so a bad one can be dropped without disturbing those after
// it.
TEST(LinkPolicy, ReadsTheEncipheredDomainListRecordByRecord)
{
    TempDir dir;
    plat::Key128 key{};
    plat::FillRandom(key);
    std::ofstream out(dir.File("domain.dat"), std::ios::binary);
    for (const char* name : {"Hall.Example", "games.example.org", "Port.Example:8443"}) {
        // The zeros after the name serve as its terminating NUL; a record must hold at least one.
        std::vector<std::uint8_t> record(64, 0);
        std::copy(name, name + std::strlen(name), record.begin());
        std::vector<std::uint8_t> cipher = fw::EncipherHallRecord(key, record);
        // Only 64 bytes are written because the enciphered form is longer than the record by one
        // block, as 544 bytes become 560 for a URL request. Writing all of it would shift every
        // later record.
        out.write(reinterpret_cast<const char*>(cipher.data()), 64);
    }
    // A record without its NUL, and one that is no host name or no host and port, are dropped.
    for (const std::string& bad : {std::string(64, 'a'), std::string("evil.example/x"),
                                   std::string("evil.example:"), std::string("evil.example:8a")}) {
        std::vector<std::uint8_t> record(64, 0);
        // The 64 letters fill the record to its last byte and leave no NUL. The other three are
        // terminated and are dropped for their content: a path, an empty port and a port that is
        // not all digits.
        std::copy(bad.begin(), bad.end(), record.begin());
        const std::vector<std::uint8_t> cipher = fw::EncipherHallRecord(key, record);
        out.write(reinterpret_cast<const char*>(cipher.data()), 64);
    }
    out.write("short", 5); // a trailing part record is not read
    // Closing flushes the stream; without it the reader could find the file incomplete.
    out.close();
    // The names come back in file order and in lower case, which the upper-case letters written
    // above make visible.
    EXPECT_EQ(fw::ReadDomainList(dir.File("domain.dat"), key),
              (std::vector<std::string>{"hall.example", "games.example.org", "port.example:8443"}));
    // A missing file counts as an empty list, not as an error.
    EXPECT_TRUE(fw::ReadDomainList(dir.File("missing.dat"), key).empty());
}

// The list of the check below: a five-label host is allowed whole, without its first label, or as
// its last two labels, never by its last three.
TEST(LinkPolicy, NavigationIsAllowedOnlyToListedHttpHosts)
{
    struct Case {
        const char* url;
        const char* list;
        bool allowed;
    };
    // For a.b.c.d.e the names tried are a.b.c.d.e, b.c.d.e and d.e, so a list with c.d.e does not
    // match. Unlike signing, navigation refuses https even for a listed host. A javascript address
    // passes whatever the list holds, even when it is empty.
    const Case cases[] = {
        {"http://a.b.c.d.e/x", "a.b.c.d.e", true},
        {"http://a.b.c.d.e/x", "b.c.d.e", true},
        {"http://a.b.c.d.e/x", "d.e", true},
        {"http://a.b.c.d.e/x", "c.d.e", false},
        {"HTTP://A.B.C.D.E", "d.e", true},
        {"https://a.b.c.d.e/", "a.b.c.d.e", false},
        {"javascript:void(0)", "d.e", true},
        {"JavaScript:x", "", true},
        {"", "d.e", false},
        {"http:///x", "d.e", false},
        {"ftp://d.e/", "d.e", false},
        {"about:blank", "d.e", false},
        {"http://d.e/", "", false},
        // A host with a port passes only when it is listed with that port.
        {"http://d.e:8080/x", "d.e", false},
        {"http://d.e:8080/x", "d.e:8080", true},
        {"http://a.b.d.e:8080/x", "d.e:8080", true},
        {"http://d.e:80/x", "d.e:8080", false},
        {"http://d.e/x", "d.e:8080", false},
        {"http://d.e:/x", "d.e:", false},
        // The address is read as a URL: user information is no part of the host.
        {"http://user:pw@d.e/x", "d.e", true},
        {"http://d.e@evil.example/", "d.e", false},
        {"http://evil.example?.d.e/", "d.e", false},
        {"http://evil.example#.d.e/", "d.e", false},
        {"http://evil.example\\.d.e/", "d.e", false},
        {"http://evil.example:80.d.e/", "d.e", false},
        {"http://notd.e/", "d.e", false}, // a label boundary, not a text suffix
        {"http://x.notd.e/", "otd.e", false},
        {"http://x.y.d.e.evil.example/", "d.e", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // An empty text stands for a list without entries, not for a list with one empty name.
        const std::vector<std::string> list =
            *c.list != 0 ? std::vector<std::string>{c.list} : std::vector<std::string>{};
        EXPECT_EQ(fw::IsUrlAllowed(c.url, list), c.allowed);
    }
}

// An empty query leaves the address as it is, with no dangling question mark; an address that
// already has a query is extended with an ampersand.
TEST(LinkPolicy, AppendsAQuery)
{
    EXPECT_EQ(fw::AppendUrlQuery("http://h/p", ""), "http://h/p");
    EXPECT_EQ(fw::AppendUrlQuery("http://h/p", "uid=1"), "http://h/p?uid=1");
    EXPECT_EQ(fw::AppendUrlQuery("http://h/p?a=b", "uid=1"), "http://h/p?a=b&uid=1");
}

TEST(LinkPolicy, DomainListKeyIsASettingThatDefaultsToTheHallKey)
{
    const std::string hall = "HallKey=" + std::string(32, '1') + "\n";
    // Both keys are given here but no DomainListKey, so the first parse exercises the fallback.
    const std::string base = "ConnectionKey=" + std::string(32, '0') + "\n" + hall;
    plat::DeploymentSettings settings;
    ASSERT_EQ(plat::ParseDeploymentSettings(base, settings), plat::SettingsResult::Ok);
    EXPECT_EQ(settings.DomainListKey(), settings.hallKey);
    ASSERT_EQ(plat::ParseDeploymentSettings(
                  base + "DomainListKey=000102030405060708090a0b0c0d0e0f\n", settings),
              plat::SettingsResult::Ok);
    // Each pair of hex digits is one byte, in the order written: 0a becomes 10 and 0f becomes 15.
    const plat::Key128 expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    EXPECT_EQ(settings.DomainListKey(), expected);

    // The file the hall wrote with that key reads back through the setting.
    TempDir dir;
    std::vector<std::uint8_t> record(64, 0);
    const std::string name = "hall.example";
    std::copy(name.begin(), name.end(), record.begin());
    const std::vector<std::uint8_t> cipher = fw::EncipherHallRecord(expected, record);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before it is read.
    std::ofstream(dir.File("domain.dat"), std::ios::binary)
        .write(reinterpret_cast<const char*>(cipher.data()), 64);
    EXPECT_EQ(fw::ReadDomainList(dir.File("domain.dat"), settings.DomainListKey()),
              std::vector<std::string>{name});
}

// The listed name stands in the query, in the fragment, in the user information or behind a
// backslash. In none of these addresses is it the host, so a comparison with the end of the text
// would give the wrong answer.
TEST(LinkPolicy, SignsNoHostThatOnlyLooksListed)
{
    const std::vector<std::string> domains = {"hall.example"};
    for (const char* url :
         {"http://evil.example?.hall.example/", "http://evil.example#.hall.example",
          "http://hall.example@evil.example/", "http://evil.example\\.hall.example/"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(fw::ShouldSignUrl(url, "http://127.0.0.1/", domains));
    }
}

} // namespace
