#pragma once
// Qt's own texts (file and print-preview dialogs, the standard buttons of
// boxes) in Chinese, as the rest of the program speaks, whatever the locale
// it runs in.

namespace platform::ui {

// Loads Qt's Chinese translations (qtbase_zh_CN.qm from Qt's translations
// folder) into the running application, once; false when the file cannot
// be loaded, and Qt's texts stay English. Call after the QApplication exists.
bool install_qt_translations();

}  // namespace platform::ui
