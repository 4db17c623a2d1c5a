// 查阅凭证 through its controls: the new window, the search as the user runs
// it, colours, row height and size, opening a voucher by a double click, the
// account picker and the print settings button.
#include <QDir>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTreeWidget>
#include <QFile>
#include <QXmlStreamReader>
#include <QtTest/QTest>
#include <map>

#include "../review_books.h"
#include "platform/db/sql_error_box.h"
#include "platform/grid/print_capture.h"
#include "platform/text/names.h"
#include "platform/ui/script.h"
#include "platform/zip/zip.h"
#include "review/voucher_search.h"
#include "review/windows/voucher_browse_window.h"
#include "review/windows/window_openers.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/windows/window_openers.h"
#include "vouchers/voucher_texts.h"
#include "vouchers/windows/voucher_window.h"
#include "vouchers/windows/window_openers.h"
#include "support/workbook_cells.h"
#include "support/text_fit.h"

using namespace review;

namespace {

using testsupport::sheet_cells;

// Each test opens a 查阅凭证 over the ReviewBooks data and drives it through its widgets. Message
// boxes, dialogs, colour choices and opened documents go through `ui`, which answers them in the
// order they were queued and records them for the checks.
class VoucherBrowseWindowTest : public reviewtest::ReviewBooks {
protected:
    void SetUp() override {
        ReviewBooks::SetUp();
        // The base SetUp has run by this point, so the copy takes the folder that the fixture's
        // data set uses.
        g_set_folder_copy = g_set_folder;
        vouchers::install_window_openers();
        review::install_window_openers();
    }
    // Only windows with these two object names are deleted, visible or not. This keeps a window
    // one test left behind from being found by window_named in the next test.
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == u"凭证窗口" || w->objectName() == u"查阅凭证") delete w;
    }
    // `b` is a QPointer, so it turns null when the window is deleted. That happens through delete
    // b.data() and through the deferred delete after 关闭, and tests rely on it.
    查阅凭证& open() {
        b = new 查阅凭证(nullptr);
        b->show();
        return *b;
    }
    // Fills the summary box and clicks 按条件查找 the way a user would. The other conditions keep
    // whatever the window holds, so the default empty summary searches with those alone.
    void search(const QString& summary = {}) {
        b->摘要编辑框->setText(summary);
        b->按条件查找->click();
    }
    // Only visible windows count, so a window that is closed but not yet deleted is reported as
    // absent.
    static QWidget* window_named(const QString& name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible()) return w;
        return nullptr;
    }
    QTreeWidget* list() const { return b->查找凭证超级列表框; }
    // The background a row shows, at the right end of its summary cell.
    QColor background(int row) {
        const QRect r = list()->visualItemRect(list()->topLevelItem(row));
        const QImage shot = list()->viewport()->grab().toImage();
        return shot.pixelColor(list()->columnViewportPosition(3) - 4, r.center().y());
    }
    // Answers the account picker: sets its results as it does, then closes it.
    void answer_picker(const QString& account, int picked, int blank = 0) {
        ui.dialog([=](QDialog& d) {
            EXPECT_EQ(d.objectName(), "会计科目窗口");
            g_picked_account = account;
            g_account_picked = picked;
            g_account_pick_blank = blank;
            d.reject();
        });
    }

    // Queued answers are taken one per dialog or colour request in order, and answers_left reports
    // any that were never used.
    platform::ui::Script ui;
    QPointer<查阅凭证> b;
};

