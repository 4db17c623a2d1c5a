#include "accounts/account_codes.h"

#include "platform/text/numbers.h"
#include "shell/db_access.h"

namespace accounts {
namespace {

// Where each group ends in a code: levels 0 to 3.
constexpr std::array<int, kCodeBoxCount> kGroupEnd{4, 7, 10, 13};

int group_start(int group) { return group == 0 ? 0 : kGroupEnd[group - 1]; }
int group_width(int group) { return kGroupEnd[group] - group_start(group); }

// The group whose end is the code's length; -1 for a length that is none.
int last_group_of(const QString& code) {
    for (int g = 0; g < kCodeBoxCount; ++g)
        if (code.size() == kGroupEnd[g]) return g;
    return -1;
}

QString group_of(const QString& code, int group) { return code.mid(group_start(group), group_width(group)); }

// The boxes showing `upper`'s groups before `group`, `text` in box `group`
// (highlighted), and the deeper boxes disabled.
CodeBoxes boxes_up_to(const QString& upper, int group, const QString& text, bool lock_upper) {
    CodeBoxes b;
    for (int g = 0; g < group; ++g) {
        b.text[g] = group_of(upper, g);
        b.enabled[g] = !lock_upper;
    }
    b.text[group] = text;
    b.highlighted = group;
    for (int g = group + 1; g < kCodeBoxCount; ++g) b.enabled[g] = false;
    return b;
}

// The group `group` of the code read as a number plus one. The sum is taken
// on the whole code and only the group's characters are kept, so a carry
// never reaches the parent's digits; a top-level code takes the whole sum
// (9999 is followed by 10000).
QString next_group(const QString& code, int group) {
    const QString sum = platform::text::number_to_text(platform::text::leading_number(code) + 1);
    return group == 0 ? sum : group_of(sum, group);
}

// The proposal after the highest code among the new account's siblings.
CodeBoxes after_highest(const QString& highest, int lowest_group, bool lock_upper) {
    const int g = last_group_of(highest);
    if (g < lowest_group) return {};
    return boxes_up_to(highest, g, next_group(highest, g), lock_upper);
}

}  // namespace

CodeBoxes sibling_code_boxes(const QString& highest_sibling) { return after_highest(highest_sibling, 0, false); }

std::optional<CodeBoxes> child_code_boxes(const std::optional<QString>& highest_child, const QString& parent_code) {
    if (highest_child) return after_highest(*highest_child, 1, true);
    const int g = last_group_of(parent_code);
    if (g == kCodeBoxCount - 1) return std::nullopt;
    if (g < 0) return CodeBoxes{};
    return boxes_up_to(parent_code, g + 1, QStringLiteral("001"), true);
}

CodeBoxes existing_code_boxes(const QString& code) {
    const int g = last_group_of(code);
    if (g < 0) return {};
    return boxes_up_to(code, g, group_of(code, g), false);
}

QString joined_code(const std::array<QString, kCodeBoxCount>& boxes) {
    QString code;
    for (const QString& box : boxes) code += box.trimmed();
    return code;
}

std::optional<QString> highest_child_code(platform::db::Connection& c, const QString& parent,
                                          const QString& account_class) {
    shell::Recordset rs(c);
    shell::open_recordset_sql(
        rs, QStringLiteral("select 科目代码 from 会计科目 where 上级科目=? and 科目分类=? order by 科目代码 desc"),
        {parent, account_class});
    if (rs.eof()) return std::nullopt;
    QString code;
    rs.read_text(QStringLiteral("科目代码"), code);
    return code;
}

QString account_code(platform::db::Connection& c, const QString& full_name) {
    shell::Recordset rs(c);
    shell::open_recordset_sql(rs, QStringLiteral("select 科目代码 from 会计科目 where 科目名称=?"), {full_name});
    QString code;
    rs.read_text(QStringLiteral("科目代码"), code);
    return code;
}

}  // namespace accounts
