#pragma once
// Where the small dialogs take their texts from. The application hands its
// language table down at start; this layer knows nothing above it.

#include <QString>

#include <string_view>

namespace corvexa {

class CLangIni;

// The table used when a dialog is given none; null for none. The
// application sets it while it exists.
void SetApplicationLanguage(const CLangIni* lang);
// The given table, else the application's; null when there is neither.
const CLangIni* DialogLanguage(const CLangIni* given);
// The text of (section, key); empty when the table lacks it.
QString DialogText(const CLangIni& lang, std::u16string_view section, std::u16string_view key);

}  // namespace corvexa
