/*
 * Checks how a machine id is derived from network adapters. Hardware addresses of wired, physical
 * Ethernet adapters come first; without one, the id stored in the ini file is used, or a new one
 * is made and stored. Adapter lists are optional values, so a list that could not be read stays
 * distinct from an empty one. Most tests build the list by hand, while the last reads it from a
 * made-up system tree.
 */
#include "framework/MachineId.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Profile.h"
#include "tests/platform/core/TempDir.h"

namespace
{

// Makes an adapter that counts unless it is marked wireless or virtual. The second field must be
// true for that; the "lo" entry below has it false and is skipped.
fw::NetAdapter Adapter(std::vector<std::uint8_t> mac, bool wireless = false, bool isVirtual = false)
{
    return {"eth", true, wireless, isVirtual, std::move(mac)};
}

TEST(MachineId, MadeFromWiredEthernetAddresses)
{
    TempDir dir;
    const std::string ini = dir.File("hmlq.ini");
    const fw::AdapterList one = std::vector{Adapter({0x00, 0x11, 0x22, 0x33, 0x44, 0x55})};
    // The id has 31 characters: 12 hex digits for the one address, then 19 zeros. Two addresses
    // below take 24 digits and leave 7 zeros.
    EXPECT_EQ(fw::GetMachineUniqueId(one, ini), "001122334455" + std::string(19, '0'));

    const fw::AdapterList mixed = std::vector{
        Adapter({0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}, true),
        Adapter({0xBB, 0xBB, 0xBB, 0xBB, 0xBB, 0xBB}, false, true),
        fw::NetAdapter{"lo", false, false, false, {0, 0, 0, 0, 0, 1}},
        Adapter({0x01, 0x02, 0x03, 0x04, 0x05, 0x06}),
        Adapter({0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5}),
    };
    EXPECT_EQ(fw::GetMachineUniqueId(mixed, ini), "010203040506f0f1f2f3f4f50000000");
    // An id made from hardware addresses is not stored.
    EXPECT_FALSE(std::filesystem::exists(ini));
}

TEST(MachineId, EthernetAddressesStopAtTheBuffer)
{
    std::array<std::uint8_t, fw::kMacBufferSize> buffer{};
    const fw::AdapterList many = std::vector<fw::NetAdapter>(30, Adapter({1, 2, 3, 4, 5, 6}));
    // The result counts whole addresses, not bytes; a 22nd would need 132 bytes and is left out
    // rather than cut. Without a list the result is -1.
    EXPECT_EQ(fw::GetEthernetMacs(buffer, many), 21); // 21 x 6 = 126 bytes
    EXPECT_EQ(fw::GetEthernetMacs(buffer, std::nullopt), -1);
}

TEST(MachineId, WithoutAdapterUsesOrMakesTheStoredId)
{
    TempDir dir;
    const std::string ini = dir.File("hmlq.ini");
    const fw::AdapterList wirelessOnly = std::vector{Adapter({1, 2, 3, 4, 5, 6}, true)};

    const std::string made = fw::GetMachineUniqueId(wirelessOnly, ini);
    // A made id is one character shorter than one built from addresses.
    EXPECT_EQ(made.size(), 30u);
    EXPECT_EQ(made.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(GetPrivateProfileString("SYSTEM", "UniqueID", "", ini), made);
    // The second call must find the stored id; making another would change the machine's identity.
    EXPECT_EQ(fw::GetMachineUniqueId(std::nullopt, ini), made);

    WritePrivateProfileString("SYSTEM", "UniqueID", "  stored  ", ini);
    // A stored text is used without its outer blanks, whatever its length or characters.
    EXPECT_EQ(fw::GetMachineUniqueId(wirelessOnly, ini), "stored");
}

TEST(MachineId, ListsAdaptersFromTheSystemTree)
{
    TempDir dir;
    namespace fs = std::filesystem;
    auto make = [&](const std::string& name, int index, int type, bool device, bool wireless) {
        const std::string base = "net/" + name;
        fs::create_directories(dir.File(base));
        dir.Write(base + "/type", std::to_string(type) + "\n");
        dir.Write(base + "/ifindex", std::to_string(index) + "\n");
        dir.Write(base + "/address", "00:1a:2b:3c:4d:5e\n");
        if (device)
            fs::create_directories(dir.File(base + "/device"));
        if (wireless)
            fs::create_directories(dir.File(base + "/wireless"));
    };
    // Created out of index order on purpose: sorted by ifindex, lo is 1 and eth0 is 2, which puts
    // eth0 at position 1 below.
    make("wlan0", 3, 1, true, true);
    make("eth0", 2, 1, true, false);
    make("lo", 1, 772, false, false);
    make("docker0", 4, 1, false, false);
    const fw::AdapterList list = fw::ListNetAdapters(dir.File("net"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 4u);
    EXPECT_EQ((*list)[1].name, "eth0");
    EXPECT_EQ((*list)[1].address, (std::vector<std::uint8_t>{0, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}));
    std::array<std::uint8_t, fw::kMacBufferSize> buffer{};
    // Only eth0 counts: wlan0 is wireless, lo has another type, and docker0 has no device
    // directory.
    EXPECT_EQ(fw::GetEthernetMacs(buffer, list), 1);
    EXPECT_FALSE(fw::ListNetAdapters(dir.File("missing")));
}

} // namespace
