// The card window and the depreciation window headless: modes, checks and
// messages, the run from the window, the supervisor's buttons and the export.
#include <QDir>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <functional>

#include "platform/text/clock.h"
#include "platform/ui/script.h"
#include "platform/zip/zip.h"
#include "shell/carried_forward.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/windows/date_box.h"
#include "shell/windows/listview_colors.h"
#include "shell/windows/window_openers.h"
#include "stock_assets/asset_cards.h"
#include "stock_assets/windows/asset_card_window.h"
#include "stock_assets/windows/depreciation_window.h"
#include "stock_assets/windows/window_openers.h"
#include "support/fixture_books.h"
#include "support/refused_writes.h"
#include "support/text_fit.h"

namespace {

using platform::ui::Answer;
using platform::ui::Script;
using stock_assets::卡片;
using stock_assets::计提固定资产折旧;

class AssetWindows : public fixturebooks::FixtureBooks {
protected:
    void SetUp() override {
        FixtureBooks::SetUp();
        set_period(3);
        g_user_role = 1;
        g_amount_decimals = 2;
        platform::text::set_fixed_now(QDateTime(QDate(2015, 3, 20), QTime(9, 0)));
        ASSERT_TRUE(shell::connect_current_connection());
    }
    void card(const QString& code, const QString& account, double monthly, double months = 10,
              const QString& attr1 = QStringLiteral("正常计提"), const QString& attr2 = QStringLiteral("201503")) {
        exec(QStringLiteral("insert into 固定资产卡片(编码,资产名称,使用部门,资产原值,已累计折旧,期末账面净值,剩余使用月数,"
                            "计提属性1,计提属性2,折旧科目,月折旧额) values(%1,'设备','车间',1000,0,1000,%2,'%3','%4','%5',%6)")
                 .arg(code)
                 .arg(months)
                 .arg(attr1, attr2, account)
                 .arg(monthly));
    }
    static QStringList shown(const QList<QWidget*>& widgets) {
        QStringList out;
        for (QWidget* w : widgets)
            if (!w->isHidden()) out << w->objectName();
        return out;
    }
    static void select_row(QTreeWidget* list, int row) {
        list->setCurrentItem(list->topLevelItem(row));
        list->topLevelItem(row)->setSelected(true);
    }
    Script ui;
};

// Every text of the card whole in the program's fonts: the long caption of
// the expense account beside its box, the hint under it, the units.
TEST_F(AssetWindows, CardTextsAreWhole) {
    卡片 w;
    w.show();
    EXPECT_TRUE(testsupport::texts_whole(w));
}

TEST_F(AssetWindows, NewCardFromProposalToSave) {
    卡片 w;
    EXPECT_EQ(w.objectName(), "卡片");
    EXPECT_EQ(w.日期框1->date(), QDate(2015, 3, 20));
    EXPECT_TRUE(w.日期框1->calendarPopup());
    EXPECT_FALSE(w.按钮2->isEnabled());
    EXPECT_FALSE(w.组合框1->isEnabled());

    w.按钮1->click();
    EXPECT_EQ(w.编辑框8->text(), "201503001");
    EXPECT_FALSE(w.按钮1->isEnabled());
    w.asset_card_category_selected(QStringLiteral("电子设备类"));
    EXPECT_EQ(w.编辑框3->text(), "36");
    w.asset_card_category_selected(QStringLiteral("其他"));
    EXPECT_EQ(w.编辑框3->text(), "36");

    // The picker: a parent account is refused, a closed picker changes nothing.
    ui.dialog([](QDialog&) {
        g_picked_account = QStringLiteral("管理费用");
        g_account_picked = 1;
    });
    ui.dialog([](QDialog&) { g_picked_account = QStringLiteral("管理费用\\办公费"); });
    ui.dialog([](QDialog&) {
        g_picked_account = QStringLiteral("管理费用\\办公费");
        g_account_picked = 1;
    });
    w.asset_card_expense_account_pressed();
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "只能选择末级科目！");
    EXPECT_EQ(w.编辑框6->text(), "");
    w.asset_card_expense_account_pressed();
    EXPECT_EQ(w.编辑框6->text(), "");
    w.asset_card_expense_account_pressed();
    EXPECT_EQ(w.编辑框6->text(), "管理费用\\办公费");