TEST_F(VoucherBrowseWindowTest, NewBrowser) {
    open();
    EXPECT_EQ(b->objectName(), "查阅凭证");
    EXPECT_EQ(b->windowTitle(), "查阅凭证     双击调出凭证");
    EXPECT_EQ(b->geometry(), QRect(50, 50, 995, 666));
    EXPECT_EQ(b->起始日期框->date(), QDate(2015, 1, 1));
    EXPECT_EQ(b->截至日期框->date(), QDate(2015, 1, 31));
    EXPECT_TRUE(b->起始日期框->calendarPopup());
    for (QLineEdit* box : {b->借方科目包括编辑框, b->贷方科目包括编辑框}) EXPECT_EQ(box->text(), "[任意]");
    for (QAbstractButton* on : std::initializer_list<QAbstractButton*>{
             b->借方科目任意选择框, b->贷方科目任意选择框, b->单选框1, b->单选框3, b->符号选择框})
        EXPECT_TRUE(on->isChecked()) << on->objectName().toStdString();
    for (QAbstractButton* off : std::initializer_list<QAbstractButton*>{b->单选框2, b->单选框4, b->登账选择框, b->审核选择框})
        EXPECT_FALSE(off->isChecked()) << off->objectName().toStdString();
    EXPECT_EQ(b->符号选择框->text(), "显示“￥”符号");
    EXPECT_EQ(b->摘要编辑框->text(), "");
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    EXPECT_TRUE(list()->isVisible());
    EXPECT_FALSE(b->科目汇总超级列表框->isVisible());
    EXPECT_EQ(b->滑块条1->minimum(), 1);
    EXPECT_EQ(b->滑块条1->maximum(), 50);
    EXPECT_EQ(b->滑块条1->value(), 20);
    // list_row_height reads the height applied to a list. The default 20 matches the slider's
    // starting value within its range of 1 to 50.
    EXPECT_EQ(查阅凭证::list_row_height(list()), 20);
    // default colours: dark blue text on white
    EXPECT_EQ(b->颜色选择器1->colour(), QColor(0, 0, 128));
    EXPECT_EQ(b->颜色选择器2->colour(), QColor(255, 255, 255));
    // places
    EXPECT_EQ(b->外形框1->geometry(), QRect(3, 1, 378, 152));
    EXPECT_EQ(b->借方科目包括编辑框->parentWidget(), b->外形框6);
    EXPECT_EQ(b->借方科目包括编辑框->geometry(), QRect(1, 2, 205, 15));
    EXPECT_EQ(b->外形框8->pos(), QPoint(103, 86));
    EXPECT_EQ(b->分组框1->geometry(), QRect(153, 52, 96, 30));
    EXPECT_EQ(b->单选框4->pos(), QPoint(51, 11));
    EXPECT_EQ(b->审核选择框->parentWidget(), b->外形框11);
    EXPECT_EQ(b->按条件查找->geometry(), QRect(479, 8, 166, 22));
    EXPECT_EQ(b->关闭->text(), "关  闭");
    // the lists' columns
    QStringList titles;
    for (int c = 0; c < list()->columnCount(); ++c) titles << list()->headerItem()->text(c);
    // The spaces inside the titles are part of the expected text. Columns 13 to 15 (序, 行次, 上下) are
    // hidden, while 12 (附件) stays shown.
    EXPECT_EQ(titles, (QStringList{"    日  期", "编号", "      摘     要 ", "             科       目", "数量     ",
                                   "借方金额    ", "贷方金额    ", " 记账", " 复核", " 制单", "页", "总页", "附件", "序",
                                   "行次", "上下"}));
    EXPECT_EQ(list()->columnWidth(3), 250);
    for (int c : {13, 14, 15}) EXPECT_TRUE(list()->isColumnHidden(c)) << c;
    EXPECT_FALSE(list()->isColumnHidden(12));
    EXPECT_EQ(b->科目汇总超级列表框->columnCount(), 5);
    EXPECT_EQ(b->科目汇总超级列表框->headerItem()->text(0), "                科       目");
}

TEST_F(VoucherBrowseWindowTest, SearchListsVouchersAndColoursTheirFirstRows) {
    const QColor text(0, 0, 255), stored(200, 255, 200);
    // The colour is written before open(), so the new browser picks it up when it is created.
    shell::write_setting_color("列表框颜色", "行背景", stored);
    open();
    EXPECT_EQ(b->颜色选择器2->colour(), stored);  // a new browser starts with the stored colours
    // The debit box is emptied by hand. The search puts back [任意] and ticks 任意 again, as the next
    // two checks show.
    b->借方科目包括编辑框->setText("");
    // The summary holds a quote, so this also checks that the pattern reaches the query as text.
    search("张'三");
    EXPECT_EQ(b->借方科目包括编辑框->text(), "[任意]");
    EXPECT_TRUE(b->借方科目任意选择框->isChecked());
    // Five rows for voucher 5: its first row, the second line of page 1, the two lines of page 2,
    // and the total.
    ASSERT_EQ(list()->topLevelItemCount(), 5);
    EXPECT_EQ(list()->topLevelItem(0)->text(0), "2015年1月22日");
    EXPECT_EQ(list()->topLevelItem(4)->text(5), "￥80.00");
    EXPECT_EQ(list()->topLevelItem(0)->textAlignment(5), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(g_browse_list_mode, "查凭证");
    EXPECT_EQ(g_browse_page_count, 2);
    // The global keeps the stored colour as shell::windows_color_value gives it, not as a QColor.
    EXPECT_EQ(g_list_row_colour, int(shell::windows_color_value(stored)));
    // Row 1 is not a voucher's first row, so its background is the plain list colour. The later
    // rows are compared against it.
    const QColor plain = background(1);
    EXPECT_EQ(background(0), stored);
    EXPECT_NE(plain, stored);

    // A colour chosen recolours the first rows only and is kept at once.
    ui.colour(QColor(255, 220, 180));
    b->颜色选择器2->click();
    EXPECT_EQ(background(0), QColor(255, 220, 180));
    for (int row : {1, 2, 4}) EXPECT_EQ(background(row), plain) << row;  // 2: page 2's first row
    EXPECT_EQ(shell::read_setting_color("列表框颜色", "行背景", {}), QColor(255, 220, 180));
    ui.colour(text);
    b->颜色选择器1->click();
    EXPECT_EQ(shell::read_setting_color("列表框颜色", "文字", {}), text);
    // The text colour setting is written, but the global keeps the default dark blue (0, 0, 128)
    // until a search applies it.
    EXPECT_EQ(g_list_text_colour, int(shell::windows_color_value(QColor(0, 0, 128))));  // until the next search

    // Nothing found: the message, an empty list, the page count kept.
    search("没有这样的摘要");
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "本月无凭证！");
    EXPECT_EQ(ui.boxes()[0].caption, "信息");
    EXPECT_EQ(g_last_message, "本月无凭证！");
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    EXPECT_EQ(g_browse_page_count, 2);

    // A statement that fails is no "nothing found".
    platform::db::clear_sql_error_text();
    exec("drop table 凭证临时");
    search("张'三");
    // The count stays at 1, so the failure adds no "本月无凭证！" box. The list is still emptied.
    EXPECT_EQ(ui.boxes().size(), 1u);
    EXPECT_FALSE(platform::db::last_sql_error_text().isEmpty());
    EXPECT_EQ(list()->topLevelItemCount(), 0);
}

