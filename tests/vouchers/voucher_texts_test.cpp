/*
 * Pins the small text helpers of the voucher window: padding typed amounts, showing numbers and
 * totals, month lengths, the day of a date text, period checks and messages, audit marks, whole
 * numbers and stock-out summaries.
 */
#include <gtest/gtest.h>

#include "platform/text/dates.h"
#include "vouchers/voucher_texts.h"

using namespace vouchers;

// Zeros are only appended: no "." gets ".00", one decimal gets a second. Longer fractions, a bare
// ".", blanks and other text are left, so "5元" becomes "5元.00".
TEST(VoucherTexts, PadAmountText) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"12", "12.00"},       {"12.5", "12.50"}, {"-3", "-3.00"},     {"1,000", "1,000.00"}, {"12.345", "12.345"},
        {"12.", "12."},        {"0.00", "0.00"},  {"", ""},            {"   ", "   "},        {"\u3000", "\u3000"},
        {"1234.5", "1234.50"}, {".5", ".50"},     {"5元", "5元.00"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(pad_amount_text(in), out) << in.toStdString();
}

TEST(VoucherTexts, NumbersAndTotalsAsShown) {
    // Zero and negative zero show as ""; totals round to two places, so 0.1 + 0.2 gives "0.30".
    EXPECT_EQ(blank_if_zero_text(1500), "1500");
    EXPECT_EQ(blank_if_zero_text(12.5), "12.5");
    EXPECT_EQ(blank_if_zero_text(0), "");
    EXPECT_EQ(blank_if_zero_text(-0.0), "");
    EXPECT_EQ(total_text(100 + 50.5), "150.50");
    EXPECT_EQ(total_text(0.1 + 0.2), "0.30");
    EXPECT_EQ(total_text(1234567.8), "1234567.80");
}

TEST(VoucherTexts, DayDialogRules) {
    EXPECT_EQ(month_length(2015, 4), 30);
    EXPECT_EQ(month_length(2016, 2), 29);
    EXPECT_EQ(month_length(2015, 2), 28);
    EXPECT_EQ(month_length(2000, 2), 29);
    EXPECT_EQ(month_length(1900, 2), 28);
    EXPECT_EQ(day_part_of_date_text("2015年12月31日"), "31");
    EXPECT_EQ(day_part_of_date_text("2015年2月5日"), "5");
    EXPECT_EQ(day_part_of_date_text(""), "");
}

TEST(VoucherTexts, PeriodMarksNumbersAndStockOut) {
    platform::text::OleDate march = 0;
    platform::text::ole_from_ymd(2015, 3, 1, march);
    EXPECT_TRUE(date_text_in_period("2015年3月31日", march));
    EXPECT_FALSE(date_text_in_period("2015年2月28日", march));
    EXPECT_FALSE(date_text_in_period("", march));
    EXPECT_EQ(period_message(march, "保存"), "当前会计期间[2015年3月],凭证保存只能操作当前会计期间的凭证！");
    EXPECT_TRUE(mark_set("李四"));
    EXPECT_FALSE(mark_set("-"));
    EXPECT_FALSE(mark_set(""));
    int n = 0;
    EXPECT_TRUE(whole_number("12", n));
    EXPECT_EQ(n, 12);
    // Only plain ASCII digits pass; signs, decimals, full-width digits and appended SQL all fail.
    for (const char* bad : {"", "1 or 1=1", "1;delete from 凭证库", "1.5", "-1", "abc", "１"})
        EXPECT_FALSE(whole_number(QString::fromUtf8(bad), n)) << bad;
    EXPECT_TRUE(is_stock_out_summary("自动出库凭证:3号出库单"));
    EXPECT_FALSE(is_stock_out_summary("自动出库"));
    EXPECT_FALSE(is_stock_out_summary("销售商品"));
}
