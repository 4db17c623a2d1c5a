// Pictures of the books as a person reads them, taken with the ledger
// window's own grab(): the journal of a bank account, and the general ledger
// of 银行存款 with its labelled total and balance rows, on generated books
// with three closed months.
//   book_shots <journal.png> <general-ledger.png>
// Runs in the run folder named by VARNEL_RUN_DIR, which must hold the
// template database (Kvdata/sys/sysvnzb.vk) and the book templates
// (Kvdata/report/*.grd); a set is generated there.
#include <QApplication>
#include <QLineEdit>
#include <cstdio>

#include "books/ledger_query.h"
#include "books/windows/ledger_window.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "support/books_generator.h"

namespace {

bool shoot(const QString& mode, const QString& account, const QString& path) {
    g_ledger_mode = mode;
    books::明细账窗口 window;
    window.resize(1100, 720);
    window.选择科目编辑框->setText(account);
    window.ledger_query_clicked();
    window.show();
    QApplication::processEvents();
    if (window.grab().save(path)) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: book_shots <journal.png> <general-ledger.png>\n");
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
    return shoot(QStringLiteral("总账"), QStringLiteral("银行存款"), args[2]) ? 0 : 1;
}