// A NUL would cut the bound pattern short inside SQLite ("张'三" and a NUL
// and more would find "张'三"): a typed text with a control character is
// refused with the names check's message and the list stays.
TEST_F(VoucherBrowseWindowTest, TypedTextsWithAControlCharacterAreRefused) {
    open();
    search("张'三");
    ASSERT_EQ(list()->topLevelItemCount(), 5);
    // QChar(0) sits inside the text, so the length of the QString goes past what a NUL-terminated
    // copy would keep.
    const QString nul = QStringLiteral("张'三") + QChar(0) + QStringLiteral("不在任何摘要里");
    // The first refusal comes from the summary box. The second comes from the debit box, after the
    // summary is cleared, so that box is checked on its own.
    search(nul);
    b->摘要编辑框->clear();
    b->借方科目包括编辑框->setText(nul);
    b->按条件查找->click();
    ASSERT_EQ(ui.boxes().size(), 2u);
    for (const auto& box : ui.boxes()) EXPECT_EQ(box.text, platform::text::kControlCharactersRefusal);
    // Both refused searches leave the five rows of the earlier search in place.
    EXPECT_EQ(list()->topLevelItemCount(), 5);
}

// Every text whole in the program's fonts, the list's cells too: dates with
// two-digit months and days fit the date column.
TEST_F(VoucherBrowseWindowTest, TextsAreWhole) {
    // A voucher dated 28 December gives the list a date with a two-digit month and day, the widest
    // form the date column has to hold.
    add_voucher(12, 28, 1, {{{"年末杂项", "库存现金", 1, 0, 0}, {"年末杂项", "银行存款", 0, 1, 0}}});
    open();
    EXPECT_TRUE(testsupport::texts_whole(*b));
    // The end date is moved to 31 December so the search reaches the new voucher.
    b->截至日期框->setDate(QDate(2015, 12, 31));
    search();
    QStringList dates;
    for (int r = 0; r < list()->topLevelItemCount(); ++r) dates << list()->topLevelItem(r)->text(0);
    ASSERT_TRUE(dates.contains("2015年12月28日")) << dates.join(',').toStdString();
    EXPECT_TRUE(testsupport::texts_whole(*b));
}

TEST_F(VoucherBrowseWindowTest, RowHeightAndSize) {
    open();
    search();
    // The one slider sets the row height of both lists.
    b->滑块条1->setValue(50);
    for (QTreeWidget* l : {list(), b->科目汇总超级列表框}) EXPECT_EQ(查阅凭证::list_row_height(l), 50);
    // processEvents lets the new height reach the layout before visualItemRect measures row 1.
    QApplication::processEvents();
    EXPECT_EQ(list()->visualItemRect(list()->topLevelItem(1)).height(), 50);

    b->resize(800, 600);
    // Both lists take the same place. At 800 × 600 that is 3 + 785 = 788 across, leaving 12 pixels
    // on the right, and 156 + 405 = 561 down, leaving 39 pixels below.
    for (QTreeWidget* l : {list(), b->科目汇总超级列表框}) EXPECT_EQ(l->geometry(), QRect(3, 156, 785, 405));
    delete b.data();
    // A fresh window starts again at 20, so the slider value is not kept from one window to the
    // next.
    open();
    EXPECT_EQ(b->滑块条1->value(), 20);
    EXPECT_EQ(查阅凭证::list_row_height(list()), 20);
}

