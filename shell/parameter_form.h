#pragma once
// The parameters of the open year data set kept in 基本信息 (company name,
// decimal places, costing method) and the program's options in the settings
// file, as 套账参数设置 (shell/windows/params_window.h) shows and saves them.
#include <QString>
#include <array>

#include "platform/db/connection.h"

namespace shell {

// An option check box: ticked when its key reads "真" (so also when the key
// is missing); 确定 writes "真" or "假". The order is the order of writing.
struct OptionBox {
    const char* control;  // objectName
    const char* caption;
    const char* section;
    const char* key;
};
inline constexpr std::array<OptionBox, 9> kOptionBoxes = {{
    {"多栏账合计栏分3行", "多栏账合计栏、累计栏分 3 行显示", "账页", "多栏账合计栏分3行"},
    {"无数据不显示", "显示账簿时，不显示没有数据的月份", "账页", "不显示无内容月份"},
    {"自动结转损益后自动记账", "自动结转损益生成的凭证自动完成审核并记账", "凭证", "自动结转凭证自动记账"},
    {"结转损益只生成两张凭证选择框", "结转损益时只生成两张凭证，借方科目一张，贷方科目一张", "凭证",
     "结转损益只生成两张凭证"},
    {"删除一张凭证后自动重新编号", "删除一张凭证后，本会计期间里后面的凭证自动重新编号", "凭证",
     "删除一张凭证后自动重新编号"},
    {"删除出库凭证后自动删除对应出库单", "月末一次加权平均法下删除出库凭证后自动删除对应出库单", "凭证",
     "删除出库凭证后自动删除对应出库单"},
    {"删除出库单后自动删除对应凭证", "月末一次加权平均法下删除出库单后自动删除对应凭证", "凭证",
     "删除出库单后自动删除对应凭证"},
    {"出库单窗口月末生成出库凭证后自动按日期重排本月凭证号",
     "出库单窗口月末生成出库凭证后自动按日期重排本月凭证号", "凭证",
     "出库单窗口月末生成出库凭证后自动按日期重排本月凭证号"},
    {"对账单不显示结平以前的记录", "账龄分析模块，往来对账单不显示“结平”以前的记录", "账龄分析科目",
     "对账单不显示结平以前的记录"},
}};
// The box whose value the posting window keeps in g_carry_forward_two_vouchers.
inline constexpr size_t kTwoVouchersOption = 3;

// Section 凭证, key 纸张: the voucher paper, whose number before the first
// colon the voucher printing takes.
inline const QString kA4PaperSetting = QStringLiteral("2: #A4纸: (210x297毫米)");
inline const QString kVoucherPaperSetting = QStringLiteral("1113: 230x120");
// Section 凭证, key 默认导出位置, when missing: the user's home folder.
QString default_voucher_export_folder();
// The folder exports are written to: 默认导出位置 as set (the default when
// missing or blank), ending in "/".
QString export_folder();

// What the window shows and saves.
struct ParameterForm {
    QString company_name;  // 单位名称编辑框
    // The name as stored: one longer than kMaxCompanyNameLength, stored
    // before names were held to it, may be saved again unchanged.
    QString stored_company_name;
    std::array<QString, 3> decimals;  // 编辑框2, 3, 4: amount, quantity and unit-price places
    bool moving_average = false;  // 单选框3 "移动加权"; else 单选框4 "月末一次加权"
    bool a4_paper = false;        // 单选框1; else 单选框2 (voucher paper)
    QString multi_column_limit;   // 编辑框1
    QString export_folder;        // 编辑框5
    std::array<bool, kOptionBoxes.size()> options{};
};

// The form as stored: the 基本信息 row of the year data set on `c`, and the
// settings.
// A stored costing method other than "移动加权" (an empty one included) shows
// the month-end weighted average.
ParameterForm load_parameter_form(platform::db::Connection& c);

// Why the form may not be saved, or the empty text: an empty company name
// (blanks count as a name), a new one longer than kMaxCompanyNameLength, or
// decimal places that are not whole numbers
// from 2 to 8.
QString parameter_form_problem(const ParameterForm& form);

// Saves a form that passed the check. 基本信息 is updated in one statement
// with bound values; only when that succeeded are the settings written and
// the login context changed (company name, decimals, costing method,
// multi-column limit, two-voucher carry-forward). False when the update
// failed; the SQL error box shows why.
bool save_parameter_form(platform::db::Connection& c, const ParameterForm& form);

}  // namespace shell
