/*
 * Shows a data source's page setup (paper, margins, orientation, print scale) as editable controls
 * and applies the edited values on OK. The constructor fills the controls from ds.page_setup().
 * chosen() starts from that same setup and overwrites only the fields the controls hold.
 * ok_clicked passes the result to apply_page_setup and keeps the dialog open if that fails.
 * edit_page_setup runs the dialog and reports whether it was accepted.
 */
#include "platform/grid/page_setup_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "platform/grid/data_source.h"
#include "platform/grid/grid_print.h"
#include "platform/ui/ui.h"

namespace platform::grid {
namespace {

QLineEdit* number_box(QWidget* parent, const QString& name, const QString& text) {
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setFixedWidth(60);
    return box;
}

// Turns stored tenths into millimetres for display: 125 gives "12.5" and 100 gives "10", because
// the 'g' format drops trailing zeros.
QString millimetres(int tenths) {
    return QString::number(tenths / 10.0, 'g', 12);
}

// Millimetres as typed, in tenths of a millimetre; nothing when not a number.
std::optional<int> tenths_of(const QString& text) {
    bool ok = false;
    const double mm = text.trimmed().toDouble(&ok);
    // Returns nothing for text that does not parse, for infinity or NaN, and for more than 10000
    // mm either way, which keeps mm * 10 within an int. Truncation drops anything finer than a
    // tenth: "12.57" becomes 125 and "-0.05" becomes 0.
    if (!ok || !std::isfinite(mm) || std::abs(mm) > 10000) return std::nullopt;
    return int(std::trunc(mm * 10));
}

}  // namespace

PageSetupDialog::PageSetupDialog(DataSource& ds, QWidget* parent) : QDialog(parent), ds_(ds) {
    setObjectName(QStringLiteral("打印设置"));
    setWindowTitle(QStringLiteral("打印设置"));
    const PageSetup& s = ds.page_setup();

    papers_ = new QListWidget(this);
    papers_->setObjectName(QStringLiteral("纸张列表"));
    papers_->addItems(paper_list());
    // Selects the row whose paper code matches the stored one. When none matches, no row is
    // current and chosen() keeps the stored paper.
    for (int i = 0; i < papers_->count(); ++i)
        if (paper_code(papers_->item(i)->text()) == s.paper) {
            papers_->setCurrentRow(i);
            break;
        }

    top_ = number_box(this, QStringLiteral("上边距"), millimetres(s.margin_top));
    bottom_ = number_box(this, QStringLiteral("下边距"), millimetres(s.margin_bottom));
    left_ = number_box(this, QStringLiteral("左边距"), millimetres(s.margin_left));
    right_ = number_box(this, QStringLiteral("右边距"), millimetres(s.margin_right));
    auto* margins = new QGridLayout;
    margins->addWidget(new QLabel(QStringLiteral("上："), this), 0, 0);
    margins->addWidget(top_, 0, 1);
    margins->addWidget(new QLabel(QStringLiteral("下："), this), 0, 2);
    margins->addWidget(bottom_, 0, 3);
    margins->addWidget(new QLabel(QStringLiteral("左："), this), 1, 0);
    margins->addWidget(left_, 1, 1);
    margins->addWidget(new QLabel(QStringLiteral("右："), this), 1, 2);
    margins->addWidget(right_, 1, 3);
    margins->addWidget(new QLabel(QStringLiteral("毫米"), this), 0, 4, 2, 1);

    portrait_ = new QRadioButton(QStringLiteral("纵向"), this);
    portrait_->setObjectName(QStringLiteral("纵向"));
    landscape_ = new QRadioButton(QStringLiteral("横向"), this);
    landscape_->setObjectName(QStringLiteral("横向"));
    (s.orientation == 1 ? landscape_ : portrait_)->setChecked(true);
    auto* orientation = new QHBoxLayout;
    orientation->addWidget(portrait_);
    orientation->addWidget(landscape_);

    scale_ = number_box(this, QStringLiteral("缩放比"), QString::number(s.scale));
    auto* scale = new QHBoxLayout;
    scale->addWidget(new QLabel(QStringLiteral("打印缩放百分比"), this));
    scale->addWidget(scale_);
    scale->addWidget(new QLabel(QStringLiteral("（20%-300%）"), this));
    scale->addStretch();

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("确定按钮"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("关闭"), this);
    cancel->setObjectName(QStringLiteral("取消按钮"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, &PageSetupDialog::ok_clicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("纸张 (宽x高 毫米)"), this));
    layout->addWidget(papers_);
    layout->addWidget(new QLabel(QStringLiteral("页边距"), this));
    layout->addLayout(margins);
    layout->addWidget(new QLabel(QStringLiteral("方向"), this));
    layout->addLayout(orientation);
    layout->addLayout(scale);
    layout->addLayout(buttons);
    resize(326, 480);
}

PageSetup PageSetupDialog::chosen() const {
    PageSetup s = ds_.page_setup();
    // Picking a listed paper sets its code and sets paper_width_mm and paper_height_mm to 0. With
    // no current item, all three stay as stored.
    if (const QListWidgetItem* item = papers_->currentItem()) {
        s.paper = paper_code(item->text());
        s.paper_width_mm = s.paper_height_mm = 0;
    }
    // A margin that does not parse becomes 0 rather than keeping its earlier value.
    s.margin_top = tenths_of(top_->text()).value_or(0);
    s.margin_bottom = tenths_of(bottom_->text()).value_or(0);
    s.margin_left = tenths_of(left_->text()).value_or(0);
    s.margin_right = tenths_of(right_->text()).value_or(0);
    s.orientation = landscape_->isChecked() ? 1 : 0;
    bool ok = false;
    // toInt accepts only whole numbers, so "50.5" or an empty box gives a scale of 0. The 20–300
    // range shown in the label is not checked here.
    const int scale = scale_->text().trimmed().toInt(&ok);
    s.scale = ok ? scale : 0;
    return s;
}

void PageSetupDialog::ok_clicked() {
    // On failure the error box is shown and the dialog stays open with the typed values, so the
    // user can correct them and press OK again.
    if (!apply_page_setup(ds_, chosen())) {
        ui::show_error(this, QStringLiteral("打印机纸张设置失败!"), QStringLiteral("错误"));
        return;
    }
    accept();
}

bool edit_page_setup(DataSource& ds, QWidget* parent) {
    PageSetupDialog dialog(ds, parent);
    // True only when OK applied the setup. Closing calls reject, and apply_page_setup is never
    // called on that path.
    return ui::exec_dialog(dialog) == QDialog::Accepted;
}

}  // namespace platform::grid
