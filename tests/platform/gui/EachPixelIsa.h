#pragma once

#include <string>

#include <gtest/gtest.h>

#include "platform/gui/PixelLoops.h"

namespace plat_test
{

// A fixture whose tests run once with the pixel loops of every instruction set this CPU has.
class EachPixelIsa : public ::testing::TestWithParam<plat::PixelIsa>
{
protected:
    void SetUp() override { ASSERT_TRUE(plat::SelectPixelIsa(GetParam())); }
    void TearDown() override { plat::SelectPixelIsa(m_kept); }

private:
    plat::PixelIsa m_kept = plat::CurrentPixelIsa();
};

inline std::string PixelIsaName(const ::testing::TestParamInfo<plat::PixelIsa>& info)
{
    return plat::PixelIsaName(info.param);
}

} // namespace plat_test
