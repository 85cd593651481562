/*
 * Turns the camera's records into text in two steps. A fieldsOf overload, or binFields, first
 * makes a list of named values from a record; jsonLine, csvHeader and csvRow then write such a
 * list without knowing which record it came from. The order of the fields is the order of the
 * output, so a header fits its rows only if both come from the same kind of record with lists of
 * the same length.
 */
#include "recordtext.h"

#include <cstring>

namespace {
// A character field up to its terminator, without the blanks the camera pads names with.
QByteArray textOf(const char* field, size_t size)
{
    // A name that fills its field has no terminator, so the search for one stops at size.
    QByteArray text(field, int(qstrnlen(field, uint(size))));
    while (text.endsWith(' '))
        text.chop(1);
    return text;
}

QList<int> bytesOf(const uint8_t* bytes, size_t count)
{
    QList<int> list;
    list.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i)
        list.append(bytes[i]);
    return list;
}

// The camera's bytes are not necessarily UTF-8: anything outside ASCII is escaped, read as
// Latin-1, so that every line is valid JSON.
QByteArray jsonString(const QByteArray& text)
{
    QByteArray out = "\"";
    for (char c : text) {
        // Where char is signed, a byte such as 0xe9 would be negative and pass for a control
        // character; the cast keeps it at 233.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte >= 0x7f) {
            // Two hex digits are always needed after the 00: byte 7 gives "7", padded to "07", and
            // 0xe9 gives "e9".
            out += "\\u00" + QByteArray::number(byte, 16).rightJustified(2, '0');
        } else {
            out += c;
        }
    }
    return out + '"';
}

QByteArray csvText(const QByteArray& text)
{
    // Only text with a separator, a quote or a line break needs quoting; other text goes out as it
    // is.
    if (!text.contains(',') && !text.contains('"') && !text.contains('\n') && !text.contains('\r'))
        return text;
    QByteArray quoted = text;
    // Quotes inside are doubled before the outer ones are added, so a"b becomes "a""b".
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

QByteArray joined(const QList<int>& numbers, char separator)
{
    QByteArray out;
    for (int i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            out += separator;
        out += QByteArray::number(numbers[i]);
    }
    return out;
}

// Pairs each name with the value at the same place, so both lists must have the same length and
// order. A shifted value would still compile and appear under the wrong name.
template <typename... Values>
Fields numbers(std::initializer_list<const char*> names, Values... values)
{
    // qint64 holds any 32-bit count, signed or unsigned, without change.
    const qint64 list[] = {qint64(values)...};
    Fields fields;
    int i = 0;
    for (const char* name : names)
        fields.append({name, list[i++]});
    return fields;
}
} // namespace

Fields fieldsOf(const Tarsic4_tracking_parameters_t& r)
{
    return numbers({"redMin", "redMax", "greenMin", "greenMax", "blueMin", "blueMax"}, r.redMin, r.redMax,
                   r.greenMin, r.greenMax, r.blueMin, r.blueMax);
}

Fields fieldsOf(const Tarsic4_tracking_window_t& r)
{
    return numbers({"topLeftX", "topLeftY", "bottomRightX", "bottomRightY"}, r.topLeftX, r.topLeftY, r.bottomRightX,
                   r.bottomRightY);
}

Fields fieldsOf(const Tarsic4_image_data_t& r)
{
    // sizeof gives the number of pixel bytes only while pixels is an array in the record; for a
    // pointer it would give the pointer's size.
    return {{"pixels", bytesOf(r.pixels, sizeof r.pixels)}};
}

Fields fieldsOf(const Tarsic4_statistics_data_t& r)
{
    return numbers({"RMean", "GMean", "BMean", "RMedian", "GMedian", "BMedian", "RMode", "GMode", "BMode", "RStDev",
                    "GStDev", "BStDev"},
                   r.RMean, r.GMean, r.BMean, r.RMedian, r.GMedian, r.BMedian, r.RMode, r.GMode, r.BMode, r.RStDev,
                   r.GStDev, r.BStDev);
}