TEST_F(VoucherBrowseWindowTest, DoubleClickOpensTheVoucher) {
    open();
    b->登账选择框->setChecked(false);
    search();
    // rows of voucher 5: its first row, page 1's second line, page 2's lines, its total
    int first = -1;
    // first ends as the last row whose 编号 is "5". The rows at +2 and +4 are then the page-2 line
    // and the total named in the comment above.
    for (int r = 0; r < list()->topLevelItemCount(); ++r)
        if (list()->topLevelItem(r)->text(1) == "5") first = r;
    ASSERT_GE(first, 0);
    for (int row : {first + 2, first + 4}) {
        // The globals are set to the opposite of what a double click should leave, so the checks
        // below show that the double click set them.
        g_open_voucher_request = 0;
        g_voucher_new_entry_mode = 1;
        g_voucher_window_hidden = 1;
        QTreeWidgetItem* item = list()->topLevelItem(row);
        list()->scrollToItem(item);
        list()->setCurrentItem(item);
        const QPoint at = list()->visualItemRect(item).center();
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);  // a double click starts with a press
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(g_open_voucher_date, day(1, 22)) << row;
        EXPECT_EQ(g_open_voucher_number, "5") << row;
        EXPECT_EQ(g_voucher_new_entry_mode, 0) << row;
        EXPECT_EQ(g_voucher_window_hidden, 0) << row;
        auto* v = dynamic_cast<vouchers::凭证窗口*>(window_named("凭证窗口"));
        ASSERT_NE(v, nullptr) << row;
        EXPECT_EQ(v->月编号编辑框->text(), "5") << row;

        // While it is open, a double click only says so.
        g_open_voucher_number.clear();
        const size_t shown = ui.boxes().size();
        // Called directly with row 0 while the voucher window is still open. The answer is a box
        // with no icon.
        b->voucher_browse_list_double_clicked(0);
        ASSERT_EQ(ui.boxes().size(), shown + 1) << row;
        EXPECT_EQ(ui.boxes().back().text, "请先关闭凭证窗口！");
        EXPECT_EQ(ui.boxes().back().icon, platform::ui::Icon::none);
        EXPECT_EQ(g_open_voucher_number, "");
        delete v;
    }
    // Another list shown, or a row above every voucher: nothing opens.
    g_browse_list_mode = "科目汇总";
    b->voucher_browse_list_double_clicked(0);
    g_browse_list_mode = "查凭证";
    list()->insertTopLevelItem(0, new QTreeWidgetItem(QStringList{"", "", "无编号"}));
    b->voucher_browse_list_double_clicked(0);
    b->voucher_browse_list_double_clicked(-1);
    EXPECT_EQ(window_named("凭证窗口"), nullptr);
}

TEST_F(VoucherBrowseWindowTest, OpenVoucherSurvivesASearchAndSavesItsOwnPages) {
    const QString pages = "select * from 凭证库 where 月编号=5 order by 页号";
    // A snapshot of voucher 5's pages, to compare with what a save writes back.
    const QStringList stored = query(pages);
    open();
    // The globals ask the new voucher window to open voucher 5 of 22 January for viewing rather
    // than for new entry.
    g_open_voucher_request = 1;
    g_open_voucher_date = day(1, 22);
    g_open_voucher_number = "5";
    g_voucher_new_entry_mode = 0;
    auto* v = new vouchers::凭证窗口(nullptr);
    v->show();
    ASSERT_EQ(v->科目[0]->text(), "库存现金");

    // The search rewrites 凭证临时 while the voucher window is open. The checks after it show that the
    // open voucher still pages and saves from its own data.
    search("办公");  // refills the file's 凭证临时 with voucher 2
    ASSERT_EQ(list()->topLevelItem(0)->text(1), "2");
    EXPECT_EQ(query("select 月编号 from 凭证临时"), QStringList{"2"});

    v->next_page_clicked();
    EXPECT_EQ(v->科目[0]->text(), "管理费用\\办公费");
    v->save_clicked();
    EXPECT_EQ(g_last_message, "当前凭证保存成功！");
    // After page 2 is saved, voucher 5's rows in 凭证库 are the same as before. The save has written
    // voucher 5's pages, not voucher 2's.
    EXPECT_EQ(query(pages), stored);
    delete v;
}

