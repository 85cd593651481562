#pragma once

// The camera's records as text: one JSON object a line, or CSV rows under a header line.
// Field names are the records' own.

#include "binding.h"
#include "tarsic4_records.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <variant>

struct Field
{
    const char* name;
    // A number, a string, a list of numbers (histogram bins, bitmap bytes), a time in seconds
    // or a percentage (printed to three places), or true or false.
    std::variant<qint64, QByteArray, QList<int>, double, bool> value;
};
using Fields = QList<Field>;

Fields fieldsOf(const Tarsic4_tracking_parameters_t& record);
Fields fieldsOf(const Tarsic4_tracking_window_t& record);
Fields fieldsOf(const Tarsic4_image_data_t& record);
Fields fieldsOf(const Tarsic4_statistics_data_t& record);
Fields fieldsOf(const Tarsic4_tracking_data_t& record);
Fields fieldsOf(const Tarsic4_directory_entry_t& record);
Fields fieldsOf(const Tarsic4_disk_information_t& record);
Fields fieldsOf(const Tarsic4_disk_space_t& record);
// A histogram record of any bin count.
Fields binFields(const uint8_t* bins, size_t count);

// {"name":value,...} and a line end.
QByteArray jsonLine(const Fields& fields);
// A list field takes one column per element, named after the field and its index ("bins0").
QByteArray csvHeader(const Fields& fields);
QByteArray csvRow(const Fields& fields);

// An operation that fills one record, printed as a JSON line when it succeeded.
template <typename R>
Binding record(int (Tarsic4::*method)(R*))
{
    Binding binding;
    binding.invoke = [method](const Arguments&, const Print& print) {
        R value{};
        const int result = (Tarsic.*method)(&value);
        if (result >= 0)
            print(jsonLine(fieldsOf(value)));
        return outcomeOf(result);
    };
    return binding;
}