    w.组合框1->setCurrentText(QStringLiteral("电子设备类"));
    w.编辑框2->setText(QStringLiteral("电脑"));
    w.编辑框5->setText(QStringLiteral("财务部"));
    w.编辑框4->setText(QStringLiteral("7200"));
    w.按钮2->click();  // the department is there, the value too: saved
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes()[1].text, "保存成功！");
    EXPECT_EQ(ui.boxes()[1].icon, platform::ui::Icon::none);
    EXPECT_FALSE(w.按钮2->isEnabled());
    EXPECT_TRUE(w.按钮1->isEnabled());
    EXPECT_EQ(query("select 编码,资产类别,月折旧额,计提属性2 from 固定资产卡片"),
              QStringList{"201503001|电子设备类|190|201504"});

    // The next card: a refused save shows its message and writes nothing.
    w.按钮1->click();
    EXPECT_EQ(w.编辑框8->text(), "201503002");
    w.编辑框2->setText(QStringLiteral("打印机"));
    w.按钮2->click();
    EXPECT_EQ(ui.boxes().back().text, "剩余使用月份为0的固定资产不允许添加！");
    EXPECT_TRUE(w.按钮2->isEnabled());
    EXPECT_EQ(query("select count(*) from 固定资产卡片"), QStringList{"1"});
}

// 投入使用日期 takes a date typed whole, reached by Tab from 使用部门: the
// typed date, or a refusal in a box with the date kept and the focus still in
// the box, so digits typed next never land in 资产原值. The card saves the
// date shown.
TEST_F(AssetWindows, TypedInServiceDateIsThatDateOrARefusalInFront) {
    卡片 w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto type = [&](const QString& text) {
        for (const QChar ch : text) {
            if (ch.unicode() < 128) {
                QTest::keyClick(QApplication::focusWidget(), char(ch.unicode()));
            } else {  // what an input method sends
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(QApplication::focusWidget(), &press);
            }
        }
    };
    const QDate kept(2015, 3, 20);
    const struct {
        const char* typed;
        QDate date;  // null: refused
    } cases[] = {
        {"2023-07-01", QDate(2023, 7, 1)},  // was taken as 2023-12-07
        {"2023/7/1", QDate(2023, 7, 1)},
        {"20230701", QDate(2023, 7, 1)},
        {"2023.7.1", QDate(2023, 7, 1)},
        {"2023年7月1日", QDate(2023, 7, 1)},
        {"2026-10-15", QDate(2026, 10, 15)},
        {"2026", QDate(2026, 3, 20)},  // over the year alone
        {"2023-7", {}},
        {"2023121", {}},  // 12月1日 or 1月21日
        {"2023-2-30", {}},
        {"07-01-2023", {}},
        {"23/7/1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const size_t boxes = ui.boxes().size();
        w.日期框1->setDate(kept);
        w.编辑框4->setText(QStringLiteral("1"));
        w.编辑框5->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w.编辑框5, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), w.日期框1);
        type(QString::fromUtf8(c.typed));
        QTest::keyClick(w.日期框1, Qt::Key_Tab);
        if (c.date.isValid()) {
            EXPECT_EQ(w.日期框1->date(), c.date);
            EXPECT_EQ(w.日期框1->text(), c.date.toString("yyyy-MM-dd"));
            EXPECT_EQ(ui.boxes().size(), boxes);
            EXPECT_EQ(QApplication::focusWidget(), w.编辑框4);
        } else {
            EXPECT_EQ(w.日期框1->date(), kept);
            EXPECT_EQ(w.日期框1->text(), "2015-03-20");
            ASSERT_EQ(ui.boxes().size(), boxes + 1);
            EXPECT_EQ(ui.boxes().back().text, shell::DateBox::refusal(QString::fromUtf8(c.typed)));
            EXPECT_EQ(ui.boxes().back().icon, platform::ui::Icon::information);
            EXPECT_EQ(QApplication::focusWidget(), w.日期框1);
            type("15");  // the day someone types next stays in the date box
            QTest::keyClick(w.日期框1, Qt::Key_Escape);
            EXPECT_EQ(w.日期框1->date(), kept);
        }
        EXPECT_EQ(w.编辑框4->text(), "1") << "资产原值 untouched";
    }

    // A card saved with a date typed by the keyboard stores that date.
    w.按钮1->click();
    w.组合框1->setCurrentText(QStringLiteral("电子设备类"));
    w.编辑框2->setText(QStringLiteral("电脑"));
    w.编辑框5->setText(QStringLiteral("财务部"));
    w.编辑框3->setText(QStringLiteral("36"));
    w.编辑框4->setText(QStringLiteral("7200"));
    ui.dialog([](QDialog&) {
        g_picked_account = QStringLiteral("管理费用\\办公费");
        g_account_picked = 1;
    });
    w.asset_card_expense_account_pressed();
    w.编辑框5->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.编辑框5, Qt::Key_Tab);
    type("2023-07-01");
    QTest::keyClick(w.日期框1, Qt::Key_Tab);
    w.按钮2->click();
    EXPECT_EQ(ui.boxes().back().text, "保存成功！");
    EXPECT_EQ(query("select 投入使用日期, 资产原值 from 固定资产卡片"), QStringList{"2023-7-1|7200"});
}