TEST_F(VoucherBrowseWindowTest, AccountPicker) {
    open();
    QLineEdit* box = b->借方科目包括编辑框;
    QCheckBox* any = b->借方科目任意选择框;
    // The state is the box text, followed by "/任意" while 任意 is ticked.
    auto state = [&] { return box->text() + (any->isChecked() ? "/任意" : ""); };

    answer_picker("库存现金", 0);  // cancelled, the picker's last selection left behind
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(state(), "[任意]/任意");

    answer_picker("应收账款", 1);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(state(), "应收账款");

    // A cancel after a pick leaves the earlier account in place, not the picker's leftover
    // selection.
    answer_picker("银行存款", 0);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(state(), "应收账款");

    answer_picker("", 1, 1);  // 插入空白
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(state(), "[任意]/任意");

    // the 任意 box: ticked, it asks the picker; unticked, it means any account again
    answer_picker("库存现金", 0);
    any->click();
    EXPECT_EQ(state(), "[任意]/任意");
    answer_picker("主营业务收入", 1);
    b->贷方科目任意选择框->click();
    EXPECT_EQ(b->贷方科目包括编辑框->text(), "主营业务收入");
    EXPECT_FALSE(b->贷方科目任意选择框->isChecked());
    // This click gets no queued answer. Ticking 任意 again opens no picker and puts back [任意].
    b->贷方科目任意选择框->click();
    EXPECT_EQ(b->贷方科目包括编辑框->text(), "[任意]");
    EXPECT_TRUE(b->贷方科目任意选择框->isChecked());
    // Six pickers in all: four from clicks on the box and two from clicks on the 任意 boxes.
    EXPECT_EQ(ui.dialogs().size(), 6);
    EXPECT_FALSE(ui.answers_left());
}

TEST_F(VoucherBrowseWindowTest, OpenedByNameAndPrintSettingsForVouchers) {
    // Opened through the shell by name, the way the program opens it, and not through the
    // constructor.
    ASSERT_TRUE(shell::open_window("查阅凭证", nullptr));
    b = dynamic_cast<查阅凭证*>(window_named("查阅凭证"));
    ASSERT_NE(b, nullptr);
    QString section;
    shell::Modality how = shell::Modality::as_designed;
    // The replacement opener records the section and the modality that 页面设置 requests, without
    // opening a window.
    shell::set_window_opener("打印设置", [&](QWidget*) {
        section = g_print_settings_section;
        how = shell::requested_modality();
    });
    b->页面设置->click();
    EXPECT_EQ(section, "凭证");
    EXPECT_EQ(how, shell::Modality::modal);

    g_voucher_window_hidden = 1;
    b->关闭->click();
    // 关闭 only schedules the deletion. Sending the posted DeferredDelete events carries it out, so
    // `b` turns null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(g_voucher_window_hidden, 0);
}

TEST_F(VoucherBrowseWindowTest, AccountSummaryTakesThePlaceOfTheVoucherList) {
    open();
    search();
    const int listed = list()->topLevelItemCount();
    b->科目汇总表->click();
    QTreeWidget* summary = b->科目汇总超级列表框;
    EXPECT_TRUE(summary->isVisible());
    EXPECT_FALSE(list()->isVisible());
    // The voucher rows stay in the hidden list, so switching back needs no new search.
    EXPECT_EQ(list()->topLevelItemCount(), listed);  // kept for later
    EXPECT_EQ(g_browse_list_mode, "科目汇总");
    ASSERT_EQ(summary->topLevelItemCount(), 11);
    EXPECT_EQ(summary->topLevelItem(10)->text(0), "管理费用\\办公费");
    EXPECT_EQ(summary->topLevelItem(10)->textAlignment(3), int(Qt::AlignRight | Qt::AlignVCenter));
    // 按钮2 keeps 11 rows but shows them by top-level account. Row 10 changes from 管理费用\办公费 to 管理费用.
    b->按钮2->click();
    ASSERT_EQ(summary->topLevelItemCount(), 11);
    EXPECT_EQ(summary->topLevelItem(10)->text(0), "管理费用");
    // double clicks do nothing while the summary is shown
    b->voucher_browse_list_double_clicked(0);
    EXPECT_EQ(window_named("凭证窗口"), nullptr);
    EXPECT_TRUE(ui.boxes().empty());
    // A search brings the voucher list back in front of the summary.
    search("张'三");
    EXPECT_TRUE(list()->isVisible());
    EXPECT_FALSE(summary->isVisible());
}

