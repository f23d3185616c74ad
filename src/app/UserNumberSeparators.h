#pragma once
#include "support/SizeText.h"

namespace torvik::app {

// The thousands and decimal separators of the user's locale; "," and "."
// where the system gives none.
NumberSeparators UserNumberSeparators();

} // namespace torvik::app