TEST_F(AssetWindows, EditModeAllowsOnlyCardsDueNowOrNext) {
    struct Case {
        const char* attr2;
        double months;
        bool save;
        const char* start;
    };
    for (const Case k : {Case{"201503", 5, true, "本月开始计提"}, Case{"201504", 5, true, "下月开始计提"},
                         Case{"201502", 5, false, ""}, Case{"201503", 0, false, ""}}) {
        SCOPED_TRACE(k.attr2);
        g_card_edit_mode = 1;
        g_card_code = 201503001;
        g_card_code_text = "201503001";
        g_card_category = QStringLiteral("运输工具类");
        g_card_accumulated_depreciation = 123.456;
        g_card_remaining_months = k.months;
        g_card_depreciation_attr1 = QStringLiteral("暂停计提");
        g_card_depreciation_attr2 = QString::fromUtf8(k.attr2);
        卡片 w;
        EXPECT_EQ(w.按钮2->isEnabled(), k.save);
        EXPECT_EQ(w.编辑框7->text(), "123.46");
        EXPECT_EQ(w.组合框2->currentText(), "暂停计提");
        if (k.save) {
            EXPECT_EQ(w.组合框3->currentText(), QString::fromUtf8(k.start));
        }
    }
}

TEST_F(AssetWindows, RunFromTheWindowAndTheSupervisorsButtons) {
    card("201503001", QStringLiteral("管理费用\\办公费"), 100);
    card("201503002", QStringLiteral("制造费用"), 50, 1);
    card("201503003", QStringLiteral("制造费用"), 20, 5, QStringLiteral("暂停计提"), "201504");
    计提固定资产折旧 w;
    EXPECT_EQ(w.objectName(), "计提固定资产折旧");
    EXPECT_EQ(shown({w.图片框wtzj, w.图片框ytzj, w.按钮1, w.按钮2, w.按钮3, w.标签2}),
              (QStringList{"图片框wtzj", "按钮1", "按钮2", "按钮3", "标签2"}));
    EXPECT_TRUE(w.计提->isEnabled());
    ASSERT_EQ(w.折旧列表框->topLevelItemCount(), 3);
    EXPECT_EQ(w.折旧列表框->headerItem()->text(4), "     原值");

    w.计提->click();
    EXPECT_EQ(query("select 月编号,科目1,借方金额1,科目2,借方金额2,科目3,贷方金额3 from 凭证库"),
              QStringList{"1|管理费用\\办公费|100|制造费用|50|累计折旧|150"});
    EXPECT_FALSE(w.计提->isEnabled());
    EXPECT_EQ(shown({w.图片框wtzj, w.图片框ytzj}), QStringList{"图片框ytzj"});
    // The finished card is grey and last among next month's cards.
    QTreeWidgetItem* last = w.折旧列表框->topLevelItem(2);
    EXPECT_EQ(last->text(0), "201503002");
    EXPECT_EQ(last->text(10), "0");
    EXPECT_EQ(shell::listview_row_background(w.折旧列表框, 2), QColor(128, 128, 128));

    // Pause needs a row; delete asks first.
    w.折旧列表框->clearSelection();
    w.折旧列表框->setCurrentItem(nullptr);
    w.按钮2->click();
    EXPECT_EQ(ui.boxes().back().text, "请选择固定资产项目！");
    select_row(w.折旧列表框, 2);
    ui.answer(Answer::cancel).answer(Answer::ok);
    w.按钮3->click();
    EXPECT_EQ(ui.boxes().back().caption, "确认");
    EXPECT_EQ(query("select count(*) from 固定资产卡片"), QStringList{"3"});
    select_row(w.折旧列表框, 2);
    w.按钮3->click();
    EXPECT_EQ(query("select count(*) from 固定资产卡片"), QStringList{"2"});

    // An ordinary user: no supervisor's buttons, and their handlers refuse.
    g_user_role = 0;
    计提固定资产折旧 plain;
    EXPECT_TRUE(shown({plain.按钮1, plain.按钮2, plain.按钮3, plain.标签2}).isEmpty());
    select_row(plain.折旧列表框, 0);
    const size_t boxes = ui.boxes().size();
    plain.depreciation_pause_clicked();
    plain.depreciation_list_double_clicked();
    ui.answer(Answer::ok);  // a confirmation, were one asked, would delete
    plain.depreciation_delete_clicked();
    EXPECT_EQ(ui.boxes().size(), boxes);
    EXPECT_TRUE(ui.dialogs().isEmpty());
    EXPECT_EQ(query("select 计提属性1 from 固定资产卡片 order by 编码"), (QStringList{"正常计提", "暂停计提"}));
}

