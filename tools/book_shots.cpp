// Pictures of the books as a person reads them, taken with the windows' own
// grab(): the journal of a bank account at the window's default size, the
// general ledger of 银行存款 with its labelled total and balance rows, and
// optionally the trial balance of the last closed month (生成 and the
// filter's 确定 with their defaults) and the multi-column ledger of 银行存款
// with its three-line totals, on generated books with three closed months.
//   book_shots <journal.png> <general-ledger.png> [trial-balance.png [multi-column.png]]
// Runs in the run folder named by VARNEL_RUN_DIR, which must hold the
// template database (Kvdata/sys/sysvnzb.vk), the book templates
// (Kvdata/report/*.grd) and the statements (Kvdata/report/自定义/); a set is
// generated there.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "books/ledger_query.h"
#include "books/windows/ledger_window.h"
#include "books/windows/window_openers.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "statements/windows/statements_window.h"
#include "support/books_generator.h"

namespace {

bool save(QWidget& window, const QString& path) {
    if (window.grab().save(path)) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

// The ledger window at its default size, or `width` wide.
bool shoot(const QString& mode, const QString& account, const QString& path, int width = 0) {
    g_ledger_mode = mode;
    books::明细账窗口 window;
    if (width > 0) window.resize(width, 720);
    window.选择科目编辑框->setText(account);
    window.ledger_query_clicked();
    window.show();
    QApplication::processEvents();
    return save(window, path);
}

// 3.科目余额表 of the last closed month: 生成, then 确定 on the filter window
// as it comes up, with the settings it opens with.
bool trial_balance_shot(const QString& path) {
    if (!shell::connect_current_connection()) return false;
    books::install_window_openers();
    statements::StatementsWindow window;
    window.resize(1100, 720);
    window.show();
    const QString name = QStringLiteral("3.科目余额表");
    window.组合框1->setCurrentIndex(window.组合框1->findText(name));
    window.statements_report_selected(name);
    QTimer confirm;
    QObject::connect(&confirm, &QTimer::timeout, [] {
        if (QWidget* filter = QApplication::activeModalWidget())
            if (auto* ok = filter->findChild<QPushButton*>(QStringLiteral("按钮1"))) ok->click();
    });
    confirm.start(100);
    window.计算按钮->click();
    confirm.stop();
    QApplication::processEvents();
    return save(window, path);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: book_shots <journal.png> <general-ledger.png> [trial-balance.png [multi-column.png]]\n");
        return 2;
    }
    testsupport::BooksSpec spec;
    spec.accounts = 60;
    spec.voucher_pages = 90;
    spec.audited = true;
    spec.closed_months = 3;
    spec.set_name = QStringLiteral("华东贸易");
    spec.company = QStringLiteral("华东贸易有限责任公司");
    const testsupport::GeneratedBooks generated = testsupport::generate_books(spec);
    if (!generated.ok) {
        std::fprintf(stderr, "cannot generate the books: %s\n", qPrintable(generated.error));
        return 1;
    }
    g_set_folder = g_set_folder_copy = generated.folder;
    g_logged_in = 1;
    g_user_role = 1;
    g_amount_decimals = 2;
    g_company_name = spec.company;
    QString bank;
    {
        shell::Connection c;
        if (!shell::connect_data_set(c, generated.folder)) return 1;
        for (const QString& name : books::cash_bank_accounts(c))
            if (name.startsWith(QStringLiteral("银行存款\\"))) {
                bank = name;
                break;
            }
    }
    if (bank.isEmpty()) {
        std::fprintf(stderr, "the books hold no bank account\n");
        return 1;
    }
    if (!shoot(QStringLiteral("日记账"), bank, args[1])) return 1;
    if (!shoot(QStringLiteral("总账"), QStringLiteral("银行存款"), args[2], 1100)) return 1;
    if (args.size() > 3 && !trial_balance_shot(args[3])) return 1;
    return args.size() > 4 && !shoot(QStringLiteral("明细账"), QStringLiteral("银行存款"), args[4], 1100) ? 1 : 0;
}
