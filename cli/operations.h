#pragma once

#include "binding.h"

#include <QList>
#include <QString>

// A friendly verb of the client, or a library operation run with `call`.
enum class Group { Verb, Library };

// Whether the client connects around the operation (begin before it, end after it), the
// operation makes the connection itself (begin: no begin before it, end after it), or it
// needs no camera at all (no port is opened).
enum class Session { Connected, Connecting, Offline };

struct Operation
{
    Group group;
    const char* name;
    Binding binding;
    const char* summary;
    Session session;
    // More about it for its own help, after the summary; may be null.
    const char* details = nullptr;
};

// The one table of everything the client runs. Rows of one group may share a name when their
// parameter counts differ (the library's overloads).
const QList<Operation>& operations();
QList<const Operation*> findOperations(Group group, const QString& name);
