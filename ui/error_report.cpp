#include "ui/error_report.h"

#include <filesystem>
#include <new>
#include <stdexcept>

namespace tobira {

namespace {

constexpr const char* kCannotContinue = "操作を続けられませんでした。";

} // namespace

ErrorReport errorReport(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return {kErrorCaption, "メモリが足りないため、操作を続けられませんでした。"};
    } catch (const std::filesystem::filesystem_error& e) {
        // The library's text is English: say what failed and on which file in our words.
        return {kErrorCaption, std::string("ファイルを操作できませんでした。") + kCannotContinue +
                                   "\r\n" + e.path1().string() + " (" + e.code().message() + ")"};
    } catch (const std::runtime_error& e) {
        // The program's own errors carry a sentence for the user naming the file, folder or
        // value; the engine's text is inside it.
        const std::string what = e.what();
        return {kErrorCaption, what.empty() ? std::string(kCannotContinue) : what};
    } catch (const std::exception& e) {
        return {kErrorCaption, std::string("プログラム内部のエラーのため、") + kCannotContinue +
                                   "\r\n(" + e.what() + ")"};
    } catch (...) {
        return {kErrorCaption, std::string("プログラム内部のエラーのため、") + kCannotContinue};
    }
}

} // namespace tobira
