/*
 * Builds the editor's command table once, applies the block commands to a data source and words
 * the messages around them. table_commands gives the fixed list that find_table_command searches
 * by caption. The window takes a command's operation and value and, for block operations, passes
 * them with the selected block to apply_to_block. A row or column deletion returns the cells whose
 * formulas lost their lines, and lost_references_text turns those cells into the warning.
 * status_text, the font helpers and convert_cells each read or rewrite the data source on their
 * own.
 */
#include "tableedit/windows/table_commands.h"

#include <QHash>
#include <QSignalBlocker>
#include <QStringList>

#include "platform/text/conversion.h"
#include "platform/text/formula_terms.h"

namespace tableedit {

using platform::grid::Block;
using platform::grid::CellPosition;
using platform::grid::DataSource;

const std::vector<TableCommand>& table_commands() {
    using M = Mark;
    using O = Operation;
    // The lambda builds the static on the first call only. The vector is never changed afterwards,
    // so the returned reference stays valid, and so do the pointers find_table_command hands out.
    static const std::vector<TableCommand> commands = [] {
        std::vector<TableCommand> c;
        auto add = [&](const char* caption, Mark mark, Operation op, int value = 0) {
            c.push_back({QString::fromUtf8(caption), mark, op, value});
        };
        const char* alignments[] = {"&1.上左", "&2.上中", "&3.上右", "&4.中左", "&5.中中",
                                    "&6.中右", "&7.下左", "&8.下中", "&9.下右", "&A.缩放图片",
                                    "&B.居中图片", "&C.缩放居中图片", "&D.平铺图片", "&E.缩放平铺图片"};
        // Alignment values run from 1 to 14 in list order, so 上左 is 1 and 缩放平铺图片 is 14.
        for (int i = 0; i < 14; ++i) add(alignments[i], M::first, O::alignment, i + 1);
        // The line values are sums of the single lines added below. The border's 15 is left 1 +
        // top 2 + right 4 + bottom 8, and all lines' 63 also adds horizontal 16 and vertical 32.
        add("&A.添加边框", M::first, O::add_lines, 15);
        add("&L.添加全部表格线", M::first, O::add_lines, 63);
        add("&H.添加水平表格线", M::first, O::add_lines, 16);
        add("&V.添加垂直表格线", M::first, O::add_lines, 32);
        add("&1.添加单斜线", M::first, O::add_lines, 64);
        add("&2.添加双斜线", M::first, O::add_lines, 128);
        add("&3.添加交叉线", M::first, O::add_lines, 256);
        add("添加上边线", M::first, O::add_lines, 2);
        add("添加下边线", M::first, O::add_lines, 8);
        add("添加左边线", M::first, O::add_lines, 1);
        add("添加右边线", M::first, O::add_lines, 4);
        // Clearing uses the same sums: 48 is horizontal 16 + vertical 32, and 448 is single 64 +
        // double 128 + cross 256.
        add("&R.清除内部表格线", M::first, O::remove_lines, 48);
        add("&B.清除斜线或交叉线", M::first, O::remove_lines, 448);
        add("&C.清除所有表格线", M::first, O::remove_lines, 63);
        const char* inputs[] = {"&1.通常型", "&2.字节型",   "&3.短整数型", "&4.整数型",     "&5.长整数型",
                                "&6.小数型", "&7.双精度小数型", "&8.逻辑型", "&9.日期时间型"};
        // Input types are numbered from 0, so 通常型 is 0 and 日期时间型 is 8.
        for (int i = 0; i < 9; ++i) add(inputs[i], M::first, O::input_type, i);
        add("&T.文本型", M::first, O::cell_type, 10);
        add("&F.图片文件名型", M::first, O::cell_type, 2);
        add("&P.图片数据型", M::first, O::cell_type, 3);
        add("&1.置为只读", M::first, O::read_only, 1);
        add("&2.取消只读", M::first, O::read_only, 0);
        add("&3.密码方式输入", M::first, O::password, 1);
        add("&4.取消密码方式", M::first, O::password, 0);
        add("&E.清空", M::first, O::clear);
        add("&M.组合", M::first, O::merge);
        add("&L.分解", M::first, O::split);
        add("&T.剪切", M::first, O::cut);
        add("&C.复制", M::no, O::copy);
        add("&V.粘贴", M::first, O::paste);
        add("&I.插入行", M::first, O::insert_row);
        add("&L.插入列", M::first, O::insert_column);
        add("&R.删除行", M::first, O::delete_rows);
        add("&O.删除列", M::first, O::delete_columns);
        add("&H.置行高", M::after, O::row_height);
        add("&W.置列宽", M::after, O::column_width);
        add("&E.置表头行数", M::first, O::heading_rows);
        add("&B.置表头列数", M::first, O::heading_columns);
        add("&R.边距", M::first, O::margin);
        add("&D.写入图片数据", M::first, O::picture_data);
        add("&1. 50%", M::no, O::zoom, 50);
        add("&2. 100%", M::no, O::zoom, 100);
        add("&3. 200%", M::no, O::zoom, 200);
        add("&4. 等宽", M::no, O::zoom_to_width);
        add("&U.打印设置", M::when_confirmed, O::page_setup);
        add("&P.打印", M::when_confirmed, O::print);
        add("&V.打印预览", M::no, O::preview);
        return c;
    }();
    return commands;
}

const TableCommand* find_table_command(const QString& caption) {
    // A linear search that returns the first command whose caption is equal, access-key prefix
    // included.
    for (const TableCommand& c : table_commands())
        if (c.caption == caption) return &c;
    return nullptr;
}

std::vector<CellPosition> apply_to_block(DataSource& ds, const Block& b, Operation operation, int value) {
    switch (operation) {
    case Operation::alignment: ds.set_alignment(b, value); break;
    case Operation::add_lines: ds.add_lines(b, value); break;
    case Operation::remove_lines: ds.remove_lines(b, value); break;
    case Operation::input_type: ds.set_input_type(b, value); break;
    case Operation::cell_type: ds.set_cell_type(b, value); break;
    case Operation::read_only: ds.set_cells_read_only(b, value != 0); break;
    case Operation::password: ds.set_password(b, value != 0); break;
    case Operation::clear: ds.clear_contents(b); break;
    case Operation::merge: ds.merge(b); break;
    // Splitting uses only the block's top-left cell, whatever the block's size.
    case Operation::split: ds.split(b.row, b.column); break;
    // Inserting adds exactly one line, before the block's top row or left column, however many
    // lines are selected.
    case Operation::insert_row: platform::grid::insert_template_rows(ds, b.row, 1); break;
    case Operation::insert_column: platform::grid::insert_template_columns(ds, b.column, 1); break;
    // Only the two deletions return cells. Every other case ends at the empty vector, including
    // the operations that the default leaves to the window.
    case Operation::delete_rows: return platform::grid::delete_template_rows(ds, b.row, b.rows);
    case Operation::delete_columns: return platform::grid::delete_template_columns(ds, b.column, b.columns);
    case Operation::row_height: ds.set_row_height(b.row, b.rows, value); break;
    case Operation::column_width: ds.set_column_width(b.column, b.columns, value); break;
    case Operation::heading_rows: ds.set_heading_rows(value); break;
    case Operation::heading_columns: ds.set_heading_columns(value); break;
    case Operation::margin: ds.set_margin(b, value); break;
    default: break;
    }
    return {};
}

QString lost_references_text(const std::vector<CellPosition>& cells, bool rows) {
    // A long list is cut: the first cells show where to look.
    constexpr size_t kListed = 10;
    QStringList listed;
    // With 12 cells, the first 10 are listed and the text ends with 等12个单元格, which gives the full
    // count rather than the remainder.
    for (size_t i = 0; i < cells.size() && i < kListed; ++i)
        listed << QStringLiteral("第%1行第%2列").arg(cells[i].row).arg(cells[i].column);
    QString where = listed.join(QStringLiteral("、"));
    if (cells.size() > kListed) where += QStringLiteral("等%1个单元格").arg(cells.size());
    return QStringLiteral("以下单元格的公式引用了被删除的%1：%2。\n这些引用已改为 %3，生成报表时这些单元格及求和中含有它们的合计都显示为公式错误，请修改公式。")
        .arg(rows ? QStringLiteral("行") : QStringLiteral("列"), where, platform::text::kDeletedReference);
}

QString status_text(const DataSource& ds, const Block& b) {
    QString text = QStringLiteral("第%1行，第%2列；").arg(b.row).arg(b.column);
    if (b.rows > 1 || b.columns > 1) text += QStringLiteral("选中%1行%2列；").arg(b.rows).arg(b.columns);
    qint64 height = 0, width = 0;
    // The sums are kept in qint64, so long runs of rows or columns cannot overflow int.
    for (int r = b.row; r <= b.last_row(); ++r) height += ds.row_height(r);
    for (int c = b.column; c <= b.last_column(); ++c) width += ds.column_width(c);
    // Both sums are divided by ten for the millimetre figure, width first. Columns summing 254 and
    // a row of 60 give 尺寸：25.4x6mm.
    return text + QStringLiteral("尺寸：%1x%2mm")
                      .arg(QString::number(width / 10.0, 'g', 13), QString::number(height / 10.0, 'g', 13));
}

// points * 10 is an int before it is divided by the double, and the cast truncates. For example,
// 12 points give 120 / 2.8368 = 42.3, so 42.
int font_size_from_points(int points) { return int(points * 10 / 2.8368); }

int font_style_code(bool bold, bool italic, bool underline, bool strikeout) {
    return (bold ? 1 : 0) + (italic ? 2 : 0) + (underline ? 4 : 0) + (strikeout ? 8 : 0);
}

void convert_cells(DataSource& ds, int code) {
    // Templates repeat their texts: each distinct text is converted once.
    QHash<QString, QString> done;
    // The data source's signals stay blocked for the whole loop, so no set_text notifies the
    // views; the single redraw at the end stands in for them.
    const QSignalBlocker quiet(ds);
    for (int r = 1; r <= ds.row_count(); ++r)
        for (int c = 1; c <= ds.column_count(); ++c) {
            const QString text = ds.text(r, c);
            // Empty cells are skipped. A cell is written only when its converted text differs, so
            // unchanged cells are left untouched.
            if (text.isEmpty()) continue;
            auto it = done.constFind(text);
            if (it == done.cend()) it = done.insert(text, platform::text::convert_by_code(text, code));
            if (*it != text) ds.set_text(r, c, *it);
        }
    ds.redraw();
}

}  // namespace tableedit