Fields fieldsOf(const Tarsic4_tracking_data_t& r)
{
    return numbers({"mx", "my", "x1", "y1", "x2", "y2", "pixels", "confidence"}, r.mx, r.my, r.x1, r.y1, r.x2, r.y2,
                   r.pixels, r.confidence);
}

Fields fieldsOf(const Tarsic4_directory_entry_t& r)
{
    return {{"size", qint64(r.size)},
            {"name", textOf(r.name, sizeof r.name)},
            {"attributes", textOf(r.attributes, sizeof r.attributes)}};
}

Fields fieldsOf(const Tarsic4_disk_information_t& r)
{
    Fields fields = numbers({"diskSignature", "volumeIdentification", "countOfDataSectors", "bytesPerSector",
                             "sectorsPerCluster", "countOfClusters"},
                            r.diskSignature, r.volumeIdentification, r.countOfDataSectors, r.bytesPerSector,
                            r.sectorsPerCluster, r.countOfClusters);
    fields.append({"volumeLabel", textOf(r.volumeLabel, sizeof r.volumeLabel)});
    fields.append({"fileSystemType", textOf(r.fileSystemType, sizeof r.fileSystemType)});
    return fields;
}

Fields fieldsOf(const Tarsic4_disk_space_t& r)
{
    return numbers({"freeSectorCount", "usedSectorCount"}, r.freeSectorCount, r.usedSectorCount);
}

Fields binFields(const uint8_t* bins, size_t count)
{
    return {{"bins", bytesOf(bins, count)}};
}

// Writes one object on one line; line breaks inside text are escaped, so a reader can split the
// output at each newline. No fields give {}.
QByteArray jsonLine(const Fields& fields)
{
    QByteArray line = "{";
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        line += jsonString(fields[i].name) + ':';
        const auto& value = fields[i].value;
        // The last branch takes whatever is left as a list of numbers, and std::get throws if it
        // is not one. A new type of value needs its own branch before it, here and in csvRow.
        if (const auto* number = std::get_if<qint64>(&value))
            line += QByteArray::number(*number);
        else if (const auto* text = std::get_if<QByteArray>(&value))
            line += jsonString(*text);
        else if (const auto* seconds = std::get_if<double>(&value))
            line += QByteArray::number(*seconds, 'f', 3);
        else if (const auto* truth = std::get_if<bool>(&value))
            line += *truth ? "true" : "false";
        else
            line += '[' + joined(std::get<QList<int>>(value), ',') + ']';
    }
    return line + "}\n";
}

QByteArray csvHeader(const Fields& fields)
{
    QByteArray line;
    for (const Field& field : fields) {
        if (!line.isEmpty())
            line += ',';
        // A list takes one column for each element, numbered from 0: bins with three elements
        // gives bins0,bins1,bins2.
        if (const auto* list = std::get_if<QList<int>>(&field.value)) {
            for (int i = 0; i < list->size(); ++i)
                line += (i > 0 ? "," : "") + QByteArray(field.name) + QByteArray::number(i);
        } else {
            line += field.name;
        }
    }
    return line + '\n';
}

// Lists are written without brackets, so that their elements fall into the numbered columns of
// csvHeader. Seconds have three decimals, as in jsonLine.
QByteArray csvRow(const Fields& fields)
{
    QByteArray line;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        const auto& value = fields[i].value;
        if (const auto* number = std::get_if<qint64>(&value))
            line += QByteArray::number(*number);
        else if (const auto* text = std::get_if<QByteArray>(&value))
            line += csvText(*text);
        else if (const auto* seconds = std::get_if<double>(&value))
            line += QByteArray::number(*seconds, 'f', 3);
        else if (const auto* truth = std::get_if<bool>(&value))
            line += *truth ? "true" : "false";
        else
            line += joined(std::get<QList<int>>(value), ',');
    }
    return line + '\n';
}
