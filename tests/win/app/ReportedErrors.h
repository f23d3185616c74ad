#pragma once
#include <string>
#include <vector>

#include "app/Window.h"

namespace torvik::wintest {

// Whatever the application's error handling is given while it lives (a
// failure a window procedure caught, among others).
class ReportedErrors {
public:
    ReportedErrors() : previous_(app::SetErrorSink(Capture)) { Texts().clear(); }
    ~ReportedErrors() { app::SetErrorSink(previous_); }
    ReportedErrors(const ReportedErrors&) = delete;
    ReportedErrors& operator=(const ReportedErrors&) = delete;
    static std::vector<std::wstring>& Texts() {
        static std::vector<std::wstring> reported;
        return reported;
    }

private:
    static void Capture(const std::wstring& text) { Texts().push_back(text); }
    app::ErrorSink previous_;
};

} // namespace torvik::wintest
