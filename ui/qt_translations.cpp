#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tobira {

bool installQtTranslations() {
    static QTranslator* installed = nullptr;
    if (installed != nullptr) return true;
    auto translator = new QTranslator(QCoreApplication::instance());
    // Japanese whatever the desktop's language: every other word of the program is Japanese.
    if (!translator->load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    installed = translator;
    return true;
}

} // namespace tobira
