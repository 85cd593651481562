#pragma once

#include "common/errorbox.h"

#include <QString>

#include <functional>

// How a card command that failed is told: what did not happen and to which entry, the
// camera's reason in its own words, and what the user can do about it.
namespace CardFailure {

// `outcome` says what did not happen ("README.TXT was not deleted."), `reason` is the
// camera's message for `code`.
ErrorText text(const QString& outcome, int code, const QString& reason);
// What the user can do about a failure with this code; empty when there is nothing to say.
QString advice(int code);
// text() for that outcome, as the window's failure boxes take it.
std::function<ErrorText(int code, const QString& reason)> wording(const QString& outcome);
// A name as a message shows it: an empty one as a pair of quotes.
QString shownName(const QString& name);

} // namespace CardFailure
