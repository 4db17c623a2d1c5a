// A new user's first days with the accounting program, headless, through the
// real windows and services together: the main window as the program starts
// it, the account-set selection, the new set, login, the opening balances,
// the chart of accounts, the users and the shut-down. The person at the
// screen is a script: each step names the modal window it expects, in the
// order the program runs them, and what is typed and pressed there.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "accounts/windows/window_openers.h"
#include "../opening_fixture.h"
#include "platform/text/dates.h"
#include "platform/ui/script.h"
#include "platform/zip/zip.h"
#include "shell/globals.h"
#include "shell/windows/main_window.h"
#include "shell/passwords.h"
#include "shell/backup.h"
#include "shell/settings.h"

namespace {

using platform::ui::Answer;
using platform::ui::Script;
using shell::主窗口;

const QString kSetName = QStringLiteral("华东");
const QString kFolder = QStringLiteral("华东(2015)");
const QString kCompany = QStringLiteral("华东贸易有限公司");
const QString kSupervisor = QStringLiteral("张会计");
const QString kPassword = QStringLiteral("Pw 2015");
const QString kClerk = QStringLiteral("出纳");
const QString kClerkPassword = QStringLiteral("cash");

template <class W = QWidget>
W* child(QWidget& window, const char* name) {
    W* w = window.findChild<W*>(QString::fromUtf8(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

void click(QWidget& window, const char* button) { child<QAbstractButton>(window, button)->click(); }

void type(QWidget& window, const char* box, const QString& text) { child<QLineEdit>(window, box)->setText(text); }

// Typed as a person types: the box's text replaced key by key.
void key_in(QWidget& window, const char* box, const QString& text) {
    auto* b = child<QLineEdit>(window, box);
    b->selectAll();
    QTest::keyClicks(b, text);
}

QStringList box_texts(const Script& ui) {
    QStringList texts;
    for (const auto& box : ui.boxes()) texts << box.text;
    return texts;
}

// 选择套账: the set chosen in the list, then 打开.
void open_the_set(QDialog& selection) {
    auto* list = child<QListWidget>(selection, "套账列表框");
    EXPECT_EQ(list->count(), 1);
    const QList<QListWidgetItem*> found = list->findItems(kSetName, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    list->setCurrentItem(found.front());
    click(selection, "打开");
}

// 登陆: a user chosen in the list as the mouse chooses.
void choose_user(QDialog& login, const QString& user) {
    auto* users = child<QComboBox>(login, "用户名选择");
    const int i = users->findText(user);
    ASSERT_GE(i, 0) << user.toStdString();
    users->setCurrentIndex(i);
    emit users->activated(i);
}

// 会计科目窗口: an account of a class tab selected, then a sub-account asked for.
void add_under(QDialog& chart, int class_tab, const QString& parent) {
    auto* tabs = child<QTabWidget>(chart, "选择夹");
    tabs->setCurrentIndex(class_tab);
    auto* tree = static_cast<QTreeWidget*>(tabs->widget(class_tab));
    const QList<QTreeWidgetItem*> found = tree->findItems(parent, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << parent.toStdString();
    tree->setCurrentItem(found.front());
    click(chart, "增加下级科目");
}

// 科目设置窗口: the new account's name and a debit balance.
void name_debit_account(QDialog& settings, const QString& name) {
    type(settings, "科目名称编辑框", name);
    click(settings, "借方单选框");
}

// 初始化录入窗口: the opening balance on one side and the year's debit and credit totals, confirmed.
std::function<void(QDialog&)> figures(const QString& opening, const char* side, const QString& debit,
                                      const QString& credit) {
    return [=](QDialog& entry) {
        type(entry, "编辑框1", opening);
        click(entry, side);
        type(entry, "编辑框2", debit);
        type(entry, "编辑框3", credit);
        click(entry, "按钮1");
    };
}

// 账务初始化窗口: a row of the list clicked.
void click_row(QDialog& opening, const QString& account) {
    auto* list = child<QTreeWidget>(opening, "超级列表框");
    const QList<QTreeWidgetItem*> found = list->findItems(account, Qt::MatchExactly, 0);
    ASSERT_EQ(found.size(), 1) << account.toStdString();
    list->setCurrentItem(found.front());
    emit list->itemClicked(found.front(), 0);
}

class FirstDays : public testsupport::RunDirTest {
protected:
    // A day at the desk begins: yesterday's program has ended and a new
    // person's script is in place before the program starts.
    Script& new_day() {
        window_.reset();
        ui_.reset();
        ui_ = std::make_unique<Script>();
        return *ui_;
    }

    // The program starts as program_entry assembles it: fresh program-wide
    // values, every subsystem's windows, and the main window, whose creation
    // runs the account-set selection with the steps queued before.
    主窗口& start_program() {
        reset_globals();
        accounts::install_window_openers();
        window_ = std::make_unique<主窗口>();
        window_->show();
        return *window_;
    }

    // What the person does in the next modal window, which must be `window`.
    void in(const char* window, std::function<void(QDialog&)> act) {
        ui_->dialog([window = QString::fromUtf8(window), act = std::move(act)](QDialog& d) {
            ASSERT_EQ(d.objectName(), window);
            act(d);
        });
    }

    QString backup_dir() const { return run_dir_.path() + QStringLiteral("备份"); }

    QStringList books(const QString& sql) {
        shell::Connection c;
        EXPECT_TRUE(shell::connect_data_set(c, kFolder));
        return openingtest::query_rows(c, sql);
    }

    // Day one, from the empty selection to the enabled set: a new set, the
    // supervisor's login (remembered), two bank accounts added to the chart
    // and the chart confirmed, their opening figures, saved and enabled, and
    // the backup folder chosen in the backup window that enabling shows.
    void first_day() {
        Script& ui = new_day();
        in("选择套账", [](QDialog& d) {
            EXPECT_EQ(child<QListWidget>(d, "套账列表框")->count(), 0);
            click(d, "新建");
        });
        in("新建套账", [](QDialog& d) {
            type(d, "单位名称编辑框", kCompany);
            type(d, "套账名称编辑框", kSetName);
            child<QDateEdit>(d, "启用日期框")->setDate(QDate(2015, 3, 1));
            type(d, "编辑框2", QStringLiteral("2"));
            type(d, "管理员名编辑框", kSupervisor);
            type(d, "管理密码编辑框", kPassword);
            type(d, "密码效验编辑框", kPassword);
            click(d, "确定");
        });
        in("选择套账", open_the_set);
        in("登陆", [](QDialog& d) {
            EXPECT_EQ(child<QComboBox>(d, "年度组合框")->currentText(), "2015");
            EXPECT_EQ(child<QComboBox>(d, "用户名选择")->currentText(), kSupervisor);
            key_in(d, "密码框", kPassword);
            child<QCheckBox>(d, "选择框1")->setChecked(true);
            click(d, "登陆");
        });
        in("账务初始化窗口", [&ui](QDialog& d) {
            EXPECT_FALSE(child<QTreeWidget>(d, "超级列表框")->isEnabled()) << "locked until the chart is confirmed";
            click(d, "科目设置");
            ASSERT_TRUE(child<QTreeWidget>(d, "超级列表框")->isEnabled());
            click_row(d, QStringLiteral("银行存款\\工行"));
            click_row(d, QStringLiteral("银行存款\\建行"));
            EXPECT_EQ(child<QLabel>(d, "是否平标签")->text(), "借贷平");
            click(d, "保存修改");
            ui.answer(Answer::yes);
            click(d, "启用套账");
        });
        // The windows the clicks above open, in the order they run.
        in("会计科目窗口", [&ui](QDialog& d) {
            add_under(d, 0, QStringLiteral("银行存款"));
            ui.answer(Answer::yes);
            click(d, "按钮3");  // 确认科目
        });
        in("科目设置窗口", [](QDialog& d) {
            name_debit_account(d, QStringLiteral("工行"));
            click(d, "添加下一个");
            name_debit_account(d, QStringLiteral("建行"));
            click(d, "确定");
        });
        // 工行's opening balance is typed with three places and kept with the
        // set's two; 建行 mirrors 工行 on the credit side, so the two balance.
        in("初始化录入窗口", figures(QStringLiteral("12345.678"), "单选框1", QStringLiteral("2000"), QStringLiteral("1200.5")));
        in("初始化录入窗口", figures(QStringLiteral("12345.68"), "单选框2", QStringLiteral("1200.5"), QStringLiteral("2000")));
        in("套账参数设置", [](QDialog&) {});
        in("备份/恢复", [&ui, this](QDialog& d) {
            ui.folder(backup_dir());
            QTest::mouseClick(child<QLineEdit>(d, "编辑框1"), Qt::LeftButton);
            click(d, "关闭");
        });
        主窗口& w = start_program();
        EXPECT_TRUE(w.sql错误标签->isHidden()) << w.sql错误标签->toPlainText().toStdString();
    }

    // The supervisor opens the set the next day: the password remembered
    // since day one logs in without typing.
    void supervisor_remembered_login() {
        in("选择套账", open_the_set);
        in("登陆", [](QDialog& d) {
            EXPECT_TRUE(child<QCheckBox>(d, "选择框1")->isChecked());
            EXPECT_NE(child<QLineEdit>(d, "密码框")->text(), kPassword) << "the password itself is not kept";
            click(d, "登陆");
        });
    }

    std::unique_ptr<Script> ui_;
    std::unique_ptr<主窗口> window_;
};

TEST_F(FirstDays, ANewSetIsCreatedOpenedAndEnabledOnTheFirstDay) {
    first_day();
    const Script& ui = *ui_;
    EXPECT_EQ(ui.dialogs(), (QStringList{"选择套账", "新建套账", "选择套账", "登陆", "账务初始化窗口", "会计科目窗口",
                                         "科目设置窗口", "初始化录入窗口", "初始化录入窗口", "套账参数设置", "备份/恢复"}));
    const QStringList boxes = box_texts(ui);
    ASSERT_EQ(boxes.size(), 6) << boxes.join('\n').toStdString();
    EXPECT_EQ(boxes[0], "新套账创建成功！开始电算化之旅吧，你会感觉到借助软件的做账效率。");
    EXPECT_TRUE(boxes[1].endsWith("请问是否现在就要确认科目吗？")) << boxes[1].toStdString();
    EXPECT_EQ(boxes.mid(2), (QStringList{"科目已确认,现在可以录入初始化数据了!", "保存成功!", "是否启用当前套账？",
                                         "账套已正式启用,请重新运行程序并登录！"}));
    EXPECT_EQ(ui.end_requests(), std::vector<int>{0});
    EXPECT_FALSE(ui.answers_left());

    window_.reset();
    EXPECT_EQ(books("select 单位名称,是否启用,科目确认,启用日期 from 基本信息"),
              QStringList{"华东贸易有限公司|true|1|2015-3-1"});
    EXPECT_EQ(books("select 科目代码,科目名称,上级科目,科目级别,是否启用 from 会计科目 where 上级科目='银行存款' "
                    "order by 科目代码"),
              (QStringList{"1002001|银行存款\\工行|银行存款|1|true", "1002002|银行存款\\建行|银行存款|1|true"}));
    EXPECT_EQ(books("select 凭证日期,凭证编号,摘要,科目,借方,贷方 from 明细账 order by 科目,凭证日期"),
              (QStringList{"2015-1-1|9999|年初余额|银行存款\\工行|12345.68|0",
                           "2015-2-28|9999|本年累计|银行存款\\工行|2000|1200.5",
                           "2015-1-1|9999|年初余额|银行存款\\建行|0|12345.68",
                           "2015-2-28|9999|本年累计|银行存款\\建行|1200.5|2000"}));
    EXPECT_EQ(books("select 科目,年初余额,方向年初,余额,方向 from 科目余额表 order by 科目"),
              (QStringList{"银行存款\\工行|12345.68|借|13145.18|借", "银行存款\\建行|12345.68|贷|13145.18|贷"}));
    EXPECT_EQ(books("select 凭证日期,摘要,科目,借方,贷方 from 总账库 order by 凭证日期"),
              (QStringList{"2015-1-1|年初余额|银行存款|0|0", "2015-2-28|本年累计|银行存款|3200.5|3200.5"}));

    const QString remembered = shell::read_setting("其他", "密码");
    EXPECT_TRUE(remembered.startsWith(shell::kLoginTokenPrefix)) << remembered.toStdString();
    EXPECT_FALSE(remembered.contains(kPassword));
    EXPECT_EQ(shell::read_setting("账套备份", "路径"), backup_dir());
}

TEST_F(FirstDays, TheNextDayTheSupervisorWorksOnTheChartAndExitsWithABackup) {
    first_day();
    Script& ui = new_day();
    supervisor_remembered_login();
    主窗口& w = start_program();
    ASSERT_EQ(g_logged_in, 1);
    EXPECT_EQ(w.status_part(1), "  " + kCompany);
    EXPECT_EQ(w.status_part(2), "  操作员：" + kSupervisor);
    EXPECT_EQ(w.status_part(3), "  小企业会计准则(2013年1月1日实施)");
    EXPECT_EQ(w.透明标签6->text(), "会计期间〔2015年3月〕");
    // No vouchers yet: only entering vouchers and closing the period are next.
    EXPECT_EQ(w.flow_buttons(), (shell::FlowButtons{.enter = true, .close = true}));
    EXPECT_TRUE(w.menu_item("套账参数设置")->isEnabled());
    EXPECT_TRUE(w.图形按钮[8]->isVisibleTo(&w));

    in("会计科目窗口", [](QDialog& d) { add_under(d, 0, QStringLiteral("应收账款")); });
    in("科目设置窗口", [](QDialog& d) {
        name_debit_account(d, QStringLiteral("甲公司"));
        click(d, "确定");
    });
    w.menu_item("科目管理")->trigger();
    EXPECT_EQ(books("select 科目代码,上级科目,科目级别 from 会计科目 where 科目名称='应收账款\\甲公司'"),
              QStringList{"1122001|应收账款|1"});

    // The selection recorded the new set's first backup date two days back:
    // the backup is due at the first exit.
    w.menu_item("退    出")->trigger();
    EXPECT_FALSE(w.isVisible());
    const platform::text::OleDate today = platform::text::today();
    EXPECT_EQ(shell::read_setting("账套备份", kFolder), platform::text::ole_to_date_text(today));
    // The archive holds the books as they were at exit.
    const QString unpacked = run_dir_.path() + QStringLiteral("unpacked");
    std::string why;
    ASSERT_TRUE(platform::zip::extract_to_folder(
        QFile::encodeName(shell::backup_archive_path(backup_dir(), kFolder, today)).toStdString(),
        QFile::encodeName(unpacked).toStdString(), &why))
        << why;
    shell::Connection backup;
    ASSERT_TRUE(backup.open(unpacked + QStringLiteral("/vnzb.vk"), shell::database_password()));
    EXPECT_EQ(openingtest::query_rows(backup, "select count(*) from 会计科目 where 科目名称='应收账款\\甲公司'"),
              QStringList{"1"});
    EXPECT_EQ(ui.dialogs(), (QStringList{"选择套账", "登陆", "会计科目窗口", "科目设置窗口"}));
    EXPECT_TRUE(ui.boxes().empty()) << box_texts(ui).join('\n').toStdString();
    EXPECT_TRUE(ui.end_requests().empty());
    EXPECT_TRUE(w.sql错误标签->isHidden()) << w.sql错误标签->toPlainText().toStdString();
}

// The supervisor adds a user; the user's wrong passwords are refused, the
// supervisor's remembered login lets nobody else in, and once in, the
// supervisor's commands do nothing for the user.
TEST_F(FirstDays, WrongPasswordsAreRefusedAndAUserWithoutRightsGetsNoSupervisorCommand) {
    first_day();
    Script& supervisor = new_day();
    supervisor_remembered_login();
    主窗口& supervisors_window = start_program();
    in("新建用户窗口", [&supervisor](QDialog& d) {
        type(d, "用户名编辑框", kClerk);
        type(d, "用户密码编辑框", kClerkPassword);
        type(d, "用户密码效验编辑框", kClerkPassword);
        supervisor.answer(Answer::yes);
        click(d, "确定");
    });
    supervisors_window.menu_item("新建用户")->trigger();
    EXPECT_EQ(box_texts(supervisor).last(), kClerk + " 用户创建完毕！");

    Script& ui = new_day();
    in("选择套账", open_the_set);
    in("登陆", [](QDialog& d) {
        choose_user(d, kClerk);
        click(d, "登陆");  // the box still shows the supervisor's remembered login
        EXPECT_EQ(g_logged_in, 0);
        EXPECT_TRUE(child<QLineEdit>(d, "密码框")->text().isEmpty());
        key_in(d, "密码框", kClerkPassword.toUpper());
        click(d, "登陆");
        EXPECT_EQ(g_logged_in, 0);
        key_in(d, "密码框", kClerkPassword);
        QTest::mouseDClick(child<QToolButton>(d, "图形按钮1"), Qt::LeftButton);  // delete the year
        EXPECT_TRUE(d.isVisible());
        click(d, "登陆");
    });
    主窗口& w = start_program();
    ASSERT_EQ(g_logged_in, 1);
    EXPECT_EQ(w.status_part(2), "  操作员：" + kClerk);
    EXPECT_EQ(box_texts(ui), (QStringList{"密码不正确！", "密码不正确！", "您的权限不够！只有会计主管有权删除套账！"}));
    EXPECT_TRUE(QFile::exists(shell::year_database_path(kFolder)));
    EXPECT_FALSE(w.图形按钮[8]->isVisibleTo(&w));

    const QStringList supervisor_items = {"重新初始化", "清理不用科目,提高运行速度", "数据损坏,恢复前期备份的数据",
                                          "反结账(撤销本月总账并将会计期间返回到上月)", "套账参数设置"};
    for (const QString& item : supervisor_items) {
        EXPECT_FALSE(w.menu_item(item)->isEnabled()) << item.toStdString();
        w.menu_item(item)->trigger();
    }
    EXPECT_EQ(ui.dialogs(), (QStringList{"选择套账", "登陆"}));
    EXPECT_EQ(ui.boxes().size(), 3u);
    EXPECT_EQ(books("select 是否启用 from 基本信息"), QStringList{"true"});
    EXPECT_EQ(books("select count(*) from 明细账"), QStringList{"4"});

    // The backup window is everyone's; its restore mode is the supervisor's.
    in("备份/恢复", [](QDialog& d) {
        click(d, "恢复单选框");
        EXPECT_TRUE(child<QRadioButton>(d, "备份单选框")->isChecked());
    });
    w.menu_item("备份数据,以防丢失")->trigger();
    EXPECT_EQ(ui.dialogs().last(), "备份/恢复");
    EXPECT_EQ(box_texts(ui).last(), "只有会计主管才能恢复备份的数据！");
    EXPECT_TRUE(w.sql错误标签->isHidden()) << w.sql错误标签->toPlainText().toStdString();
}

}  // namespace