// A card saved, a depreciation run or a card paused that the books refuse for
// a cause outside the program (the year's hold lost to another program, a
// read-only folder, a full disk) is told in the window's box with its cause;
// the SQL error box does not ask to send it to support, and the books stay
// as they were.
TEST_F(AssetWindows, ARefusedWriteNamesItsCause) {
    using testsupport::RefusedCause;
    card("201503001", QStringLiteral("管理费用\\办公费"), 100);
    const struct {
        const char* what;
        std::function<void()> act;
        QString message;
    } rows[] = {
        {"card saved",
         [] {
             卡片 w;
             w.按钮1->click();
             w.组合框1->setCurrentText(QStringLiteral("电子设备类"));
             w.asset_card_category_selected(QStringLiteral("电子设备类"));
             w.编辑框2->setText(QStringLiteral("电脑"));
             w.编辑框5->setText(QStringLiteral("财务部"));
             w.编辑框4->setText(QStringLiteral("7200"));
             w.编辑框6->setText(QStringLiteral("管理费用\\办公费"));
             w.按钮2->click();
         },
         stock_assets::kCardSaveFailedMessage},
        {"depreciation run",
         [] {
             计提固定资产折旧 w;
             w.计提->click();
         },
         stock_assets::kDepreciationFailedMessage},
        {"card paused",
         [] {
             计提固定资产折旧 w;
             select_row(w.折旧列表框, 0);
             w.按钮2->click();
         },
         stock_assets::kCardChangeFailedMessage},
    };
    for (const RefusedCause cause : testsupport::kRefusedCauses) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(testsupport::cause_name(cause)) + ", " + row.what);
            testsupport::RefusedWrites refused(cause, g_set_folder);
            if (!refused.ok()) GTEST_SKIP() << refused.problem().toStdString();
            ASSERT_TRUE(shell::connect_current_connection());  // the windows' books, as staged
            const QByteArray before = refused.books();
            platform::db::clear_sql_error_text();
            row.act();
            ASSERT_FALSE(ui.boxes().empty());
            EXPECT_EQ(ui.boxes().back().text, platform::db::with_failure_words(row.message, refused.words()));
            EXPECT_TRUE(testsupport::error_box_shows_refusal(refused.words()));
            EXPECT_EQ(refused.books(), before);
        }
    }
    shell::current_connection().close();
}

// Windows opened in December before the year end: once the year is carried
// forward the card is not saved, and neither depreciation nor a change of a
// card is made, though the windows still show their buttons.
TEST_F(AssetWindows, AfterTheYearEndCardsAndDepreciationAreRefused) {
    set_period(12);
    card("201512001", QStringLiteral("管理费用\\办公费"), 100, 10, QStringLiteral("正常计提"), QStringLiteral("201512"));
    计提固定资产折旧 depreciation;
    卡片 card_window;
    ASSERT_TRUE(depreciation.计提->isEnabled());
    card_window.按钮1->click();
    card_window.组合框1->setCurrentText(QStringLiteral("电子设备类"));
    card_window.编辑框2->setText(QStringLiteral("电脑"));
    card_window.编辑框5->setText(QStringLiteral("财务部"));
    card_window.编辑框4->setText(QStringLiteral("7200"));
    card_window.编辑框6->setText(QStringLiteral("管理费用\\办公费"));
    exec("insert into 总账库(凭证日期,摘要,科目) values('2015-12-31','结转下年','库存现金')");
    const QStringList before = query("select * from 固定资产卡片") + query("select * from 凭证库");

    depreciation.计提->click();
    select_row(depreciation.折旧列表框, 0);
    depreciation.depreciation_pause_clicked();
    card_window.按钮2->click();
    EXPECT_EQ(ui.boxes().size(), 3u);
    for (const auto& box : ui.boxes()) EXPECT_EQ(box.text, shell::kYearCarriedForwardMessage);
    EXPECT_TRUE(shown({depreciation.计提, depreciation.按钮1, depreciation.按钮2}).isEmpty());
    EXPECT_EQ(query("select * from 固定资产卡片") + query("select * from 凭证库"), before);
}

