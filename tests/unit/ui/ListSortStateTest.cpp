/*
 * These tests check ListSortState, clicking header columns in sequence through
 * ProgramListModel::SortColumnOf. A repeated click on the same column flips the direction, and a
 * new column starts ascending. PreviousColumn reports the column sorted before the click, and only
 * the sorted column's header carries an image: 0 for ascending, 1 for descending.
 */
#include <gtest/gtest.h>

#include "ui/ListSortState.h"
#include "ui/ProgramListModel.h"

namespace torvik {
namespace {

// The sort column a click on the header of the list's model column sends,
// as ProgramListView does.
int Clicked(ProgramListModel::Column column) {
    // Maps a model column to its sort column. For example, kVersion gives kColumnMyVersion and
    // kFile gives kColumnExecutable, as the steps below show.
    return ProgramListModel::SortColumnOf(column);
}

TEST(ListSortState, ClicksSortAscendingThenReverseAndMoveTheHeaderMark) {
    ListSortState sort;
    EXPECT_FALSE(sort.Order().SortColumn);
    EXPECT_EQ(sort.HeaderImage(kColumnDatabaseStatus), ListSortState::kNoImage);

    using Model = ProgramListModel;
    const struct {
        Model::Column click;
        bool descending;
        std::optional<int> previous;
    } steps[] = {
        {Model::kStatus, false, std::nullopt},
        {Model::kStatus, true, kColumnDatabaseStatus},
        {Model::kStatus, false, kColumnDatabaseStatus},
        {Model::kStatus, true, kColumnDatabaseStatus},
        // Another column starts ascending, whichever way the last one went.
        {Model::kProgram, false, kColumnDatabaseStatus},
        {Model::kProgram, true, kColumnProgram},
        {Model::kVersion, false, kColumnProgram},
        {Model::kCommunity, false, kColumnMyVersion},
        {Model::kCommunity, true, kColumnCommunityStatus},
        {Model::kFile, false, kColumnCommunityStatus},
        {Model::kUrl, false, kColumnExecutable},
        {Model::kUrl, true, kColumnUrl},
        {Model::kStatus, false, kColumnUrl},
    };
    // Each step checks the column, the direction, the previous column and the header image.
    for (size_t i = 0; i < std::size(steps); ++i) {
        const auto& step = steps[i];
        const int column = Clicked(step.click);
        ASSERT_GE(column, 0) << i;
        sort.Click(column);
        EXPECT_EQ(sort.Order().SortColumn, column) << i;
        EXPECT_EQ(sort.Order().SortDescending, step.descending) << i;
        EXPECT_EQ(sort.PreviousColumn(), step.previous) << i;
        EXPECT_EQ(sort.HeaderImage(column), step.descending ? 1 : 0) << i;
        // One header carries a mark: the sorted column's.
        for (size_t other = 0; other < Model::kColumnCount; ++other) {
            const int otherColumn = Model::SortColumnOf(other);
            if (otherColumn != column) {
                EXPECT_EQ(sort.HeaderImage(otherColumn), ListSortState::kNoImage) << i;
            }
        }
    }
}

} // namespace
} // namespace torvik