TEST_F(VoucherBrowseWindowTest, ExportWritesTheListShown) {
    open();
    // Each export clicks 按钮1 and expects exactly one new document. It reads the workbook's cells
    // with a scratch folder of its own, then deletes the file.
    auto exported = [&](const char* scratch) {
        const size_t before = ui.documents().size();
        b->按钮1->click();
        EXPECT_EQ(ui.documents().size(), before + 1);
        const QString file = ui.documents().back().toLocalFile();
        auto cells = sheet_cells(file, run_dir_.path() + scratch);
        QFile::remove(file);
        return cells;
    };
    EXPECT_TRUE(exported("empty").empty());  // before any search: an empty workbook

    search("张'三");
    auto cells = exported("vouchers");
    EXPECT_EQ(cells["A1"], "2015年1月22日");
    EXPECT_EQ(cells["B1"], "5");
    // Column N is the 14th column, 序 at index 13. It is hidden in the list but still exported.
    EXPECT_EQ(cells["N1"], "1");  // the running page number goes too
    EXPECT_EQ(cells["N3"], "2");
    EXPECT_EQ(cells["D5"], total_label());
    EXPECT_EQ(cells["F5"], "￥80.00");
    EXPECT_EQ(cells["G5"], "￥80.00");
    EXPECT_EQ(cells.count("A2"), 0u);  // empty cells stay empty
    // Column O would be 行次 and P would be 上下. Every reference must stay below O.
    for (const auto& [ref, text] : cells) EXPECT_LT(ref.at(0), u'O') << ref.toStdString();  // no 行次, 上下
    // 33 cells across the five rows. Empty list cells give no cell at all.
    EXPECT_EQ(cells.size(), 33u);

    b->按钮2->click();
    cells = exported("summary");
    EXPECT_EQ(cells["A1"], "库存现金");
    EXPECT_EQ(cells["E1"], "￥1,040.00");
    EXPECT_EQ(cells["A11"], "管理费用");
    // The summary has five columns, so it exports A to E only.
    for (const auto& [ref, text] : cells) EXPECT_LT(ref.at(0), u'F') << ref.toStdString();
    EXPECT_TRUE(ui.boxes().empty());

    // The written file can no longer be opened by another program, so the export ends with a box
    // that names the file.
    ui.fail_external_programs();
    b->按钮1->click();
    ASSERT_EQ(ui.boxes().size(), 1u);
    // No program opened it: the message names the file written.
    EXPECT_TRUE(ui.boxes().back().text.startsWith("已导出到：" + QDir::toNativeSeparators(ui.documents().back().toLocalFile())))
        << ui.boxes().back().text.toStdString();
    QFile::remove(ui.documents().back().toLocalFile());
}

}  // namespace

namespace {

// 打印全部凭证 over vouchers 4 (one page) and 5 (two pages) of 20–22 Jan.
class PrintAllTest : public VoucherBrowseWindowTest {
protected:
    // Two-per-sheet A4 printing of 20 to 22 January, with the period-end date printed. The two
    // grid templates are copied into the run folder, where printing looks for them.
    void SetUp() override {
        VoucherBrowseWindowTest::SetUp();
        for (const char* name : {"标准凭证.grd", "A4纸凭证.grd"})
            ASSERT_TRUE(QFile::copy(testsupport::source_dir() + "Kvdata/report/" + name,
                                    run_dir_.path() + "Kvdata/report/" + name));
        g_company_name = "某公司";
        settings("2: #A4纸: (210x297毫米)", "1");
        open();
        b->起始日期框->setDate(QDate(2015, 1, 20));
        b->截至日期框->setDate(QDate(2015, 1, 22));
        search();
        ASSERT_EQ(list()->topLevelItemCount(), 8);  // 4: two lines and total; 5: 2 + 2 lines and total
    }
    // Static, and written with ASSERT because it returns void. It is used both by SetUp and by
    // tests that change the paper between runs.
    static void settings(const QString& paper, const QString& two_per_a4) {
        ASSERT_TRUE(shell::write_setting("凭证", "纸张", paper));
        ASSERT_TRUE(shell::write_setting("凭证", "A4一纸可两号打印", two_per_a4));
        ASSERT_TRUE(shell::write_setting("凭证", "打印期末日期而非实际日期", "1"));
    }
    // The run is over: buttons back, no progress window left.
    void expect_run_over() {
        // Every push button must be enabled again and no dialog visible, so a run that ends early
        // must also restore the window.
        for (QPushButton* button : b->findChildren<QPushButton*>()) EXPECT_TRUE(button->isEnabled());
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->inherits("QDialog") && w->isVisible()) << w->objectName().toStdString();
    }
    static QStringList texts(const platform::grid::PrintJob& job) { return job.pages.at(0).texts(); }
    // The highest cell row over all pages of a job. Above 21 means the lower half of the sheet was
    // used, so the sheet holds two vouchers' pages.
    static int last_row(const platform::grid::PrintJob& job) {
        int last = 0;
        for (const auto& page : job.pages)
            for (const auto& cell : page.cells) last = std::max(last, cell.row);
        return last;
    }
};

}  // namespace

