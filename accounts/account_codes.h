#pragma once
// Account codes: texts of digits in up to four groups of 4, 3, 3 and 3, one
// group per level, so a top-level account has 4 characters and accounts one,
// two and three levels down have 7, 10 and 13. A child's code is its parent's
// code followed by its own group. Codes are not keys (the full name is): they
// are proposed here, then edited freely in four boxes, one group each.
//
// Proposals: a further sibling takes the highest code among its siblings of
// the same parent and class plus one, of which only its own group is used
// (after 1001999 comes 1001 000: no carry into the parent's digits); a first
// child takes its parent's code followed by "001".
#include <QString>

#include <array>
#include <optional>

namespace platform::db {
class Connection;
}

namespace accounts {

inline constexpr int kCodeBoxCount = 4;

// What the four code boxes show: their texts, which can be edited, and the
// box of the proposed or shown group (drawn on white), -1 for none.
struct CodeBoxes {
    std::array<QString, kCodeBoxCount> text;
    std::array<bool, kCodeBoxCount> enabled{true, true, true, true};
    int highlighted = -1;

    bool operator==(const CodeBoxes&) const = default;
};

// A further sibling after the highest sibling code (empty: there is none).
// The upper groups are copied and stay editable. A code of no group length,
// or none, leaves every box empty and editable.
CodeBoxes sibling_code_boxes(const QString& highest_sibling);

// A new child: after the highest child code when the parent has a child of
// the class (a code of no group length below the first leaves the boxes
// empty), else the parent's code followed by "001". The parent's groups are
// locked. Nothing when a first child would need a fifth group (the parent's
// code has 13 characters).
std::optional<CodeBoxes> child_code_boxes(const std::optional<QString>& highest_child, const QString& parent_code);

// An account's own code split into its groups, its last group highlighted and
// every upper group editable; a code of no group length is not shown.
CodeBoxes existing_code_boxes(const QString& code);

// The code as saved: the trimmed texts of the boxes joined in order.
QString joined_code(const std::array<QString, kCodeBoxCount>& boxes);

// The highest 科目代码 (text order) among the accounts under `parent` (empty:
// the top level) in the class; nothing when there is no such account.
std::optional<QString> highest_child_code(platform::db::Connection& c, const QString& parent,
                                          const QString& account_class);

// 科目代码 of the account with exactly this full name (the first such row);
// empty when there is none.
QString account_code(platform::db::Connection& c, const QString& full_name);

}  // namespace accounts
