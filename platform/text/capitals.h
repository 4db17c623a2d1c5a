#pragma once
// Amounts in Chinese capitals, as written on vouchers and invoices.
#include <QString>

namespace platform::text {

// The amount rounded to cents and written in capitals, the way Chinese
// financial documents write it:
//   - digits 零壹贰叁肆伍陆柒捌玖 with 拾佰仟 inside groups of four and 万, 亿
//     (and 万亿) between groups; ten is 壹拾, never a bare 拾;
//   - one 零 stands for any run of zeros inside the whole part when a
//     non-zero digit follows (壹仟零壹元, 壹万零伍拾元, 壹亿零伍佰万元);
//   - 元 after a non-zero whole part; then 角 and 分, with 零 for a missing
//     角 between 元 and 分 (壹万零伍拾元零伍分); less than one yuan has no 元
//     (伍分, 伍角);
//   - "整" when there are no 角 and no 分 (壹拾元整, 伍角 has none);
//   - "零" for a zero amount, "负" before a negative amount, and "溢出" when the
//     amount is beyond 999999999999999 cents (or not a number).
QString amount_in_capitals(double amount);

}  // namespace platform::text
