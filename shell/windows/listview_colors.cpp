/*
 * Sets up QTreeWidgets as flat single-selection lists with fixed columns, and gives rows their own
 * text and background colours. A colour is stored as item data on column 0 of its row. The first
 * colour set on a list installs RowColorDelegate, which reads those data for each cell of the row
 * as it paints. Clearing removes the data but leaves the delegate, which then draws rows without
 * data as usual.
 */
#include "shell/windows/listview_colors.h"

#include <QEvent>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace shell {
namespace {

// Item data roles of column 0 that hold a row's colours.
constexpr int kRowTextRole = Qt::UserRole + 1000;
constexpr int kRowBackgroundRole = Qt::UserRole + 1001;

class RowColorDelegate : public QStyledItemDelegate {
public:
    explicit RowColorDelegate(QTreeWidget* list) : QStyledItemDelegate(list), list_(list) {
        // Focus decides how the selected row looks, so its change repaints the whole list.
        list->installEventFilter(this);
    }

protected:
    // Rows without a colour keep the style's look. A coloured row shows the selection highlight
    // only while the list has focus and the row is current. Otherwise the selected state is
    // dropped and the row's own colours are drawn, so a selection shows no highlight while focus
    // is elsewhere.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QModelIndex first = index.siblingAtColumn(0);
        const QVariant text = first.data(kRowTextRole);
        if (!text.isValid()) return;
        const bool focused_selection = (option->state & QStyle::State_Selected) && list_->hasFocus() &&
                                       list_->currentIndex().row() == index.row();
        if (focused_selection) return;
        option->state &= ~QStyle::State_Selected;
        option->palette.setColor(QPalette::Text, text.value<QColor>());
        option->backgroundBrush = first.data(kRowBackgroundRole).value<QColor>();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The delegate's own filter serves its cell editors; the list is not one of them.
        if (watched != list_) return QStyledItemDelegate::eventFilter(watched, event);
        // The highlight depends on focus, so gaining or losing it repaints the visible rows.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) list_->viewport()->update();
        // Returning false lets the list still get its focus events.
        return false;
    }

private:
    QTreeWidget* list_;
};

}  // namespace

void configure_list_view(QTreeWidget* list) {
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
}

void set_list_columns(QTreeWidget* list, const std::vector<ListColumn>& columns) {
    list->setColumnCount(int(columns.size()));
    auto* header = list->headerItem();
    for (int k = 0; k < int(columns.size()); ++k) {
        const ListColumn& c = columns[size_t(k)];
        header->setText(k, c.heading);
        header->setTextAlignment(k, c.align);
        list->setColumnWidth(k, c.width);
        // A width of 0 hides the column.
        list->setColumnHidden(k, c.width == 0);
    }
    // Without stretching, the last column keeps its given width.
    list->header()->setStretchLastSection(false);
}

QTreeWidgetItem* list_row(const QTreeWidget* list, const QStringList& texts) {
    auto* item = new QTreeWidgetItem(texts);
    for (int k = 0; k < texts.size(); ++k)
        item->setTextAlignment(k, Qt::Alignment(list->headerItem()->textAlignment(k)));
    return item;
}

void listview_set_row_color(QTreeWidget* list, int row, const QColor& text, const QColor& background) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    if (!item) return;
    // Installed once, on the first colour set for the list.
    if (!dynamic_cast<RowColorDelegate*>(list->itemDelegate())) list->setItemDelegate(new RowColorDelegate(list));
    item->setData(0, kRowTextRole, text);
    item->setData(0, kRowBackgroundRole, background);
}

QColor listview_row_background(const QTreeWidget* list, int row) {
    const QTreeWidgetItem* item = list->topLevelItem(row);
    // No such row, or a row with no colour, gives an invalid QColor.
    return item ? item->data(0, kRowBackgroundRole).value<QColor>() : QColor();
}

void listview_clear_row_colors(QTreeWidget* list) {
    for (int row = 0, n = list->topLevelItemCount(); row < n; ++row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        // Rows without a colour are skipped.
        if (!item->data(0, kRowTextRole).isValid()) continue;
        item->setData(0, kRowTextRole, QVariant());
        item->setData(0, kRowBackgroundRole, QVariant());
    }
}

}  // namespace shell
