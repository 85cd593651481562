#pragma once

// How a command line reaches one library operation: the parameters it takes (derived from the
// operation's own signature), and a call that converts the parsed arguments, runs the
// operation on the global camera and turns its result into text.

#include "globals.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <limits>
#include <type_traits>
#include <utility>

enum class ArgumentKind { Int, Long, String };

struct Parameter
{
    const char* name;
    ArgumentKind kind;
    qint64 minimum;
    qint64 maximum;
};

// One parsed argument: a number, or the bytes of a string parameter.
struct Argument
{
    qint64 number = 0;
    QByteArray text;
};
using Arguments = QList<Argument>;

// What an operation left: its result (negative on failure) and what to print for it.
struct Outcome
{
    int result = 0;
    QByteArray text;
};

struct Binding
{
    QList<Parameter> parameters;
    // Runs on the device thread; the arguments match the parameters.
    std::function<Outcome(const Arguments&)> invoke;
};

// The text printed for a successful int result.
using ResultPrinter = QByteArray (*)(int result);
QByteArray printNothing(int result);
QByteArray printNumber(int result);
QByteArray printFirmwareVersion(int result);

// Parses one word of the command line for a parameter; the problem when it does not fit.
bool parseArgument(const Parameter& parameter, const QString& word, Argument* argument, QString* problem);
QString kindName(ArgumentKind kind);

namespace bindingdetail {

template <typename T>
Parameter parameterFor(const char* name)
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, const char*>) {
        return {name, ArgumentKind::String, 0, 0};
    } else {
        static_assert(std::is_integral_v<U>, "an operation's arguments are integers or strings");
        constexpr bool wide = sizeof(U) > sizeof(int) || std::is_same_v<U, long> || std::is_same_v<U, unsigned long>;
        constexpr qint64 high = std::numeric_limits<U>::max() > std::numeric_limits<qint64>::max()
            ? std::numeric_limits<qint64>::max()
            : qint64(std::numeric_limits<U>::max());
        return {name, wide ? ArgumentKind::Long : ArgumentKind::Int, qint64(std::numeric_limits<U>::min()), high};
    }
}

template <typename T>
T argumentAs(const Argument& argument)
{
    if constexpr (std::is_same_v<std::remove_cv_t<T>, const char*>)
        return argument.text.constData();
    else
        return static_cast<T>(argument.number);
}

template <typename... P, std::size_t... I>
int invokeWith(int (Tarsic4::*method)(P...), const Arguments& arguments, std::index_sequence<I...>)
{
    return (Tarsic.*method)(argumentAs<P>(arguments[I])...);
}

} // namespace bindingdetail

// An operation with integer and string arguments and an int result, printed by `print` when
// it is not negative. One name per argument, for the usage text.
template <typename... P, typename... Names>
Binding call(int (Tarsic4::*method)(P...), ResultPrinter print, Names... names)
{
    static_assert(sizeof...(P) == sizeof...(Names), "one name per argument");
    Binding binding;
    binding.parameters = {bindingdetail::parameterFor<P>(names)...};
    binding.invoke = [method, print](const Arguments& arguments) {
        const int result = bindingdetail::invokeWith(method, arguments, std::index_sequence_for<P...>{});
        return Outcome{result, result < 0 ? QByteArray() : print(result)};
    };
    return binding;
}
