// Qt's own dialogs speak Chinese once the translations are installed, as
// both programs do at start-up.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPushButton>

#include "platform/ui/translations.h"

namespace {

QStringList button_texts(const QWidget& dialog) {
    QStringList texts;
    for (const QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>())
        for (const QAbstractButton* b : box->buttons()) texts << b->text().remove(u'&');
    return texts;
}

}  // namespace

TEST(QtTranslations, FileDialogsButtonsAndPrintPreviewInChinese) {
    ASSERT_TRUE(platform::ui::install_qt_translations());
    EXPECT_TRUE(platform::ui::install_qt_translations());  // a second call changes nothing

    // Qt's own file dialog, as the window system without a desktop shows it.
    QFileDialog open(nullptr, QStringLiteral("恢复"));
    open.setOption(QFileDialog::DontUseNativeDialog);
    open.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList buttons = button_texts(open);
    EXPECT_TRUE(buttons.contains(QStringLiteral("打开(O)"))) << buttons.join(u'|').toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("取消"))) << buttons.join(u'|').toStdString();
    QStringList labels;
    for (const QLabel* l : open.findChildren<QLabel*>()) labels << l->text();
    EXPECT_FALSE(labels.join(u'|').contains(QStringLiteral("Look in"))) << labels.join(u'|').toStdString();
    EXPECT_FALSE(labels.join(u'|').contains(QStringLiteral("File name"))) << labels.join(u'|').toStdString();

    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));

    QPrintPreviewDialog preview;
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("打印预览"));
}
