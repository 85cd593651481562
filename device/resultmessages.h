#pragma once

// The user's message for a result code, untranslated (the window passes it through its
// translation function); nullptr for a code that has none.
const char* resultMessage(int code);
