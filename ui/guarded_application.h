// The last net under the window kit's guard: an error that escapes an event handler anyway is
// reported, and the program goes on instead of ending.
#pragma once

#include <QApplication>
#include <exception>
#include <functional>

namespace tobira {

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    // Called with an error no window caught; none set: the error is written to stderr.
    void setErrorHandler(std::function<void(std::exception_ptr)> handler) { handler_ = std::move(handler); }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    std::function<void(std::exception_ptr)> handler_;
};

} // namespace tobira
