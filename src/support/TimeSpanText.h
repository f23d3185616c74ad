#pragma once
#include <string>

namespace torvik {

// A span of time in words for a crash report: whole seconds (the fraction
// dropped) as days, hours, minutes and seconds, each part only when above
// 0 ("1d 5s"), the seconds also when nothing else is there ("0s"). A
// negative span gets "(-)" in front: "(-)1h 2m 5s", "(-)0s" for -0.5.
std::wstring TimeSpanToFreeText(double seconds);

} // namespace torvik
