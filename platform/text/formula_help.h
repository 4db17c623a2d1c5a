#pragma once
// The help text of the report formula language, shown by the statements
// window's formula help and by the table editor's; kept once, here.
#include <QString>

namespace platform::text {

QString report_formula_help_text();

}  // namespace platform::text
