// What the program reports done is on the disk when it returns: a power cut
// right after a voucher's save, its audit, the posting, the carry-forward or
// the month's closing leaves the books that step made, never the books
// before it.
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "support/power_cut.h"
#include "year_end_support.h"

namespace {

class PowerCutBooks : public yearend::YearBooks {
protected:
    QStringList books() { return dump() + query("select * from 基本信息"); }
};

TEST_F(PowerCutBooks, EachStepOfTheMonthSurvivesACutRightAfterIt) {
    ASSERT_NO_FATAL_FAILURE(open_books(1, 1, small_openings()));
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"a new voucher saved",
         [&] {
             add_page(1, 10, 1, {{"销售", "库存现金", 600, 0, 0}, {"销售", "主营业务收入", 0, 600, 0}}, 1, 1, false);
         }},
        {"the voucher audited", [&] { audit_month(1); }},
        {"the month posted", [&] { post(); }},
        {"the carry-forward", [&] { carry(); }},
        {"the month closed", [&] { ASSERT_EQ(close().outcome, closing::ClosingOutcome::Closed); }},
    };
    const std::filesystem::path data = shell::data_folder_path().toStdString();
    for (const auto& [what, run] : steps) {
        SCOPED_TRACE(what);
        const QStringList before = books();
        testsupport::PowerCut power(data);
        ASSERT_NO_FATAL_FAILURE(run());
        const QStringList done = books();
        ASSERT_NE(done, before);
        c_.close();
        EXPECT_GT(power.flushes(), 0);
        ASSERT_TRUE(power.cut());
        ASSERT_TRUE(c_.open(shell::year_database_path(QStringLiteral("测试(2015)")), shell::database_password()));
        EXPECT_EQ(books(), done);
    }
}

}  // namespace