// Another program closed March while the window was open (the stored period
// is April): 计提 tells the month closed in a box and stores nothing.
TEST_F(AssetWindows, AMonthClosedMeanwhileTakesNoDepreciation) {
    card("201503001", QStringLiteral("管理费用\\办公费"), 100);
    计提固定资产折旧 w;
    ASSERT_TRUE(w.计提->isEnabled());
    {
        shell::Connection other;
        ASSERT_TRUE(other.open(c_.path(), shell::database_password()));
        ASSERT_TRUE(other.execute("update 基本信息 set 会计期间=#2015-4-1#"));
    }
    const QStringList before = query("select * from 固定资产卡片") + query("select * from 凭证库");

    w.计提->click();
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_TRUE(ui.boxes()[0].text.startsWith(QStringLiteral("2015年3月已经结账"))) << ui.boxes()[0].text.toStdString();
    EXPECT_EQ(ui.boxes()[0].icon, platform::ui::Icon::information);
    EXPECT_EQ(query("select * from 固定资产卡片") + query("select * from 凭证库"), before);
}

TEST_F(AssetWindows, ClosedYearDoubleClickAndExport) {
    card("201503001", QStringLiteral("管理费用\\办公费"), 100);
    g_year_carried_forward = 1;
    {
        计提固定资产折旧 w;
        EXPECT_TRUE(shown({w.计提, w.按钮1, w.按钮2}).isEmpty());
        EXPECT_FALSE(w.按钮3->isHidden());
    }
    g_year_carried_forward = 0;
    计提固定资产折旧 w;
    select_row(w.折旧列表框, 0);
    QString shown_name;
    ui.dialog([&](QDialog& d) { shown_name = d.findChild<QLineEdit*>("编辑框2")->text(); });
    w.depreciation_list_double_clicked();
    EXPECT_EQ(g_card_edit_mode, 1);
    EXPECT_EQ(shown_name, "设备");
    EXPECT_EQ(ui.dialogs(), QStringList{"卡片"});

    w.导出按钮->click();
    ASSERT_EQ(ui.documents().size(), 1u);
    const QString file = ui.documents()[0].toLocalFile();
    const QString scratch = run_dir_.path() + "xlsx";
    std::string error;
    ASSERT_TRUE(platform::zip::extract_to_folder(file.toStdString(), scratch.toStdString(), &error)) << error;
    QFile strings(scratch + "/xl/sharedStrings.xml");
    ASSERT_TRUE(strings.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(strings.readAll());
    for (const QString& text : {QStringLiteral("资产编码"), QStringLiteral("计提月份"), QStringLiteral("201503001")})
        EXPECT_TRUE(xml.contains(text)) << text.toStdString();
    QFile sheet(scratch + "/xl/worksheets/sheet1.xml");
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(sheet.readAll()).contains(QStringLiteral("<v>1000</v>")))
        << "the amount \"1,000.00\" is a number";
    QFile::remove(file);

    ui.fail_external_programs();
    w.导出按钮->click();
    // No program opened it: the message names the file written.
    EXPECT_TRUE(ui.boxes().back().text.startsWith("已导出到：" + QDir::toNativeSeparators(ui.documents().back().toLocalFile())))
        << ui.boxes().back().text.toStdString();
    QFile::remove(ui.documents().back().toLocalFile());
}

TEST_F(AssetWindows, OpenedByNameOnce) {
    stock_assets::install_window_openers();
    ASSERT_TRUE(shell::open_window(QStringLiteral("计提固定资产折旧"), nullptr, shell::Modality::modeless));
    ASSERT_TRUE(shell::open_window(QStringLiteral("计提固定资产折旧"), nullptr, shell::Modality::modeless));
    int open = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "计提固定资产折旧" && top->isVisible()) {
            ++open;
            top->close();
        }
    EXPECT_EQ(open, 1);
    QApplication::processEvents();
}

}  // namespace
