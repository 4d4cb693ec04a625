/*
 * Checks the static seat arithmetic of the table's base class: chairs to view positions and back,
 * the turn order and the seat orientation. The expected positions are written out as a table, so
 * the mapping is not tested against a copy of its own formula.
 */
#include "client/TableBase.h"

#include <gtest/gtest.h>

namespace
{

// Rows: own chair; columns: the view position of chairs 0 to 3.
constexpr int kPositions[4][4] = {{3, 0, 1, 2}, {2, 3, 0, 1}, {1, 2, 3, 0}, {0, 1, 2, 3}};

TEST(CTableBase, MapsChairsToPositionsAndBackForEveryOwnChair)
{
    for (int own = 0; own < 4; ++own) {
        SCOPED_TRACE(own);
        for (int chair = 0; chair < 4; ++chair) {
            const int pos = CTableBase::ChairToViewPos(chair, own);
            // The own chair is expected at position 3: with own chair 2, chairs 0 to 3 land at 1,
            // 2, 3 and 0.
            EXPECT_EQ(pos, kPositions[own][chair]);
            EXPECT_EQ(CTableBase::ViewPosToChair(pos, own), chair);
        }
        for (const int off : {-1, 4, 7})
            EXPECT_EQ(CTableBase::ChairToViewPos(off, own), -1);
        for (const int off : {-1, 4})
            EXPECT_EQ(CTableBase::ViewPosToChair(off, own), -1);
    }
}

TEST(CTableBase, KeepsTheSystemsArithmeticWhileTheOwnChairIsUnknown)
{
    // An own chair of -1 is calculated with, not refused: chairs 0 to 2 keep their numbers, -1
    // lands at 3, and chair 3 has no position.
    EXPECT_EQ(CTableBase::ChairToViewPos(-1, -1), 3);
    EXPECT_EQ(CTableBase::ChairToViewPos(0, -1), 0);
    EXPECT_EQ(CTableBase::ChairToViewPos(1, -1), 1);
    EXPECT_EQ(CTableBase::ChairToViewPos(2, -1), 2);
    EXPECT_EQ(CTableBase::ChairToViewPos(3, -1), -1);
    EXPECT_EQ(CTableBase::ViewPosToChair(3, -1), -1);
    EXPECT_EQ(CTableBase::ViewPosToChair(0, -1), 0);
    EXPECT_EQ(CTableBase::ViewPosToChair(1, -1), 1);
    EXPECT_EQ(CTableBase::ViewPosToChair(2, -1), 2);
    // Without an application the own chair is unknown.
    EXPECT_EQ(CTableBase::ChairToViewPos(3), -1);
}

TEST(CTableBase, TurnOrderAndSeatOrientation)
{
    EXPECT_EQ(CTableBase::PrevChair(0), 3);
    EXPECT_EQ(CTableBase::PrevChair(3), 2);
    int a = 9;
    int b = 9;
    // Chair 4 does not exist, so both outputs must keep their 9.
    CTableBase::GetSeatOrientation(4, a, b);
    EXPECT_EQ(a * 10 + b, 99);
    CTableBase::GetSeatOrientation(0, a, b);
    // Both values are checked as one number: 13 means a is 1 and b is 3.
    EXPECT_EQ(a * 10 + b, 13);
    CTableBase::GetSeatOrientation(3, a, b);
    EXPECT_EQ(a * 10 + b, 2);
    EXPECT_EQ(CTableBase::GetPlateLength(), 230);
    EXPECT_EQ(CTableBase::GetPlateThickness(), 24);
}

} // namespace
