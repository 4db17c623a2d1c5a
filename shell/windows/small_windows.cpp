#include "shell/windows/small_windows.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <algorithm>

#include "platform/ui/ui.h"
#include "shell/windows/controls.h"
#include "shell/globals.h"

namespace shell {
namespace {

// The button that closes a small window, 按钮1.
void add_close_button(QDialog* window, const QString& caption, const QRect& where) {
    QPushButton* close = place_button(window, QStringLiteral("按钮1"), caption, where);
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, window, &QDialog::accept);
}

QLabel* add_label(QWidget* parent, const char* name, const QString& text, const QRect& where,
                  Qt::Alignment alignment = Qt::AlignCenter) {
    QLabel* label = place_label(parent, QString::fromUtf8(name), text, where);
    label->setAlignment(alignment);
    label->setWordWrap(true);
    return label;
}

void add_picture(QWidget* parent, const char* name, const QRect& where, const QPixmap& picture) {
    QLabel* label = add_label(parent, name, QString(), where);
    label->setPixmap(picture);
}

// --- 信息 ---

// A round blue badge with a white "i".
QPixmap info_picture(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QRadialGradient fill(size * 0.35, size * 0.3, size * 0.7);
    fill.setColorAt(0, QColor(0x5c, 0x9d, 0xf0));
    fill.setColorAt(1, QColor(0x1f, 0x5f, 0xbf));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    p.setBrush(Qt::white);
    const qreal stem = size * 0.14;
    p.drawEllipse(QPointF(size / 2.0, size * 0.28), stem * 0.62, stem * 0.62);
    p.drawRoundedRect(QRectF(size / 2.0 - stem / 2, size * 0.42, stem, size * 0.38), stem / 3, stem / 3);
    return pm;
}

// --- 关于 ---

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
    p.fillRect(all, ground);

    const qreal w = size.width(), h = size.height();
    const QRectF book(w * 0.12, h * 0.14, w * 0.6, h * 0.72);
    p.setPen(QPen(QColor(0x2d, 0x4e, 0x86), 2));
    p.setBrush(QColor(0x2d, 0x4e, 0x86));
    p.drawRoundedRect(book.adjusted(-4, -4, 4, 6), 6, 6);
    for (int side = 0; side < 2; ++side) {
        const QRectF page(book.left() + side * book.width() / 2, book.top(), book.width() / 2, book.height());
        p.setPen(QPen(QColor(0xc8, 0xc8, 0xc8), 1));
        p.setBrush(QColor(0xfd, 0xfd, 0xf8));
        p.drawRect(page);
        p.setPen(QPen(QColor(0x9d, 0xb8, 0xd8), 1));
        for (qreal y = page.top() + 14; y < page.bottom() - 6; y += 11)
            p.drawLine(QPointF(page.left() + 6, y), QPointF(page.right() - 6, y));
        p.setPen(QPen(QColor(0xd0, 0x40, 0x40), 1));
        p.drawLine(QPointF(page.left() + 22, page.top() + 6), QPointF(page.left() + 22, page.bottom() - 6));
    }

    // Coins stacked at the right.
    for (int i = 0; i < 4; ++i) {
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

// --- 流程介绍 ---

const QColor kArrowColour(0x2d, 0x5f, 0xa8);

// A thick arrow filling size, pointing right, up or down.
QPixmap arrow_picture(QSize size, Qt::ArrowType direction) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const bool across = direction == Qt::RightArrow;
    const qreal length = across ? size.width() : size.height();
    const qreal breadth = across ? size.height() : size.width();
    // Drawn pointing right around the origin, then turned into place.
    p.translate(size.width() / 2.0, size.height() / 2.0);
    if (direction == Qt::UpArrow) p.rotate(-90);
    if (direction == Qt::DownArrow) p.rotate(90);
    const qreal head = std::min(length * 0.45, breadth);
    const qreal shaft = breadth * 0.3;
    const QPointF shape[] = {
        {-length / 2, -shaft / 2}, {length / 2 - head, -shaft / 2}, {length / 2 - head, -breadth / 2},
        {length / 2, 0},           {length / 2 - head, breadth / 2}, {length / 2 - head, shaft / 2},
        {-length / 2, shaft / 2},
    };
    p.setPen(Qt::NoPen);
    p.setBrush(kArrowColour);
    p.drawPolygon(shape, static_cast<int>(std::size(shape)));
    return pm;
}

struct Step {
    const char* name;
    const char* text;
    QRect where;
    bool main_step;  // the five monthly steps are boxed
};

struct Arrow {
    const char* name;
    QRect where;
    Qt::ArrowType direction;
};

// Row of the five monthly steps, the carry-forward vouchers above ③ and ④,
// and the optional fixed-asset steps at the lower left leading up to ①.
const Step kSteps[] = {
    {"标签1", "①编制凭证", {16, 130, 86, 40}, true},
    {"标签2", "②审核凭证", {132, 130, 86, 40}, true},
    {"标签3", "③凭证记账", {248, 130, 86, 40}, true},
    {"标签4", "④结转损益", {364, 130, 86, 40}, true},
    {"标签5", "⑤期末结账", {480, 130, 86, 40}, true},
    {"标签6", "结转损益生成的新凭证（自动完成审核、记账）", {220, 20, 260, 44}, true},
    {"标签7", "ⅱ.固定资产折旧（点击按钮自动生成计提折旧的新凭证）", {16, 212, 380, 22}, false},
    {"标签8", "ⅰ.固定资产卡片录入（为自动计提折旧作准备）", {16, 256, 380, 22}, false},
    {"标签9", "注：ⅰ、ⅱ属可选操作，如果“ⅰ、ⅱ”步骤省略也可手工编制计提折旧的凭证", {16, 292, 440, 36}, false},
};

const Arrow kArrows[] = {
    {"图片框1", {104, 140, 26, 20}, Qt::RightArrow},
    {"图片框2", {220, 140, 26, 20}, Qt::RightArrow},
    {"图片框3", {336, 140, 26, 20}, Qt::RightArrow},
    {"图片框4", {452, 140, 26, 20}, Qt::RightArrow},
    {"图片框5", {398, 68, 20, 58}, Qt::UpArrow},    // ④ makes the new vouchers
    {"图片框6", {282, 68, 20, 58}, Qt::DownArrow},  // they are audited and posted with ③
    {"图片框7", {49, 174, 20, 36}, Qt::UpArrow},    // ⅱ leads to ①
    {"图片框8", {49, 236, 20, 18}, Qt::UpArrow},    // ⅰ leads to ⅱ
};

}  // namespace

