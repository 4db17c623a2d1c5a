// The posting window's texts are whole in the program's fonts: the fixed
// sentence with the three counts in its blanks, in every mode, with counts of
// up to four digits.
#include <gtest/gtest.h>

#include <QLabel>

#include "closing/windows/posting_window.h"
#include "platform/ui/script.h"
#include "shell/globals.h"
#include "support/fixture_books.h"
#include "support/text_fit.h"

namespace {

class PostingTexts : public fixturebooks::FixtureBooks {
protected:
    void SetUp() override {
        FixtureBooks::SetUp();
        g_user_role = 1;
    }
    platform::ui::Script ui;
};

TEST_F(PostingTexts, SentenceAndCountsAreWhole) {
    open_books(1, 1, january_openings());
    add_january_vouchers();
    for (const char* mode : {"凭证登帐", "结转损益", "期末结账"}) {
        SCOPED_TRACE(mode);
        g_posting_window_mode = QString::fromUtf8(mode);
        closing::凭证记账窗口 w;
        w.show();
        EXPECT_TRUE(testsupport::texts_whole(w));
        for (QLabel* count : {w.本月凭证总张数标签, w.已被登账数标签, w.未审核标签}) count->setText("1234");
        EXPECT_TRUE(testsupport::texts_whole(w));
    }
}

}  // namespace
