/*
 * Checks how stored print settings become a page setup and how a refused setup is handled. Keys
 * are written into a settings section, and print_values_from_section copies the keys its path
 * flags select into the g_print_* globals. page_setup_from_print_values then turns those globals
 * into a PageSetup, and apply_print_setup hands a PageSetup to a grid DataSource. Each test
 * depends on that order: section first, then globals, then setup.
 */
#include <gtest/gtest.h>

#include "platform/grid/data_source.h"
#include "platform/ui/script.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/windows/print_setup.h"
#include "support/test_env.h"

using namespace shell;
using platform::grid::PageSetup;

namespace {

class PrintSetupTest : public testsupport::RunDirTest {};

// A section of keys as the print settings window writes them.
void write_section(const QString& section, const std::vector<std::pair<QString, QString>>& keys) {
    // An ASSERT inside a void helper ends only the helper, so after a failed write the test
    // carries on with the keys written so far.
    for (const auto& [key, value] : keys) ASSERT_TRUE(write_setting(section, key, value));
}

}  // namespace

TEST_F(PrintSetupTest, SectionKeysBecomeThePageSetup) {
    struct Case {
        const char* what;
        std::vector<std::pair<QString, QString>> keys;
        PageSetup expected;
    };
    // Margins are kept in tenths of a millimetre, truncated: "12.55" gives 125 and "2.3" gives 23.
    // The paper is the number before the colon ("1113: 230x120" gives 1113) and is 0 when no
    // number is there. Orientation is 1 only for "#横向"; the plain "横向" gives 0. Full-width "１０"
    // counts as 10 (100), "85%" as 85, and a word such as "宽" as 0.
    const std::vector<Case> cases = {
        {"voucher paper, landscape, margins truncated to tenths",
         {{"纸张", "1113: 230x120"}, {"上边距", "12.55"}, {"下边距", "15.5"}, {"左边距", "2.3"},
          {"右边距", "0"}, {"方向", "#横向"}, {"打印缩放比", "90"}},
         {.paper = 1113, .orientation = 1, .margin_left = 23, .margin_top = 125, .margin_right = 0,
          .margin_bottom = 155, .scale = 90}},
        {"nothing stored: printer's paper, portrait, no margins, scale 0",
         {},
         {.paper = 0, .orientation = 0, .margin_left = 0, .margin_top = 0, .margin_right = 0,
          .margin_bottom = 0, .scale = 0}},
        {"a hand-edited paper, words as margins, an unknown direction",
         {{"纸张", " 2 :我的纸"}, {"上边距", "宽"}, {"左边距", "１０"}, {"方向", "#纵向"}, {"打印缩放比", "85%"}},
         {.paper = 2, .orientation = 0, .margin_left = 100, .margin_top = 0, .margin_right = 0,
          .margin_bottom = 0, .scale = 85}},
        {"paper without a number before the colon",
         {{"纸张", "#默认纸: A4"}, {"方向", "横向"}},
         {.paper = 0, .orientation = 0, .margin_left = 0, .margin_top = 0, .margin_right = 0,
          .margin_bottom = 0, .scale = 0}},
        {"paper without a colon, negative margin kept for the table control",
         {{"纸张", "9"}, {"右边距", "-5"}},
         {.paper = 9, .orientation = 0, .margin_left = 0, .margin_top = 0, .margin_right = -50,
          .margin_bottom = 0, .scale = 0}},
    };
    for (const Case& c : cases) {
        // Clearing the section first keeps an earlier case's keys out of the next case.
        ASSERT_TRUE(delete_setting_section("账页"));
        write_section("账页", c.keys);
        print_values_from_section("账页", kPrintLayoutOnly);
        // page_number is not set in the expected values, so each case compares it against the
        // default.
        EXPECT_EQ(page_setup_from_print_values(), c.expected) << c.what;
    }
    // The page number is the caller's.
    EXPECT_EQ(page_setup_from_print_values(1).page_number, 1);
}

TEST_F(PrintSetupTest, ReadsOnlyTheKeysOfItsPathWithTheirDefaults) {
    write_section("凭证", {{"纸张", "2: #A4纸: (210x297毫米)"}, {"裁剪线", "1"}, {"不预览直接打印", "1"},
                           {"打印期末日期而非实际日期", "1"}, {"A4一纸可两号打印", "1"}, {"上边距", "5"}});
    // Preset so the test can tell whether this path overwrites the global or leaves it alone.
    g_print_two_per_a4 = "x";
    print_values_from_section("凭证", kPrintCutLine | kPrintPeriodEndDate | kPrintWithoutPreview);
    EXPECT_EQ(g_print_paper, "2: #A4纸: (210x297毫米)");
    EXPECT_EQ(g_print_margin_top, "5");
    EXPECT_EQ(g_print_margin_bottom, "");
    EXPECT_EQ(g_print_cut_line, "1");
    EXPECT_EQ(g_print_period_end_date, "1");
    EXPECT_EQ(g_print_without_preview, "1");
    EXPECT_EQ(g_print_two_per_a4, "x");  // not a key of this path

    // With no 报表 section, text keys read back empty and every flag asked for reads "0".
    print_values_from_section("报表", kPrintWithoutPreview | kPrintCutLine | kPrintTwoPerA4 | kPrintPeriodEndDate);
    EXPECT_EQ(g_print_paper, "");
    EXPECT_EQ(g_print_margin_top, "");
    for (const QString* v : {&g_print_without_preview, &g_print_cut_line, &g_print_two_per_a4, &g_print_period_end_date})
        EXPECT_EQ(*v, "0");
}

TEST_F(PrintSetupTest, TheBalanceTableKeepsASectionOfItsOwn) {
    EXPECT_EQ(print_settings_section("凭证"), "凭证");
    EXPECT_EQ(print_settings_section("账页"), "账页");
    g_report_name = "1.资产负债表";
    EXPECT_EQ(print_settings_section("报表"), "报表");
    g_report_name = "3.科目余额表";
    // Only the balance-table report name moves 报表 to a section of its own; the balance sheet stays
    // in 报表.
    EXPECT_EQ(print_settings_section("报表"), "科目余额表");
}

TEST_F(PrintSetupTest, ARefusedSetupIsSaidOnceAndKept) {
    platform::grid::DataSource ds(3, 3);
    platform::ui::Script ui;
    PageSetup fine{.paper = 1113, .margin_left = 100, .margin_top = 100, .margin_right = 100, .margin_bottom = 100};
    EXPECT_TRUE(apply_print_setup(nullptr, ds, fine));
    EXPECT_EQ(g_print_setup_result, 1);
    EXPECT_EQ(ds.page_setup().paper, 1113);
    EXPECT_TRUE(ui.boxes().empty());

    PageSetup too_wide = fine;
    too_wide.paper = 2;
    // Paper 2 is 210 mm wide, and 110 mm on each side leaves no printable width.
    too_wide.margin_left = too_wide.margin_right = 1100;  // 220 mm of margins on 210 mm paper
    EXPECT_FALSE(apply_print_setup(nullptr, ds, too_wide));
    EXPECT_EQ(g_print_setup_result, 0);
    // The DataSource keeps the paper of the last accepted setup, and g_print_setup_result drops to
    // 0.
    EXPECT_EQ(ds.page_setup().paper, 1113);
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "打印机纸张设置失败!");
    EXPECT_EQ(ui.boxes()[0].icon, platform::ui::Icon::none);
    EXPECT_EQ(ui.boxes()[0].caption, "信息：");
}
