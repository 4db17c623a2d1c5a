#pragma once
// The busy picture the main window shows while it works; other windows show
// the same one while they fill their contents.
#include <QPixmap>

namespace shell {

QPixmap busy_picture();

}  // namespace shell
