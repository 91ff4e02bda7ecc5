// Qt's own windows (the print dialog, its messages, the standard buttons) in Japanese.
#pragma once

namespace tobira {

// Loads Qt's Japanese translations from Qt's translations folder (Debian's
// qt6-translations-l10n puts qtbase_ja.qm there) into the running application; once per run.
// False when they are not installed: Qt's windows then stay English.
bool installQtTranslations();

} // namespace tobira
