/*
 * Wraps each event delivery: an escaping exception goes to the handler, or to stderr when none is
 * set or the handler throws, and the event then counts as not handled.
 */
#include "ui/guarded_application.h"

#include <cstdio>

namespace tobira {

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        try {
            if (handler_) {
                handler_(error);
            } else {
                std::rethrow_exception(error);
            }
        } catch (const std::exception& unreported) {
            std::fprintf(stderr, "cashbook: %s\n", unreported.what());
        } catch (...) {
            std::fprintf(stderr, "cashbook: unknown error\n");
        }
        return false;
    }
}

} // namespace tobira
