/*
 * Reads the user's locale separators, keeping only the first character of each, with fallbacks.
 */
#include "app/UserNumberSeparators.h"

#include "platform/win32/Win32Locale.h"

namespace torvik::app {

NumberSeparators UserNumberSeparators() {
    return {win32::UserLocaleText(LOCALE_STHOUSAND, L",").front(),
            win32::UserLocaleText(LOCALE_SDECIMAL, L".").front()};
}

} // namespace torvik::app
