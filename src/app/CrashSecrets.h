#pragma once
#include <string>
#include <vector>

namespace torvik::app {

// The passwords the user typed in this run, so that no crash report carries
// them: the login panel remembers every password it hands out. Any thread.
void RememberSecret(const std::wstring& secret);
std::vector<std::wstring> RememberedSecrets();

} // namespace torvik::app
