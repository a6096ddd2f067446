#pragma once
#include <string>

namespace cape {

// Opens an address with the desktop's default handler (xdg-open). The address is passed as one
// argument to the opener, never through a shell. Returns false when the opener cannot start.
bool OpenWithDefaultHandler(const std::string& url);

}  // namespace cape
