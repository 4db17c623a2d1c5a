/*
 * Loads, checks and saves the 套账参数设置 form. load_parameter_form fills the form from the 基本信息 row
 * and the settings file. parameter_form_problem gives the first reason for refusal.
 * save_parameter_form runs that check again, then updates 基本信息, then writes the settings, then
 * sets the globals, always in that order. A failed database update therefore leaves the settings
 * and the login context as they were.
 */
#include "shell/parameter_form.h"

#include <QDir>
#include <algorithm>
#include <climits>

#include "platform/text/numbers.h"
#include "shell/account_sets.h"
#include "shell/globals.h"
#include "shell/settings.h"

namespace shell {

namespace {

const QString kVoucher = QStringLiteral("凭证");
const QString kLedger = QStringLiteral("账页");
const QString kPaperKey = QStringLiteral("纸张");
const QString kLimitKey = QStringLiteral("多栏账允许查询最多科目数");
const QString kExportKey = QStringLiteral("默认导出位置");
const QString kMovingAverage = QStringLiteral("移动加权");
const QString kMonthEndAverage = QStringLiteral("月末一次加权");

// The whole number a text begins with, kept within the range of int.
int whole_number(const QString& text) {
    // Clamping the double before the cast keeps an out-of-range number in range, so "99999999999"
    // gives INT_MAX.
    return static_cast<int>(std::clamp(platform::text::leading_number(text), double(INT_MIN), double(INT_MAX)));
}

QString option_text(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

QString default_voucher_export_folder() { return QDir::homePath() + u'/'; }

QString export_folder() {
    // A blank setting falls back to the home folder, and a missing slash is added, so "/data/out"
    // gives "/data/out/".
    QString folder = read_setting(kVoucher, kExportKey, default_voucher_export_folder()).trimmed();
    if (folder.isEmpty()) folder = default_voucher_export_folder();
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder;
}

ParameterForm load_parameter_form(platform::db::Connection& c) {
    ParameterForm f;
    const SetParameters p = read_set_parameters(c);
    f.company_name = p.company;
    f.stored_company_name = p.company;
    f.decimals = {QString::number(p.amount_decimals), QString::number(p.quantity_decimals),
                  QString::number(p.unit_price_decimals)};
    // The comparison is exact, so a stored method with blanks around it shows month-end weighted
    // average.
    f.moving_average = p.costing_method == kMovingAverage;

    f.a4_paper = read_setting(kVoucher, kPaperKey) == kA4PaperSetting;
    // When the key is missing, the limit reads as 25.
    f.multi_column_limit = read_setting(kLedger, kLimitKey, QStringLiteral("25"));
    f.export_folder = read_setting(kVoucher, kExportKey, default_voucher_export_folder());
    // A missing option key reads as ticked.
    for (size_t i = 0; i < kOptionBoxes.size(); ++i)
        f.options[i] =
            read_setting_bool(option_text(kOptionBoxes[i].section), option_text(kOptionBoxes[i].key), true);
    return f;
}

QString parameter_form_problem(const ParameterForm& form) {
    if (form.company_name.isEmpty()) return QStringLiteral("单位名称不能为空！");
    // A long name is refused only when, ignoring surrounding blanks, it differs from the stored
    // name, so an unchanged long name can still be saved.
    if (company_name_too_long(form.company_name) && form.company_name.trimmed() != form.stored_company_name.trimmed())
        return kLongCompanyNameRefusal;
    // This minimum check runs before the full check, so a text below 2 gets its own message rather
    // than the general one.
    for (const QString& text : form.decimals)
        if (platform::text::leading_number(text) < kMinDecimalPlaces - platform::text::kAmountTolerance)
            return QStringLiteral("小数位数不能小于 2 位！");
    for (const QString& text : form.decimals)
        if (!decimal_places(text)) return kDecimalPlacesRefusal;
    return {};
}

bool save_parameter_form(platform::db::Connection& c, const ParameterForm& form) {
    // Passing the check means every decimals text yields a value, and the unwrapping of
    // decimal_places below relies on that.
    if (!parameter_form_problem(form).isEmpty()) return false;
    // Emptiness was tested before trimming, but the name is stored and kept in the globals
    // trimmed.
    const QString name = form.company_name.trimmed();
    const QString method = form.moving_average ? kMovingAverage : kMonthEndAverage;
    std::array<int, 3> places{};
    for (size_t i = 0; i < places.size(); ++i) places[i] = *decimal_places(form.decimals[i]);
    if (!c.execute(QStringLiteral("update 基本信息 set 单位名称=?,金额小数位数=?,数量小数位数=?,单价小数位数=?,"
                                  "存货出库计价=?"),
                   {name, places[0], places[1], places[2], method}))
        return false;

    // The settings are written only after the database update succeeded.
    write_setting(kVoucher, kPaperKey, form.a4_paper ? kA4PaperSetting : kVoucherPaperSetting);
    write_setting(kLedger, kLimitKey, form.multi_column_limit.trimmed());
    for (size_t i = 0; i < kOptionBoxes.size(); ++i)
        write_setting_bool(option_text(kOptionBoxes[i].section), option_text(kOptionBoxes[i].key), form.options[i]);
    write_setting(kVoucher, kExportKey, form.export_folder);

    g_company_name = name;
    g_amount_decimals = places[0];
    g_quantity_decimals = places[1];
    g_unit_price_decimals = places[2];
    g_costing_method = method;
    // The limit text becomes its leading whole number, so "30" gives 30.
    g_multi_column_limit = whole_number(form.multi_column_limit);
    g_carry_forward_two_vouchers = form.options[kTwoVouchersOption] ? 1 : 0;
    return true;
}

}  // namespace shell
