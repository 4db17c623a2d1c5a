/*
 * Shows a fixed 360×129 box with a painted round badge, the wrapped text of g_last_message and a
 * default OK button that accepts the dialog. show_info_window builds the dialog on the stack and
 * hands it to platform::ui::exec_dialog, so it lives only until that call returns.
 */
#include "shell/info_window.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "platform/ui/ui.h"
#include "shell/globals.h"

namespace shell {
namespace {

// A round blue badge with a white "i".
QPixmap info_picture(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The light centre sits up and left of the middle: for size 40 it is at (14, 12) with radius
    // 28.
    QRadialGradient fill(size * 0.35, size * 0.3, size * 0.7);
    fill.setColorAt(0, QColor(0x5c, 0x9d, 0xf0));
    fill.setColorAt(1, QColor(0x1f, 0x5f, 0xbf));
    p.setBrush(fill);
    // Inset one pixel on each side, so the antialiased edge stays inside the pixmap.
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    p.setBrush(Qt::white);
    // For size 40 the stem is 5.6 wide and the dot's radius is about 3.5.
    const qreal stem = size * 0.14;
    p.drawEllipse(QPointF(size / 2.0, size * 0.28), stem * 0.62, stem * 0.62);
    p.drawRoundedRect(QRectF(size / 2.0 - stem / 2, size * 0.42, stem, size * 0.38), stem / 3, stem / 3);
    return pm;
}

}  // namespace

信息::信息(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("信息"));
    setWindowTitle(QStringLiteral("信息"));
    setFixedSize(360, 129);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("图片框1"));
    picture->setGeometry(22, 20, 40, 40);
    picture->setPixmap(info_picture(40));

    auto* text = new QLabel(g_last_message, this);
    text->setObjectName(QStringLiteral("透明标签1"));
    text->setGeometry(74, 22, 279, 36);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("按钮1"));
    ok->setGeometry(140, 84, 80, 28);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void show_info_window(QWidget* owner) {
    信息 window(owner);
    platform::ui::exec_dialog(window);
}

}  // namespace shell