TEST_F(PrintAllTest, TwoPagesToAnA4Sheet) {
    // The summary is in front, but the run prints the hidden voucher list.
    b->科目汇总表->click();  // the voucher list, hidden behind the summary, is printed
    platform::grid::CapturePrinting cap;
    b->打印全部->click();
    ASSERT_EQ(cap.jobs().size(), 2u);
    for (const auto& job : cap.jobs()) {
        EXPECT_EQ(job.paper, 2);
        EXPECT_EQ(job.page_count(), 1);
    }
    // Sheet 1: voucher 4 above, page 1 of 5 below; sheet 2: page 2 of 5 alone.
    const QStringList one = texts(cap.jobs()[0]), two = texts(cap.jobs()[1]);
    // The company line appears once per voucher half, so twice on sheet 1.
    EXPECT_EQ(one.count("核算单位：某公司"), 2);
    EXPECT_TRUE(one.contains("第 4 号") && one.contains("第 5 号"));
    EXPECT_TRUE(one.contains("1/2"));
    EXPECT_TRUE(one.contains("捌佰元整"));
    EXPECT_TRUE(one.contains("8"));  // the quantity on 4's credit line
    EXPECT_FALSE(one.contains("捌拾元整"));
    EXPECT_TRUE(two.contains("第 5 号"));
    EXPECT_TRUE(two.contains("2/2"));
    EXPECT_TRUE(two.contains("￥80.00"));
    EXPECT_TRUE(two.contains("捌拾元整"));
    // 打印期末日期而非实际日期 is set to 1, so voucher 5 of 22 January is printed with the period-end date
    // 2015.1.31.
    EXPECT_TRUE(two.contains("2015.1.31"));
    EXPECT_GT(last_row(cap.jobs()[0]), 21);
    EXPECT_LE(last_row(cap.jobs()[1]), 21);
    // No text of the form "[...]" may be left over from the templates.
    for (const QString& t : one + two) EXPECT_FALSE(t.startsWith('[') && t.endsWith(']')) << t.toStdString();
    // Two pauses recorded, one per sheet printed.
    EXPECT_EQ(ui.pauses().size(), 2u);
    expect_run_over();
    EXPECT_EQ(g_voucher_window_hidden, 1);
}

// Without a printer the run says so at once, for either way of printing,
// and prints nothing, waits for nothing and marks nothing printed.
TEST_F(PrintAllTest, WithoutAPrinterItIsSaidAtOnce) {
    // Both two_per_a4 values are tried, one way of printing each. A fresh capture and box count
    // are taken for every pass.
    for (const char* two_per_a4 : {"1", "0"}) {
        SCOPED_TRACE(two_per_a4);
        settings("2: #A4纸: (210x297毫米)", two_per_a4);
        platform::grid::CapturePrinting cap;
        cap.set_printer_available(false);
        const size_t boxes = ui.boxes().size();
        b->打印全部->click();
        EXPECT_TRUE(cap.jobs().empty());
        ASSERT_EQ(ui.boxes().size(), boxes + 1);
        EXPECT_EQ(ui.boxes().back().text, vouchers::kNoPrinterMessage);
        EXPECT_TRUE(ui.pauses().empty());
        EXPECT_EQ(window_named("凭证窗口"), nullptr);
        // No voucher in 凭证库 has 打印日期 set after a run that had no printer.
        EXPECT_EQ(query("select count(*) from 凭证库 where 打印日期 is not null"), QStringList{"0"});
        expect_run_over();
    }
}

// A printer that refuses a sheet ends the run there, said once, either way.
TEST_F(PrintAllTest, APrinterThatRefusesEndsTheRun) {
    for (const char* two_per_a4 : {"1", "0"}) {
        SCOPED_TRACE(two_per_a4);
        settings("2: #A4纸: (210x297毫米)", two_per_a4);
        platform::grid::CapturePrinting cap;
        cap.set_printer_refuses("打印失败");
        const size_t boxes = ui.boxes().size();
        b->打印全部->click();
        EXPECT_TRUE(cap.jobs().empty());
        ASSERT_EQ(ui.boxes().size(), boxes + 1);
        // The box text is the fixed message followed by the printer's own refusal text.
        EXPECT_EQ(ui.boxes().back().text, vouchers::kPrintFailedMessage + "打印失败");
        EXPECT_EQ(window_named("凭证窗口"), nullptr);
        expect_run_over();
    }
}

