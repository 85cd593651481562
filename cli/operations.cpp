#include "operations.h"

namespace {
Operation verb(const char* name, Binding binding, const char* summary)
{
    return {Group::Verb, name, std::move(binding), summary, Session::Connected};
}

Operation library(const char* name, Binding binding, const char* summary, Session session = Session::Connected)
{
    return {Group::Library, name, std::move(binding), summary, session};
}
} // namespace

const QList<Operation>& operations()
{
    static const QList<Operation> table = {
        verb("version", call(&Tarsic4::getVersion, printFirmwareVersion),
             "print the camera's firmware version, e.g. 1.02"),
        verb("reset", call(&Tarsic4::resetSystem, printNothing), "reset the camera and negotiate the link again"),
        verb("sleep-lightly", call(&Tarsic4::sleepLightly, printNothing), "put the camera into light sleep"),
        verb("sleep-deeply", call(&Tarsic4::sleepDeeply, printNothing), "put the camera into deep sleep"),
        verb("idle", call(&Tarsic4::idleCamera, printNothing), "bring the camera to its prompt, ending any stream"),

        library("begin", call(&Tarsic4::begin, printNothing), "reset and identify the camera, negotiate the link",
                Session::Connecting),
        library("end", call(&Tarsic4::end, printNothing), "end the connection"),
        library("getVersion", call(&Tarsic4::getVersion, printNumber), "firmware version, major * 100 + minor"),
        library("resetSystem", call(&Tarsic4::resetSystem, printNothing), "reset the camera and connect again"),
        library("sleepDeeply", call(&Tarsic4::sleepDeeply, printNothing), "put the camera into deep sleep"),
        library("sleepLightly", call(&Tarsic4::sleepLightly, printNothing), "put the camera into light sleep"),
        library("idleCamera", call(&Tarsic4::idleCamera, printNothing), "bring the camera to its prompt"),
    };
    return table;
}

QList<const Operation*> findOperations(Group group, const QString& name)
{
    QList<const Operation*> found;
    for (const Operation& operation : operations()) {
        if (operation.group == group && name == QLatin1String(operation.name))
            found.append(&operation);
    }
    return found;
}
