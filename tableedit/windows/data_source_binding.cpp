/*
 * Records the name even when it is unknown, calls its connector if there is one, and always emits
 * source_changed, with null too.
 */
#include "tableedit/windows/data_source_binding.h"

namespace tableedit {

bool DataSourceBinding::set_provider_name(const QString& name) {
    provider_name_ = name;
    const auto it = providers_.find(name);
    source_ = it == providers_.end() ? nullptr : it->second();
    emit source_changed(source_);
    return source_ != nullptr;
}

}  // namespace tableedit
