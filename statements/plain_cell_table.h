#pragma once
// A cell table in memory: the statement cells without a grid, for the
// window-free callers of the formula walk.
#include <QString>

#include <vector>

#include "statements/report_formula.h"

namespace statements {

class PlainCellTable : public CellTable {
public:
    PlainCellTable(int rows, int columns) : rows_(rows), columns_(columns), cells_(size_t(rows) * size_t(columns)) {}

    int row_count() const override { return rows_; }
    int column_count() const override { return columns_; }
    QString text(int row, int column) const override {
        return inside(row, column) ? cells_[index(row, column)] : QString();
    }
    void set_text(int row, int column, const QString& text) override {
        if (inside(row, column)) cells_[index(row, column)] = text;
    }

private:
    bool inside(int row, int column) const { return row >= 1 && row <= rows_ && column >= 1 && column <= columns_; }
    size_t index(int row, int column) const { return size_t(row - 1) * size_t(columns_) + size_t(column - 1); }

    int rows_, columns_;
    std::vector<QString> cells_;
};

}  // namespace statements
