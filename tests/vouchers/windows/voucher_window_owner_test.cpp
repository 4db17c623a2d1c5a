// A voucher window asked for modal over a modal owner (the journal of the
// menu opens one so) is that owner's own window: the owner's modality does
// not block it, it takes clicks that come through the window system, and
// closing it gives the input back to the owner.
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QtTest/QTest>

#include "../voucher_fixture.h"
#include "platform/ui/script.h"
#include "shell/globals.h"
#include "shell/windows/window_openers.h"
#include "vouchers/windows/voucher_window.h"
#include "vouchers/windows/window_openers.h"

namespace {

using vouchers::凭证窗口;

class VoucherOverModalOwnerTest : public testsupport::VoucherBooksTest {
protected:
    platform::ui::Script ui;
};

TEST_F(VoucherOverModalOwnerTest, TakesTheInputAndClosesBackToItsOwner) {
    store_voucher("2015-03-02", 1);
    vouchers::install_window_openers();
    QDialog journal;
    journal.setWindowModality(Qt::ApplicationModal);
    journal.resize(400, 300);
    journal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&journal));
    g_voucher_new_entry_mode = 0;
    g_open_voucher_request = 1;
    platform::text::ole_from_ymd(2015, 3, 2, g_open_voucher_date);
    g_open_voucher_number = "1";
    g_open_voucher_page = 1;
    ASSERT_TRUE(shell::open_window("凭证窗口", &journal, shell::Modality::modal));
    QPointer<凭证窗口> w = journal.findChild<凭证窗口*>("凭证窗口");
    ASSERT_TRUE(w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.data()));
    EXPECT_TRUE(w->isWindow());
    EXPECT_EQ(QApplication::activeModalWidget(), w.data());
    // A press and release through the window system on 关闭, as a mouse
    // makes it: a window blocked by a modal one never gets it.
    QWidget* close = w->按钮2;
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, close->mapTo(w.data(), close->rect().center()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    EXPECT_EQ(QApplication::activeModalWidget(), &journal);
    shell::set_window_opener("凭证窗口", nullptr);
}

}  // namespace
