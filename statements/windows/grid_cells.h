#pragma once
// The cells of a grid data source as the formula walk sees them.
#include "platform/grid/data_source.h"
#include "statements/report_formula.h"

namespace statements {

class GridCells : public CellTable {
public:
    explicit GridCells(platform::grid::DataSource& ds) : ds_(ds) {}
    int row_count() const override { return ds_.row_count(); }
    int column_count() const override { return ds_.column_count(); }
    QString text(int row, int column) const override { return ds_.text(row, column); }
    void set_text(int row, int column, const QString& text) override {
        if (ds_.contains(row, column)) ds_.set_text(row, column, text);
    }

private:
    platform::grid::DataSource& ds_;
};

}  // namespace statements
