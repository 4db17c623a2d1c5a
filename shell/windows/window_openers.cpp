#include "shell/windows/window_openers.h"

#include <QHash>

namespace shell {
namespace {
QHash<QString, WindowOpener>& openers() {
    static QHash<QString, WindowOpener> table;
    return table;
}
}  // namespace

void set_window_opener(const QString& window, WindowOpener opener) {
    if (opener)
        openers().insert(window, std::move(opener));
    else
        openers().remove(window);
}

void clear_window_openers() { openers().clear(); }

bool open_window(const QString& window, QWidget* owner) {
    // A copy: the opener may install or remove openers while it runs.
    const WindowOpener opener = openers().value(window);
    if (!opener) return false;
    opener(owner);
    return true;
}

}  // namespace shell
