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
            ASSERT_TRUE(host.has_value());
            EXPECT_EQ(*host, c.host);
        }
    }
}

TEST(LinkPolicy, SignsOnlyTheWebRootAndTheListedHosts)
{
    const std::vector<std::string> domains = {"hall.example", "games.example.org",
                                              "b.c.d.example.net"};
    struct Case {
        const char* url;
        bool sign;
    };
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(fw::ShouldSignUrl(c.url, "http://127.0.0.1/", domains), c.sign);
    }
    EXPECT_FALSE(fw::ShouldSignUrl("http://127.0.0.1/", "", {}));
}

TEST(LinkPolicy, ReadsTheEncipheredDomainListRecordByRecord)
{
    TempDir dir;
    plat::Key128 key{};
    plat::FillRandom(key);
    std::ofstream out(dir.File("domain.dat"), std::ios::binary);
    for (const char* name : {"Hall.Example", "games.example.org"}) {
        std::vector<std::uint8_t> record(64, 0);
        std::copy(name, name + std::strlen(name), record.begin());
        std::vector<std::uint8_t> cipher = fw::EncipherHallRecord(key, record);
        out.write(reinterpret_cast<const char*>(cipher.data()), 64);
    }
    out.write("short", 5); // a trailing part record is not read
    out.close();
    EXPECT_EQ(fw::ReadDomainList(dir.File("domain.dat"), key),
              (std::vector<std::string>{"hall.example", "games.example.org"}));
    EXPECT_TRUE(fw::ReadDomainList(dir.File("missing.dat"), key).empty());
}

} // namespace
