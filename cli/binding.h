#pragma once

// How a command line reaches one library operation: the parameters it takes (derived from the
// operation's own signature, or listed by an adaptor), and a call that converts the parsed
// arguments, runs the operation on the global camera and prints what it delivered.

#include "globals.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <climits>
#include <functional>
#include <limits>
#include <type_traits>
#include <utility>

enum class ArgumentKind {
    Int,
    Long,
    String,
    // A path to write an image to, or "-" for standard output.
    ImageFile,
    // The name of an image format the client writes ("png", "jpg", ...).
    ImageFormat,
    // One of a fixed set of words, each standing for a number.
    Choice,
    // An option without a value: 1 when given, else 0.
    Flag,
    // Six attribute letters in the order R H S V D A, "_" for each one that is off.
    Attributes,
    // A path to read an image from, or "-" for standard input.
    ImageInput,
    // A box of pixels as X,Y,W,H: left, top, width, height.
    Box,
    // A share in percent, 0 to 100, fractions allowed ("0.5").
    Percent,
};

struct Choice
{
    const char* word;
    qint64 value;
};

struct Parameter
{
    const char* name;
    ArgumentKind kind;
    qint64 minimum;
    qint64 maximum;
    // Given as "--name VALUE" (or "--name" for a flag) anywhere after the command, or left out
    // for `fallback`; otherwise a positional argument.
    bool option = false;
    qint64 fallback = 0;
    QList<Choice> choices;
    // An option that may be given more than once; each value is kept.
    bool repeated = false;
};

// One parsed argument: a number, or the bytes of a string parameter. A repeated option has
// the text of each value in `values`, in order, and their count in `number`.
struct Argument
{
    qint64 number = 0;
    QByteArray text;
    QList<QByteArray> values = {};
};
using Arguments = QList<Argument>;

// Writes to standard output as the operation goes, so that streams and files show at once.
// False once a write failed: the operation stops there, and the client says why.
using Print = std::function<bool(const QByteArray&)>;

// What an operation left: its result (negative on failure), or a file of the client's own
// that could not be written.
struct Outcome
{
    int result = 0;
    QString fileProblem;
    // Says more than the result's own message about a failure (what to check), when set.
    QString failureText = {};
    // What a successful operation could not deliver (a listing cut at its limit), when set.
    QString incomplete = {};
    // A file the client was to read and could not, named with the reason, when set.
    QString inputProblem = {};
    // Arguments that do not fit what was read (a box outside the picture), when set.
    QString usageProblem = {};
    // What the user should know of an operation that worked, when set.
    QString note = {};
};

struct Binding
{
    // Positional parameters in order, options anywhere among them.
    QList<Parameter> parameters;
    // Runs on the device thread; one argument for each parameter.
    std::function<Outcome(const Arguments&, const Print&)> invoke;
    // What is wrong with the arguments taken together, found before the camera is asked;
    // empty when nothing is. Optional.
    std::function<QString(const Arguments&)> check = {};
};

// The text printed for a successful number result.
using ResultPrinter = QByteArray (*)(long result);
QByteArray printNothing(long result);
QByteArray printNumber(long result);
QByteArray printFirmwareVersion(long result);

// An operation's result as an Outcome: a long one that an int cannot carry keeps its sign.
Outcome outcomeOf(long result);

Parameter numberParameter(const char* name, qint64 minimum, qint64 maximum);
Parameter stringParameter(const char* name);
Parameter imageFileParameter(const char* name);
Parameter choiceParameter(const char* name, QList<Choice> choices);
Parameter numberOption(const char* name, qint64 minimum, qint64 maximum, qint64 fallback);
Parameter choiceOption(const char* name, QList<Choice> choices, qint64 fallback);
Parameter flagOption(const char* name);
Parameter imageFormatOption(const char* name);
Parameter attributesParameter(const char* name);
Parameter imageInputParameter(const char* name);
// Taken once for each time it is given.
Parameter repeatedBoxOption(const char* name);
// Left out: an empty text, for the binding's own default.
Parameter percentOption(const char* name);

// Parses one word of the command line for a parameter; the problem when it does not fit.
bool parseArgument(const Parameter& parameter, const QString& word, Argument* argument, QString* problem);
// The argument of an option that was not given.
Argument fallbackArgument(const Parameter& parameter);
QString kindName(ArgumentKind kind);
// "640|320|160|80"
QString choiceWords(const Parameter& parameter);

namespace bindingdetail {

template <typename T>
Parameter parameterFor(const char* name)
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, const char*>) {
        return {name, ArgumentKind::String, 0, 0, false, 0, {}};
    } else {
        static_assert(std::is_integral_v<U>, "an operation's arguments are integers or strings");
        constexpr bool wide = sizeof(U) > sizeof(int) || std::is_same_v<U, long> || std::is_same_v<U, unsigned long>;
        constexpr qint64 high = std::numeric_limits<U>::max() > std::numeric_limits<qint64>::max()
            ? std::numeric_limits<qint64>::max()
            : qint64(std::numeric_limits<U>::max());
        return {name, wide ? ArgumentKind::Long : ArgumentKind::Int, qint64(std::numeric_limits<U>::min()), high,
                false, 0, {}};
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

template <typename R, typename... P, std::size_t... I>
R invokeWith(R (Tarsic4::*method)(P...), const Arguments& arguments, std::index_sequence<I...>)
{
    return (Tarsic.*method)(argumentAs<P>(arguments[I])...);
}

} // namespace bindingdetail

// An operation with integer and string arguments and a number result, printed by `print` when
// it is not negative. One name per argument, for the usage text. Overloaded operations are
// named with qOverload<...>(&Tarsic4::...).
template <typename R, typename... P, typename... Names>
Binding call(R (Tarsic4::*method)(P...), ResultPrinter print, Names... names)
{
    static_assert(sizeof...(P) == sizeof...(Names), "one name per argument");
    static_assert(std::is_same_v<R, int> || std::is_same_v<R, long>, "an operation's result is a number");
    Binding binding;
    binding.parameters = {bindingdetail::parameterFor<P>(names)...};
    binding.invoke = [method, print](const Arguments& arguments, const Print& out) {
        const long result = bindingdetail::invokeWith(method, arguments, std::index_sequence_for<P...>{});
        if (result >= 0)
            out(print(result));
        return outcomeOf(result);
    };
    return binding;
}
