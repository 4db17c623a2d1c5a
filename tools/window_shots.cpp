// Pictures of windows a new user meets on the first days, taken with the
// windows' own grab(): 账务初始化窗口 with its help box shown, and
// 备份/恢复 on a set whose folder path is longer than its label, with a
// day count of three digits; with a third path also the trend curves of
// 财务分析 over a year of closed months, with a fourth 凭证窗口 showing a
// sales voucher, and with a fifth the curves of a single closed month
// (revenue 5,000, cost 3,000, expenses 1,000), whose values show as marks.
//   window_shots <opening.png> <backup.png> [curves.png [voucher.png [one-month.png]]]
// Runs in the run folder named by VARNEL_RUN_DIR, which must hold the
// template database (Kvdata/sys/sysvnzb.vk); a set is created there.
#include <QApplication>
#include <QEnterEvent>
#include <QPixmap>
#include <QPushButton>
#include <cstdio>

#include "accounts/windows/opening_window.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "shell/account_sets.h"
#include "shell/backup.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/login_context.h"
#include "shell/settings.h"
#include "shell/windows/backup_window.h"
#include "statements/windows/analysis_window.h"
#include "vouchers/windows/voucher_window.h"

namespace {

bool save(QWidget& window, const QString& path) {
    window.show();
    QApplication::processEvents();
    if (window.grab().save(path)) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

// The sales set of the year's month totals drawn in coloured curves.
bool draw_sales_set(const QString& folder, const QString& path) {
    g_user_role = 1;
    g_set_base_name = shell::set_name_of_folder(folder);
    g_first_chain_year = g_set_year = 2015;
    statements::AnalysisWindow window;
    window.resize(1000, 700);
    const int colours[] = {0x0000C0, 0xC00000, 0x008000, 0x0080FF};  // red, blue, green, orange as stored
    for (int k = 0; k < 4; ++k) window.analysis_colour_changed(k + 1, colours[k]);
    window.系数编辑框->setText(QStringLiteral("0.3"));  // the margin within the amounts' axis
    window.生成曲线按钮->click();
    window.财务曲线图->rebuild();
    return save(window, path);
}

// A stored sales voucher of January, shown in 凭证窗口 as the month's first.
bool voucher_shot(const QString& folder, const QString& path) {
    {
        shell::Connection c;
        if (!shell::connect_data_set(c, folder)) return false;
        const QString sql = QStringLiteral(
            "insert into 凭证库 (月编号,日期,页号,总页号,审核,登账,编制,出库单号,附件数,"
            "摘要1,科目1,借方金额1,贷方金额1,摘要2,科目2,借方金额2,贷方金额2,摘要3,科目3,借方金额3,贷方金额3,"
            "借方合计,贷方合计) values (1,'2015-01-08',1,1,'-','-',?,0,2,"
            "?,?,?,0, ?,?,0,?, ?,?,0,?, ?,?)");
        const QString summary = QStringLiteral("销售商品收到货款");
        if (!c.execute(sql, {QStringLiteral("张会计"), summary, QStringLiteral("银行存款"), 11700.0, summary,
                             QStringLiteral("主营业务收入"), 10000.0, summary,
                             QStringLiteral("应交税费\\应交增值税\\销项税额"), 1700.0, 11700.0, 11700.0}))
            return false;
    }
    g_set_folder = g_set_folder_copy = folder;
    g_company_name = QStringLiteral("华东贸易有限责任公司");
    g_operator_name = QStringLiteral("张会计");
    platform::text::ole_from_ymd(2015, 1, 1, g_current_period);
    g_voucher_new_entry_mode = 0;
    auto* window = new vouchers::凭证窗口(nullptr);
    const bool saved = save(*window, path);
    delete window;
    return saved;
}

const QString kTotalRow = QStringLiteral("insert into 总账库 (凭证日期,摘要,科目,借方,贷方) values (?,'本月合计',?,?,?)");

// January closed with revenue of 5,000, cost of sales of 3,000 and expenses
// of 1,000: one point. Taken as a person meets it: the window opened with
// no colour picked, shown, then 生成曲线 clicked and the chart left to draw.
bool one_month_shot(const QString& folder, const QString& path) {
    {
        shell::Connection c;
        if (!shell::connect_data_set(c, folder) || !c.execute(QStringLiteral("delete from 总账库")) ||
            !c.execute(kTotalRow, {QStringLiteral("2015-01-31"), QStringLiteral("主营业务收入"), 5000.0, 5000.0}) ||
            !c.execute(kTotalRow, {QStringLiteral("2015-01-31"), QStringLiteral("主营业务成本"), 3000.0, 3000.0}) ||
            !c.execute(kTotalRow, {QStringLiteral("2015-01-31"), QStringLiteral("管理费用"), 1000.0, 1000.0}))
            return false;
    }
    shell::delete_setting_section(QStringLiteral("曲线颜色"));  // the year's picture picked colours
    g_user_role = 1;
    g_set_base_name = shell::set_name_of_folder(folder);
    g_first_chain_year = g_set_year = 2015;
    statements::AnalysisWindow window;
    window.resize(1000, 700);
    window.show();
    QApplication::processEvents();
    window.生成曲线按钮->click();
    QApplication::processEvents();
    return save(window, path);
}

// Month totals of a year of sales, cost of sales and expenses, as closing
// writes them, then the sales set drawn in coloured curves.
bool curves_shot(const QString& folder, const QString& path) {
    {
        shell::Connection c;
        if (!shell::connect_data_set(c, folder) || !c.execute(QStringLiteral("delete from 总账库"))) return false;
        const double revenue[12] = {52000, 61000, 58000, 73000, 80000, 77000, 69000, 88000, 94000, 90000, 101000, 120000};
        const double margin[12] = {0.38, 0.41, 0.35, 0.40, 0.42, 0.39, 0.22, 0.40, 0.41, 0.37, 0.40, 0.43};
        for (int m = 1; m <= 12; ++m) {
            platform::text::OleDate next = 0;
            platform::text::ole_from_ymd(m == 12 ? 2016 : 2015, m == 12 ? 1 : m + 1, 1, next);
            const QString day = platform::text::ole_to_iso(next - 1);
            const QString& sql = kTotalRow;
            const double r = revenue[m - 1];
            if (!c.execute(sql, {day, QStringLiteral("主营业务收入"), r, r}) ||
                !c.execute(sql, {day, QStringLiteral("主营业务成本"), r * (1 - margin[m - 1]), r * (1 - margin[m - 1])}) ||
                !c.execute(sql, {day, QStringLiteral("管理费用"), 9000.0 + 300 * m, 9000.0 + 300 * m}))
                return false;
        }
    }
    return draw_sales_set(folder, path);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: window_shots <opening.png> <backup.png> [curves.png [voucher.png [one-month.png]]]\n");
        return 2;
    }
    shell::NewSetInput in;
    in.company = in.set_name = QStringLiteral("华东贸易有限责任公司");
    in.supervisor = QStringLiteral("张会计");
    in.accounting_system = 7;
    platform::text::ole_from_ymd(2015, 1, 1, in.start);
    in.amount_decimals = QStringLiteral("2");
    in.quantity_decimals = QStringLiteral("3");
    in.unit_price_decimals = QStringLiteral("6");
    const QString folder = shell::new_set_folder(in);
    if (shell::create_account_set(in) != shell::NewSetResult::created) {
        std::fprintf(stderr, "cannot create the set %s\n", qPrintable(folder));
        return 1;
    }
    g_set_folder = g_set_folder_copy = folder;
    g_logged_in = 1;

    {
        accounts::账务初始化窗口 opening;
        opening.show();
        auto* help = opening.findChild<QPushButton*>(QStringLiteral("帮助"));
        const QPointF at = help->rect().center();
        QEnterEvent enter(at, help->mapTo(&opening, at), help->mapToGlobal(at));
        QApplication::sendEvent(help, &enter);
        if (!save(opening, args[1])) return 1;
    }
    g_backup_window_mode = QStringLiteral("备份");
    shell::write_backup_frequency_setting(QStringLiteral("365"));  // the widest day count
    {
        shell::备份恢复窗口 backup;
        if (!save(backup, args[2])) return 1;
    }
    if (args.size() > 3 && !curves_shot(folder, args[3])) return 1;
    if (args.size() > 4 && !voucher_shot(folder, args[4])) return 1;
    return args.size() > 5 && !one_month_shot(folder, args[5]) ? 1 : 0;
}
