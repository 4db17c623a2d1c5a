/*
 * Turns the ticks of the balance table's filter into an SQL condition on 科目分类 and a path text,
 * both built only from the five fixed class names in their order, and decides when a filter is
 * refused.
 */
#include "books/balance_filter.h"

namespace books {

const std::array<QString, kAccountClasses>& account_class_names() {
    static const std::array<QString, kAccountClasses> names = {QStringLiteral("资产类"), QStringLiteral("负债类"),
                                                               QStringLiteral("权益类"), QStringLiteral("成本类"),
                                                               QStringLiteral("损益类")};
    return names;
}

ClassFilter class_filter(const std::array<bool, kAccountClasses>& ticked) {
    QStringList terms;
    ClassFilter f;
    for (int i = 0; i < kAccountClasses; ++i) {
        if (!ticked[size_t(i)]) continue;
        const QString& name = account_class_names()[size_t(i)];
        terms.append(QStringLiteral("科目分类='%1'").arg(name));
        f.path += u'/' + name;
    }
    // With no class ticked the join is empty, so the condition is "()" and the path stays empty.
    f.condition = u'(' + terms.join(QStringLiteral(" or ")) + u')';
    return f;
}

bool balance_filter_refused(const QString& account, const std::array<bool, kAccountClasses>& ticked) {
    if (account != kAllAccounts) return false;
    for (bool t : ticked)
        if (t) return false;
    return true;
}

}  // namespace books
