/*
 * Runs IsWebAddress over a table of accepted and refused addresses, naming the address in any
 * failure.
 */
#include "framework/WebAddress.h"

#include <gtest/gtest.h>

TEST(IsWebAddress, TakesHttpAndHttpsWithAHostOnly)
{
    struct Case {
        const char* url;
        bool ok;
    };
    // Near pairs show where the limits lie: port 80 passes but an empty, six-digit or non-numeric
    // port fails, and a hyphen passes inside "h-1" but fails at the start of "-host".
    const Case cases[] = {
        {"http://hall.example", true},
        {"https://hall.example/a/b?c=d#e", true},
        {"HtTp://h-1.example:80/", true},
        {"http://10.0.0.1/x", true},
        {"", false},
        {"http://", false},
        {"http:///path", false},
        {"http://:80/", false},
        {"http://host:/", false},
        {"http://host:123456/", false},
        {"http://host:8a/", false},
        {"http://user@host/", false},
        {"http://-host/", false},
        {"http://host/a b", false},
        {"http://host/\n", false},
        {"ftp://host/", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"hall.example", false},
        {" http://host/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(fw::IsWebAddress(c.url), c.ok);
    }
}
