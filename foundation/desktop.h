// Desktop services for windows: starting a program, opening a document. (A folder or a file
// is asked for in the kit's own spoken window, ui/file_chooser_dialog.h.)
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace tobira {

enum class WaitMode {
    None = 0,      // start and return
    Started = 1,   // until the process runs
    Finished = 2,  // until it ends
    Polling = 3,   // until it ends, calling progress every second and keeping windows responsive
};

// Called with the elapsed milliseconds while polling; returning false stops the program.
using ProcessProgress = std::function<bool(qint64 elapsedMs)>;

// False when the program cannot be started or was stopped by the progress callback.
bool startProgram(const QString& program, const QStringList& arguments, WaitMode wait,
                  const ProcessProgress& progress = {});
// Opens the file with the desktop's default program for it.
bool openDocument(const QString& path);

} // namespace tobira
