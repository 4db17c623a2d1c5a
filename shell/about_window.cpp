/*
 * Builds the modal about dialog: a fixed-size window whose children sit at absolute pixel
 * positions, with centred, word-wrapped labels, a picture painted in code at its label's size, a
 * flat link-styled button that opens the home page through the platform's document opener, and a
 * default close button that accepts the dialog. show_about_window keeps the dialog on the stack
 * and hands it to exec_dialog.
 */
#include "shell/about_window.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "platform/ui/ui.h"

namespace shell {
namespace {

// An open ledger: two ruled pages with a red margin line, a pen and a coin
// stack, on a soft blue ground.
QPixmap about_picture(QSize size) {
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(QPointF(0, 0), size);
    QLinearGradient ground(all.topLeft(), all.bottomLeft());
    ground.setColorAt(0, QColor(0xe8, 0xf1, 0xfc));
    ground.setColorAt(1, QColor(0xb9, 0xd3, 0xf2));
    // The gradient covers every pixel of the new pixmap before anything else is drawn.
    p.fillRect(all, ground);

    const qreal w = size.width(), h = size.height();
    // For the 300x150 picture label, the book is 180x108 at (36, 21).
    const QRectF book(w * 0.12, h * 0.14, w * 0.6, h * 0.72);
    p.setPen(QPen(QColor(0x2d, 0x4e, 0x86), 2));
    p.setBrush(QColor(0x2d, 0x4e, 0x86));
    // The cover is 4 px wider on each side and 6 px taller below than the pages, so its rounded
    // edge shows around them as a binding.
    p.drawRoundedRect(book.adjusted(-4, -4, 4, 6), 6, 6);
    for (int side = 0; side < 2; ++side) {
        // Each page is half the book's width; with a 180 px book, the pages start at x 36 and 126
        // and are 90 px wide.
        const QRectF page(book.left() + side * book.width() / 2, book.top(), book.width() / 2, book.height());
        p.setPen(QPen(QColor(0xc8, 0xc8, 0xc8), 1));
        p.setBrush(QColor(0xfd, 0xfd, 0xf8));
        p.drawRect(page);
        p.setPen(QPen(QColor(0x9d, 0xb8, 0xd8), 1));
        // Rules start 14 px below the page top, every 11 px, and stop 6 px above the bottom; a
        // page from y 21 to 129 gets 8 rules, at 35 through 112.
        for (qreal y = page.top() + 14; y < page.bottom() - 6; y += 11)
            p.drawLine(QPointF(page.left() + 6, y), QPointF(page.right() - 6, y));
        p.setPen(QPen(QColor(0xd0, 0x40, 0x40), 1));
        p.drawLine(QPointF(page.left() + 22, page.top() + 6), QPointF(page.left() + 22, page.bottom() - 6));
    }

    // Coins stacked at the right.
    for (int i = 0; i < 4; ++i) {
        // Each coin is 9 px above the previous one but 14 px tall, so they overlap, with later
        // coins on top; at h 150 the tops run from 108 up to 81.
        const QRectF coin(w * 0.76, h * 0.72 - i * 9, w * 0.16, 14);
        p.setPen(QPen(QColor(0xa8, 0x7a, 0x10), 1));
        p.setBrush(QColor(0xf2, 0xc2, 0x3a));
        p.drawEllipse(coin);
    }

    // A pen across the right page.
    QPainterPath pen;
    pen.moveTo(w * 0.50, h * 0.70);
    pen.lineTo(w * 0.80, h * 0.22);
    pen.lineTo(w * 0.84, h * 0.25);
    pen.lineTo(w * 0.54, h * 0.73);
    pen.closeSubpath();
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 1));
    p.setBrush(QColor(0x3c, 0x3c, 0x46));
    p.drawPath(pen);
    return pm;
}

// The object name lets the label be found by name; the geometry is in dialog pixels.
QLabel* add_label(QWidget* parent, const char* name, const QString& text, const QRect& where) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setGeometry(where);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

}  // namespace

QString support_contact_text() { return QStringLiteral("技术支持：support@varnel.example.com"); }

QString home_page_address() { return QStringLiteral("https://www.varnel.example.com/"); }

关于::关于(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("关于"));
    setWindowTitle(QStringLiteral("关于"));
    // Every child below is placed by absolute coordinates inside this 340x399 area.
    setFixedSize(340, 399);

    QLabel* title = add_label(this, "标签2", QStringLiteral("Varnel 财务记账软件"), QRect(0, 10, 340, 30));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    title->setFont(big);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("图片框1"));
    picture->setGeometry(20, 46, 300, 150);
    // The geometry is set first so the picture is painted at the label's 300x150.
    picture->setPixmap(about_picture(picture->size()));

    auto* link = new QPushButton(QStringLiteral("   去Varnel软件主页    "), this);
    link->setObjectName(QStringLiteral("超级链接框1"));
    link->setGeometry(70, 204, 200, 24);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(QStringLiteral("color: #1a56c4; text-decoration: underline; border: none;"));
    connect(link, &QPushButton::clicked, this, [] { platform::ui::open_document(QUrl(home_page_address())); });

    add_label(this, "标签3", support_contact_text(), QRect(10, 234, 320, 22));
    add_label(this, "透明标签1",
              QStringLiteral("优盘移动办公，账簿数据随身带\n\n| 携带方便、数据保密 | 自动备份、优盘丢了也不怕 |"),
              QRect(10, 262, 320, 56));
    add_label(this, "透明标签2", QStringLiteral("欢迎用户根据实际需求提出改进升级意见！"), QRect(10, 322, 320, 22));

    auto* close = new QPushButton(QStringLiteral("关 闭"), this);
    close->setObjectName(QStringLiteral("按钮1"));
    close->setGeometry(130, 356, 80, 28);
    // The default button closes the dialog on Enter.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void show_about_window(QWidget* owner) {
    关于 window(owner);
    platform::ui::exec_dialog(window);
}

}  // namespace shell
