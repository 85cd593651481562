#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <optional>

// Names and texts as the camera's card commands carry them: Latin-1 bytes inside double
// quotes, on one command line. What cannot travel that way is said, never quietly changed
// into something else ("?" for a character Latin-1 lacks).
class CardText
{
    Q_DECLARE_TR_FUNCTIONS(CardText)

public:
    // What the user typed into `field` ("The new name"), as the camera takes it. A double
    // quote would end the argument early and a control character (a pasted line break above
    // all) the command, so these become underscores: the fields are single lines. A character
    // Latin-1 lacks cannot be sent at all: nothing then, and `problem` names each such one.
    static std::optional<QByteArray> fromTyped(const QString& text, const QString& field, QString* problem);

    // Why the entry of this listed name cannot be named in a command (a double quote or a
    // control character in it), as a message; empty when it can.
    static QString unsendableName(const QByteArray& name);
};
