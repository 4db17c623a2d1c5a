#pragma once
// A saved workbook's first sheet read back for export tests: every cell with
// a value by its name ("A1" → text; shared strings resolved, numbers as their
// number format shows them: "#,##0.00" gives "1,234.50", "0.00" "1234.50",
// General the shortest form).
#include <QString>

#include <map>

namespace testsupport {

// Unpacks `xlsx` into the folder `scratch` and reads its first sheet.
std::map<QString, QString> sheet_cells(const QString& xlsx, const QString& scratch);

}  // namespace testsupport