// The progress window is painted before the first voucher is printed, and
// again as the bar moves on, although the run keeps the event loop busy.
TEST_F(PrintAllTest, TheProgressWindowIsPaintedAsItMoves) {
    struct Painted {
        int value;
        size_t jobs;
    };
    std::vector<Painted> painted;
    platform::grid::CapturePrinting cap;
    // The filter is installed on qApp, so it sees paint events for every object. It returns false
    // so the painting still happens.
    struct Watch : QObject {
        std::function<void(QObject*)> paint;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint) paint(o);
            return false;
        }
    } watch;
    watch.paint = [&](QObject* o) {
        // Each paint of 进度条1 records the bar's value and how many jobs had been captured at that
        // moment.
        if (auto* bar = qobject_cast<QProgressBar*>(o); bar && bar->objectName() == "进度条1")
            painted.push_back({bar->value(), cap.jobs().size()});
    };
    qApp->installEventFilter(&watch);
    for (const char* two_per_a4 : {"0", "1"}) {
        SCOPED_TRACE(two_per_a4);
        settings("2: #A4纸: (210x297毫米)", two_per_a4);
        painted.clear();
        cap.clear();
        b->打印全部->click();
        ASSERT_FALSE(cap.jobs().empty());
        ASSERT_FALSE(painted.empty()) << "never painted";
        // The first recorded paint comes before any job, so the window appeared before printing
        // began.
        EXPECT_EQ(painted.front().jobs, 0u) << "painted before the first voucher";
        EXPECT_GT(painted.back().value, painted.front().value) << "the bar moved on screen";
        EXPECT_GT(painted.back().jobs, 0u);
    }
    // `watch` is a local object, so the filter has to be removed before the test returns.
    qApp->removeEventFilter(&watch);
}

TEST_F(PrintAllTest, TwoPerSheetStopsOnARefusedSetupOrAMissingTemplate) {
    // 200 + 100 = 300 mm of margins is wider than the 210 mm A4 sheet, so the paper setup is
    // refused.
    ASSERT_TRUE(shell::write_setting("凭证", "左边距", "200"));  // 300 mm of margins across 210 mm
    ASSERT_TRUE(shell::write_setting("凭证", "右边距", "100"));
    platform::grid::CapturePrinting cap;
    b->打印全部->click();
    EXPECT_TRUE(cap.jobs().empty());
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "打印机纸张设置失败!");
    expect_run_over();

    // With the setup refused, no template was needed. Removing the A4 template now makes the next
    // run stop with an error box naming it.
    ASSERT_TRUE(QFile::remove(run_dir_.path() + "Kvdata/report/A4纸凭证.grd"));
    b->打印全部->click();
    EXPECT_TRUE(cap.jobs().empty());
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes()[1].icon, platform::ui::Icon::error);
    EXPECT_TRUE(ui.boxes()[1].text.contains("A4纸凭证.grd"));
    expect_run_over();
}

TEST_F(PrintAllTest, OneByOneThroughTheVoucherWindow) {
    // A3 paper, or A4 without two to a sheet: each voucher once, all its pages.
    struct Case {
        const char* paper;
        const char* two_per_a4;
        QStringList jobs;
    };
    const std::vector<Case> cases = {
        {"1: A3", "1", {"第 4 号凭证", "第5号凭证 第1-2页", "第5号凭证 第2-2页"}},
        {"2: #A4纸: (210x297毫米)", "0", {"第4号凭证", "第5号凭证"}},
        {"2: #A4纸: (210x297毫米)", "2", {}},  // neither way: nothing printed
    };
    for (const Case& c : cases) {
        settings(c.paper, c.two_per_a4);
        platform::grid::CapturePrinting cap;
        b->打印全部->click();
        QStringList names;
        for (const auto& job : cap.jobs()) names << job.name;
        EXPECT_EQ(names, c.jobs) << c.paper << " " << c.two_per_a4;
        // Each voucher is printed through 凭证窗口. After the run no such window is left, and the
        // print-and-close flag is back at 0.
        EXPECT_EQ(window_named("凭证窗口"), nullptr);
        EXPECT_EQ(g_open_voucher_print_and_close, 0);
        expect_run_over();
    }

    // Refused while 凭证窗口 is open.
    settings("1: A3", "0");
    // A 凭证窗口 opened for new entry is already on screen, so the run is refused before anything is
    // printed.
    g_open_voucher_request = 0;
    g_voucher_new_entry_mode = 1;
    auto* v = new vouchers::凭证窗口(nullptr);
    v->show();
    const size_t shown = ui.boxes().size();
    platform::grid::CapturePrinting cap;
    b->打印全部->click();
    EXPECT_TRUE(cap.jobs().empty());
    ASSERT_EQ(ui.boxes().size(), shown + 1);
    EXPECT_EQ(ui.boxes().back().text, "请先关闭凭证窗口！");
    expect_run_over();
    delete v;
}