信息::信息(QWidget* owner) : QDialog(owner) {
    // Two lines of text fit the box as it is drawn; a longer text makes it
    // taller by the lines it needs, and a run that cannot be broken (a path)
    // makes it wider, up to twice its width.
    constexpr QSize kBox{360, 129};
    constexpr QRect kText{74, 22, 279, 36};
    constexpr int kWidestText = 2 * kBox.width() - (kBox.width() - kText.width());
    add_picture(this, "图片框1", {22, 20, 40, 40}, info_picture(40));
    QLabel* text = add_label(this, "透明标签1", g_last_message, kText, Qt::AlignLeft | Qt::AlignVCenter);
    const auto needed = [text](int width) {
        return text->fontMetrics().boundingRect(QRect(0, 0, width, 1 << 20),
                                                int(text->alignment()) | Qt::TextWordWrap | Qt::TextExpandTabs,
                                                text->text());
    };
    int width = kText.width();
    if (const int wide = needed(width).width(); wide > width) width = std::min(wide, kWidestText);
    const int height = std::max(kText.height(), needed(width).height());
    const QSize grown(width - kText.width(), height - kText.height());
    text->resize(width, height);
    name_window(this, QStringLiteral("信息"), kBox + grown);
    add_close_button(this, QStringLiteral("确定"), QRect(140 + grown.width() / 2, 84 + grown.height(), 80, 28));
}

void show_info_window(QWidget* owner) { open_modal<信息>(owner); }

关于::关于(QWidget* owner) : QDialog(owner) {
    name_window(this, QStringLiteral("关于"), {340, 399});

    QLabel* title = add_label(this, "标签2", QStringLiteral("Varnel 财务记账软件"), {0, 10, 340, 30});
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    title->setFont(big);

    add_picture(this, "图片框1", {20, 46, 300, 150}, about_picture({300, 150}));

    // No link to a home page: the program has none that a click could reach.
    add_label(this, "标签3", {}, {10, 234, 320, 22});  // no support address to name
    add_label(this, "透明标签1",
              QStringLiteral("优盘移动办公，账簿数据随身带\n\n| 携带方便、数据保密 | 自动备份、优盘丢了也不怕 |"),
              {10, 262, 320, 56});
    add_label(this, "透明标签2", QStringLiteral("欢迎用户根据实际需求提出改进升级意见！"), {10, 322, 320, 22});

    add_close_button(this, QStringLiteral("关 闭"), QRect(130, 356, 80, 28));
}

void show_about_window(QWidget* owner) { open_modal<关于>(owner); }

流程介绍::流程介绍(QWidget* owner) : QDialog(owner) {
    name_window(this, QStringLiteral("流程介绍"), {590, 335});
    setWindowFlag(Qt::WindowStaysOnTopHint);

    for (const Step& s : kSteps) {
        QLabel* label = add_label(this, s.name, QString::fromUtf8(s.text), s.where,
                                  s.main_step ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        if (s.main_step)
            label->setStyleSheet(QStringLiteral(
                "border: 1px solid #2d5fa8; border-radius: 4px; background: #eaf1fb; font-weight: bold;"));
    }
    for (const Arrow& a : kArrows) add_picture(this, a.name, a.where, arrow_picture(a.where.size(), a.direction));

    add_close_button(this, QStringLiteral("关闭"), QRect(490, 294, 80, 28));
}

void show_flow_intro_window(QWidget* owner) { open_modal<流程介绍>(owner); }

}  // namespace shell
