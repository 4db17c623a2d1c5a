#pragma once
// Windows of the later subsystems (chart of accounts, vouchers, books, ...)
// are opened from the shell's menus, toolbar, sidebar and login, but their
// modules build on the shell, not the other way round. Each subsystem
// installs an opener per window when the program is assembled; the shell
// opens a window by its name (the window's Chinese caption or class name).
#include <QString>
#include <functional>

class QWidget;

namespace shell {

using WindowOpener = std::function<void(QWidget* owner)>;

// Installs (or, with an empty opener, removes) the opener of `window`.
void set_window_opener(const QString& window, WindowOpener opener);

// Removes every opener (tests start from a program with none installed).
void clear_window_openers();

// Installs the openers of the shell's own windows that other subsystems open
// by name (打印设置). The program calls it before any other installer.
void install_window_openers();

// How a command asks for a window that it opens modally from one place and
// not modally from another (the journal: modal from the menu, not modal from
// the sidebar). Most windows have one way of opening and ignore it.
enum class Modality { as_designed, modal, modeless };

// Runs the opener of `window`; false when none is installed, in which case
// nothing happens (the window belongs to a part of the program not built in).
// `owner` null opens it without owner.
bool open_window(const QString& window, QWidget* owner, Modality how = Modality::as_designed);

// While an opener runs: how its command asked for the window.
Modality requested_modality();

}  // namespace shell
