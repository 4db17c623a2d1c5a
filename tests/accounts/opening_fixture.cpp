/*
 * Builds the shared opening-balance fixture: SetUp makes a year set from the template, writes a
 * not-yet-enabled 基本信息 row, starts the set in March 2015, loads the small chart and sets the
 * login, folder and chart-confirmation globals. query_rows turns any query into "|"-joined texts
 * for comparison, and list_row builds list rows with dashes when no figures are given.
 */
#include "opening_fixture.h"

#include <QDir>
#include <QFile>

#include "platform/text/numbers.h"
#include "shell/globals.h"

namespace openingtest {

void OpeningSetTest::SetUp() {
    const QString folder = QStringLiteral("测试(2015)");
    ASSERT_TRUE(run_dir_.make_year_folder(folder));
    ASSERT_TRUE(shell::connect_data_set(c_, folder)) << c_.error_list().toStdString();
    exec("insert into 基本信息(单位名称,是否启用,科目确认,会计制度,金额小数位数) values('测试公司',false,1,0,2)");
    set_start(2015, 3);
    use_chart({kSmallChart[0], kSmallChart[1], kSmallChart[2], kSmallChart[3], kSmallChart[4]});
    g_logged_in = 1;
    g_set_folder = folder;
    g_accounts_confirmed = 1;
}

// Clears the chart first, so it holds only the given accounts.
void OpeningSetTest::use_chart(std::initializer_list<Account> accounts) {
    exec("delete from 会计科目");
    for (const Account& a : accounts) add_account(a);
}

// The parent is the name before its last backslash and the level counts backslashes: 银行存款\工行 gets
// parent 银行存款 and level 1, a top-level name a null parent and level 0. Class and direction are
// always 资产类 and 借.
void OpeningSetTest::add_account(const Account& a) {
    const QString name = QString::fromUtf8(a.name);
    const qsizetype cut = name.lastIndexOf(u'\\');
    ASSERT_TRUE(c_.execute("insert into 会计科目(科目代码,科目名称,上级科目,科目分类,余额方向,科目级别,数量) values(?,?,?,'资产类','借',?,?)",
                           {QString::fromUtf8(a.code), name, cut < 0 ? QString() : name.left(cut),
                            static_cast<int>(name.count(u'\\')), a.quantities}))
        << c_.error_list().toStdString();
}

void OpeningSetTest::set_start(int year, int month) {
    exec(QStringLiteral("update 基本信息 set 启用日期=#%1-%2-1#").arg(year).arg(month));
}

void OpeningSetTest::exec(const QString& sql) { ASSERT_TRUE(c_.execute(sql)) << sql.toStdString() << c_.error_list().toStdString(); }

QStringList query_rows(shell::Connection& c, const QString& sql) {
    shell::Recordset rs(c);
    EXPECT_TRUE(rs.open(sql)) << sql.toStdString();
    QStringList rows;
    for (; !rs.eof(); rs.move_next()) {
        QStringList fields;
        for (int i = 0; i < rs.field_count(); ++i) {
            const QString name = rs.field_name(i);
            QString text;
            double number = 0;
            int whole = 0;
            bool truth = false;
            platform::text::OleDate date = 0;
            // The readers are tried in turn and the first that succeeds sets the text, so a date
            // field reads as Y-M-D without zero padding, such as 2015-1-1, before any number
            // reading is tried.
            if (rs.read_date(name, date)) {
                int y = 0, m = 0, d = 0;
                platform::text::ymd_from_ole(date, y, m, d);
                text = QStringLiteral("%1-%2-%3").arg(y).arg(m).arg(d);
            } else if (rs.read_double(name, number)) {
                text = platform::text::number_to_text(number);
            } else if (rs.read_int(name, whole)) {
                text = QString::number(whole);
            } else if (rs.read_bool(name, truth)) {
                text = truth ? QStringLiteral("true") : QStringLiteral("false");
            } else {
                rs.read_text(name, text);
            }
            fields << text;
        }
        rows << fields.join(u'|');
    }
    return rows;
}

accounts::OpeningRow list_row(const char* account, const QStringList& figures) {
    accounts::OpeningRow r;
    r[accounts::kAccountColumn] = QString::fromUtf8(account);
    for (int c = 1; c < accounts::kOpeningColumnCount; ++c)
        r[c] = figures.isEmpty() ? accounts::kNoFigures : figures.value(c - 1);
    return r;
}

}  // namespace openingtest
