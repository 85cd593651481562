// libFuzzer target: the client's command line, words split at zero bytes. Every command line
// is either refused with a reason, asks for help, or gives an operation with one argument for
// each of its parameters, each within what the parameter allows (boxes and percentages too);
// a name or text that would end its quoted argument or the command is never let through, and
// help never runs anything.
#include "commandline.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace {
bool sendable(const QByteArray& text)
{
    return std::none_of(text.cbegin(), text.cend(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7f || b == '"';
    });
}

bool attributeString(const QByteArray& text)
{
    static const char letters[] = "RHSVDA";
    if (text.size() != 6)
        return false;
    for (int i = 0; i < 6; ++i) {
        if (text[i] != letters[i] && text[i] != '_')
            return false;
    }
    return true;
}

// X,Y,W,H: edges from 0, sizes from 1, each at most 65535, so that no sum overflows.
bool boxText(const QByteArray& text)
{
    const QList<QByteArray> parts = text.split(',');
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int value = parts[i].toInt(&ok);
        if (!ok || value < (i < 2 ? 0 : 1) || value > 65535)
            return false;
    }
    return true;
}

void checkRequest(const QStringList& words, const Request& request)
{
    if (request.action == Request::UsageError && request.problem.isEmpty())
        std::abort();
    if (request.action == Request::CommandHelp && request.topic.isEmpty())
        std::abort();
    // Help runs nothing, and a request for help is never taken as a name.
    if (!words.isEmpty() && words.first() == QLatin1String("help") && request.action == Request::Run)
        std::abort();
    if (request.action != Request::Run)
        return;
    if (!request.operation || request.arguments.size() != request.operation->binding.parameters.size())
        std::abort();
    for (qsizetype i = 0; i < request.arguments.size(); ++i) {
        const Parameter& parameter = request.operation->binding.parameters[i];
        const Argument& argument = request.arguments[i];
        switch (parameter.kind) {
        case ArgumentKind::String:
            if (!sendable(argument.text))
                std::abort();
            break;
        case ArgumentKind::Attributes:
            if (!attributeString(argument.text))
                std::abort();
            break;
        case ArgumentKind::Int:
        case ArgumentKind::Long:
            if (argument.number < parameter.minimum || argument.number > parameter.maximum)
                std::abort();
            break;
        case ArgumentKind::Box:
            if (argument.number != argument.values.size())
                std::abort();
            for (const QByteArray& value : argument.values) {
                if (!boxText(value))
                    std::abort();
            }
            break;
        case ArgumentKind::Percent:
            // Left out, or a finite share the binding can use as it is.
            if (!argument.text.isEmpty()) {
                bool ok = false;
                const double share = argument.text.toDouble(&ok);
                if (!ok || !(share >= 0 && share <= 100))
                    std::abort();
            }
            break;
        default:
            break;
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Image formats come from plugins, which need an application object.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    QStringList words;
    for (const QByteArray& word : bytes.split('\0'))
        words.append(QString::fromLocal8Bit(word));
    checkRequest(words, parseCommandLine(words));
    return 0;
}
