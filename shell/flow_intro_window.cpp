#include "shell/flow_intro_window.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "platform/ui/ui.h"

namespace shell {
namespace {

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

流程介绍::流程介绍(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("流程介绍"));
    setWindowTitle(QStringLiteral("流程介绍"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedSize(590, 335);

    for (const Step& s : kSteps) {
        auto* label = new QLabel(QString::fromUtf8(s.text), this);
        label->setObjectName(QString::fromUtf8(s.name));
        label->setGeometry(s.where);
        label->setWordWrap(true);
        if (s.main_step) {
            label->setAlignment(Qt::AlignCenter);
            label->setStyleSheet(QStringLiteral(
                "border: 1px solid #2d5fa8; border-radius: 4px; background: #eaf1fb; font-weight: bold;"));
        }
    }
    for (const Arrow& a : kArrows) {
        auto* picture = new QLabel(this);
        picture->setObjectName(QString::fromUtf8(a.name));
        picture->setGeometry(a.where);
        picture->setPixmap(arrow_picture(a.where.size(), a.direction));
    }

    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("按钮1"));
    close->setGeometry(490, 294, 80, 28);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void show_flow_intro_window(QWidget* owner) {
    流程介绍 window(owner);
    platform::ui::exec_dialog(window);
}

}  // namespace shell
