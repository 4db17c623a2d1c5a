/*
 * Loads Qt's Chinese translation file into the application once. The translator is tagged by
 * object name, so a later call finds it and returns true without loading again.
 */
#include "platform/ui/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform::ui {

bool install_qt_translations() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    const QString name = QStringLiteral("qtbase_zh_CN");
    if (app->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly)) return true;
    auto* translator = new QTranslator(app);
    translator->setObjectName(name);
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        // A translator that failed is deleted, so the lookup above never mistakes it for an
        // installed one.
        delete translator;
        return false;
    }
    return true;
}

}  // namespace platform::ui
