#include "shell/windows/window_openers.h"

#include <QHash>

namespace shell {
namespace {
QHash<QString, WindowOpener>& openers() {
    static QHash<QString, WindowOpener> table;
    return table;
}
Modality requested = Modality::as_designed;
}  // namespace

void set_window_opener(const QString& window, WindowOpener opener) {
    if (opener)
        openers().insert(window, std::move(opener));
    else
        openers().remove(window);
}

void clear_window_openers() { openers().clear(); }

bool open_window(const QString& window, QWidget* owner, Modality how) {
    // A copy: the opener may install or remove openers while it runs.
    const WindowOpener opener = openers().value(window);
    if (!opener) return false;
    // Openers may open further windows by name: each sees its own request.
    const Modality outer = requested;
    requested = how;
    opener(owner);
    requested = outer;
    return true;
}

Modality requested_modality() { return requested; }

}  // namespace shell
