#pragma once
// Small books for the voucher tests: a year folder from the template, a
// connection of the test's own (another writer), and stored voucher pages.
#include <QVariantList>

#include "shell/books_fixture.h"
#include "vouchers/voucher_book.h"

namespace testsupport {

// One stored line: account and amounts.
struct StoredLine {
    QString account;
    double debit = 0, credit = 0;
    QString summary = QStringLiteral("摘要");
};

class VoucherBooksTest : public BooksTest {
protected:
    void SetUp() override {
        make_year_folder();
        log_in(2015, 3);
        ASSERT_TRUE(shell::connect_data_set(window, kFolder));
    }

    // A stored page of voucher `number` dated `iso_day`.
    void store_page(const QString& iso_day, int number, int page, int pages, const std::vector<StoredLine>& lines,
                    const QString& audit = QStringLiteral("-"), const QString& posted = QStringLiteral("-"),
                    int note = 0) {
        QStringList cols{"月编号", "日期", "页号", "总页号", "审核", "登账", "编制", "出库单号"};
        QVariantList values{number, iso_day, page, pages, audit, posted, QStringLiteral("张三"), note};
        for (size_t i = 0; i < lines.size(); ++i) {
            const QString n = QString::number(i + 1);
            cols << "摘要" + n << "科目" + n << "借方金额" + n << "贷方金额" + n;
            values << lines[i].summary << lines[i].account << lines[i].debit << lines[i].credit;
        }
        QStringList marks;
        for (int i = 0; i < values.size(); ++i) marks << "?";
        exec(QStringLiteral("insert into 凭证库(%1) values(%2)").arg(cols.join(','), marks.join(',')), values);
    }
    // A one-page balanced voucher.
    void store_voucher(const QString& iso_day, int number, double amount = 100,
                       const QString& audit = QStringLiteral("-")) {
        store_page(iso_day, number, 1, 1, {{"库存现金", amount, 0}, {"银行存款", 0, amount}}, audit);
    }

    // Rows of 凭证库 as texts, in 月编号, 页号 order.
    QStringList stored(const QString& columns = QStringLiteral("月编号,日期,页号,总页号,科目1,借方金额1,贷方金额1,借方合计,贷方合计")) {
        QStringList out;
        platform::db::Recordset rs(books);
        EXPECT_TRUE(rs.open(QStringLiteral("select %1 from 凭证库 order by 月编号, 页号").arg(columns)));
        for (; !rs.eof(); rs.move_next()) {
            QStringList row;
            for (int i = 0; i < rs.field_count(); ++i) {
                QString t;
                double d = 0;
                platform::text::OleDate day = 0;
                if (rs.read_double(rs.field_name(i), d)) t = QString::number(d, 'g', 15);
                else if (rs.read_date(rs.field_name(i), day)) t = platform::text::ole_to_iso(day);
                else rs.read_text(rs.field_name(i), t);
                row << t;
            }
            out << row.join('|');
        }
        return out;
    }

    // A page as the window shows it.
    static vouchers::PageTexts page_texts(const QString& date, int number, int page, int pages,
                                          const std::vector<vouchers::LineTexts>& lines) {
        vouchers::PageTexts p;
        p.date = date;
        p.number = QString::number(number);
        p.page = page;
        p.page_count = pages;
        for (size_t i = 0; i < lines.size(); ++i) p.lines[i] = lines[i];
        p.preparer = QStringLiteral("张三");
        p.auditor = p.poster = QStringLiteral("-");
        return p;
    }

    platform::db::Connection window;  // the voucher window's connection
};

}  // namespace testsupport
