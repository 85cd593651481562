// Packets: one read at a time, or a stream of them between its start and idleCamera.
#include "adaptors.h"
#include "interrupt.h"
#include "recordtext.h"

#include <QElapsedTimer>

namespace {
// Reads one packet into `fields`; the library's result.
using PacketRead = std::function<int(const Arguments&, Fields*)>;

QList<Choice> binChoices()
{
    return {{"1", 0}, {"2", 1}, {"4", 2}, {"8", 3}, {"16", 4}, {"32", 5}, {"64", 6}};
}

template <typename R>
int readRecord(int (Tarsic4::*method)(R*), Fields* fields)
{
    R record{};
    const int result = (Tarsic.*method)(&record);
    *fields = fieldsOf(record);
    return result;
}

template <typename H>
int readHistogram(Fields* fields)
{
    H record{};
    const int result = Tarsic.getTypeHDataPacket(&record);
    *fields = binFields(record.bins, sizeof record.bins);
    return result;
}

// The histogram packet of 2 to the power `exponent` bins.
int readHistogramPacket(qint64 exponent, Fields* fields)
{
    switch (exponent) {
    case 0: return readHistogram<Tarsic4_histogram_data_1_t>(fields);
    case 1: return readHistogram<Tarsic4_histogram_data_2_t>(fields);
    case 2: return readHistogram<Tarsic4_histogram_data_4_t>(fields);
    case 3: return readHistogram<Tarsic4_histogram_data_8_t>(fields);
    case 4: return readHistogram<Tarsic4_histogram_data_16_t>(fields);
    case 5: return readHistogram<Tarsic4_histogram_data_32_t>(fields);
    default: return readHistogram<Tarsic4_histogram_data_64_t>(fields);
    }
}

PacketRead trackingPackets()
{
    return [](const Arguments&, Fields* fields) { return readRecord(&Tarsic4::getTypeTDataPacket, fields); };
}

// Starts the stream with `start`, whose parameters come first, prints `--count` packets as
// JSON lines or CSV rows, each with the seconds since the stream started first, and stops
// the stream again, even after a packet failed, a row could not be written or the run was
// interrupted. A count of 0
// streams until Ctrl-C, SIGTERM or a closed pipe, which is then its normal end.
Binding stream(const Binding& start, PacketRead read)
{
    Binding binding;
    binding.parameters = start.parameters;
    const qsizetype own = binding.parameters.size();
    binding.parameters << numberOption("count", 0, INT_MAX, 1) << flagOption("csv");
    binding.invoke = [start, read, own](const Arguments& arguments, const Print& print) {
        const qint64 count = arguments[own].number;
        const bool csv = arguments[own + 1].number != 0;
        if (count == 0)
            endOnClosedOutput();
        const Outcome started = start.invoke(arguments, print);
        if (started.result < 0)
            return started;
        QElapsedTimer clock;
        clock.start();
        int result = 0;
        for (qint64 i = 0; (count == 0 || i < count) && !interrupted(); ++i) {
            Fields fields;
            result = read(arguments, &fields);
            if (result < 0)
                break;
            fields.prepend(Field{"time", clock.nsecsElapsed() / 1e9});
            // A row that cannot be written ends the stream: the client says why.
            if (csv && i == 0 && !print(csvHeader(fields)))
                break;
            if (!print(csv ? csvRow(fields) : jsonLine(fields)))
                break;
        }
        const bool cutShort = interrupted();
        keepStopping(false);
        const int idled = Tarsic.idleCamera();
        if (cutShort) {
            if (count != 0)
                return outcomeOf(ERROR_NOT_RESPONDING);
            acceptInterrupt();
            return outcomeOf(idled);
        }
        return outcomeOf(result < 0 ? result : idled);
    };
    return binding;
}

// The same binding with its parameters given as options, `fallback` when left out.
Binding asOptions(Binding binding, const QList<const char*>& names, qint64 fallback)
{
    for (qsizetype i = 0; i < binding.parameters.size(); ++i) {
        Parameter& parameter = binding.parameters[i];
        parameter.name = names[i];
        parameter.option = true;
        parameter.fallback = fallback;
    }
    return binding;
}
} // namespace

Binding histogramPacketCall()
{
    Binding binding;
    binding.parameters = {choiceParameter("bins", binChoices())};
    binding.invoke = [](const Arguments& arguments, const Print& print) {
        Fields fields;
        const int result = readHistogramPacket(arguments[0].number, &fields);
        if (result >= 0)
            print(jsonLine(fields));
        return outcomeOf(result);
    };
    return binding;
}

Binding streamTrackColor()
{
    return stream(call(qOverload<>(&Tarsic4::trackColor), printNothing), trackingPackets());
}

Binding streamTrackColorWithin()
{
    return stream(call(qOverload<int, int, int, int, int, int>(&Tarsic4::trackColor), printNothing, "red-min",
                       "red-max", "green-min", "green-max", "blue-min", "blue-max"),
                  trackingPackets());
}

Binding streamTrackWindow()
{
    // The window's own start values.
    constexpr qint64 DefaultRange = 30;
    return stream(asOptions(call(&Tarsic4::trackWindow, printNothing, "redRange", "greenRange", "blueRange"),
                            {"red-range", "green-range", "blue-range"}, DefaultRange),
                  trackingPackets());
}

Binding streamMean()
{
    return stream(call(&Tarsic4::getMean, printNothing), [](const Arguments&, Fields* fields) {
        return readRecord(&Tarsic4::getTypeSDataPacket, fields);
    });
}

Binding streamHistogram()
{
    Binding start;
    start.parameters = {choiceOption("channel", {{"red", 0}, {"green", 1}, {"blue", 2}}, 0),
                        choiceOption("bins", binChoices(), 0)};
    start.invoke = [](const Arguments& arguments, const Print&) {
        return outcomeOf(Tarsic.getHistogram(int(arguments[0].number), int(arguments[1].number)));
    };
    return stream(start, [](const Arguments& arguments, Fields* fields) {
        return readHistogramPacket(arguments[1].number, fields);
    });
}
