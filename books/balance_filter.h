#pragma once
// The filter of the account balance table: which accounts, which classes,
// which column groups. The condition on the classes is SQL text made only of
// the fixed class names, never of typed text.
#include <QString>
#include <QStringList>

#include <array>

namespace books {

// The five account classes in their order.
inline constexpr int kAccountClasses = 5;
const std::array<QString, kAccountClasses>& account_class_names();  // 资产类, 负债类, 权益类, 成本类, 损益类

// The text that stands for every account.
inline const QString kAllAccounts = QStringLiteral("[全部]");

struct ClassFilter {
    QString condition;  // "(科目分类='资产类' or 科目分类='负债类')"; "()" with no class
    QString path;       // "/资产类/负债类"; "" with no class
};
// The condition and path of the ticked classes, in the classes' order.
ClassFilter class_filter(const std::array<bool, kAccountClasses>& ticked);

// Every account wants at least one class; a single account wants none.
bool balance_filter_refused(const QString& account, const std::array<bool, kAccountClasses>& ticked);

// The two columns (debit and credit) of the balance table that each display
// group fills, groups in the order 年初数, 本月期初余额, 本月发生额, 本年累计发生额.
inline constexpr std::array<int, 4> kDisplayGroupFirstColumn = {3, 5, 7, 9};

}  // namespace books
