// SPDX-License-Identifier: MIT
// The micro SD card: directories, files, attributes, formatting and volume information.
#include "tarsic4.h"

#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace tarsic4 {

namespace {

// Card operations may take long: formatting, or a file read through the serial line.
constexpr unsigned long DiskTimeout = 3600000;

// Decodes two quoted texts, two hexadecimal numbers and four decimal ones. The texts are written
// straight into the record, so a bad line can change them while the numeric fields keep their old
// values.
long parseDiskInformation(const char* line, void* record)
{
    auto& d = *static_cast<DiskInformation*>(record);
    // %11c and %8c copy exactly that many characters, blanks included, and add no terminator.
    // Clearing the arrays first keeps remains of an earlier reading out of them.
    std::memset(d.volumeLabel, 0, sizeof d.volumeLabel);
    std::memset(d.fileSystemType, 0, sizeof d.fileSystemType);
    // %lx and %lu store an unsigned long, which is 4 or 8 bytes depending on the platform, so they
    // must not write directly into the 32-bit fields.
    unsigned long values[6] = {};
    // The h after %lx is a literal that must be present: "1A2Bh" is read as 6699. Without it the
    // scan stops and the count stays below 8.
    const int read = std::sscanf(line, "\"%11c\" \"%8c\" %lxh %lxh %lu %lu %lu %lu ", d.volumeLabel,
                                 d.fileSystemType, &values[0], &values[1], &values[2], &values[3], &values[4],
                                 &values[5]);
    if (read != 8)
        return ERROR_UNEXPECTED_RESPONSE;
    d.diskSignature = uint32_t(values[0]);
    d.volumeIdentification = uint32_t(values[1]);
    d.countOfDataSectors = uint32_t(values[2]);
    d.bytesPerSector = uint32_t(values[3]);
    d.sectorsPerCluster = uint32_t(values[4]);
    d.countOfClusters = uint32_t(values[5]);
    return SUCCESS;
}

// Reads into locals first, so the record is left untouched when either number is missing.
long parseDiskSpace(const char* line, void* record)
{
    auto& s = *static_cast<DiskSpace*>(record);
    unsigned long freeSectors = 0;
    unsigned long usedSectors = 0;
    if (std::sscanf(line, "%lu %lu ", &freeSectors, &usedSectors) != 2)
        return ERROR_UNEXPECTED_RESPONSE;
    s.freeSectorCount = uint32_t(freeSectors);
    s.usedSectorCount = uint32_t(usedSectors);
    return SUCCESS;
}

// Reads a decimal size that fits the record's 32 bits: digits only, ending the field. No
// sign, so "-1" does not wrap around to 4294967295, and nothing is cut to its low bits.
bool parseSize(const char* text, uint32_t* size)
{
    // Wider than the result, so the test after each digit comes before any overflow: the largest
    // value kept, 4294967295, times 10 plus 9 still fits 64 bits. "4294967296" is refused at its
    // last digit.
    uint64_t value = 0;
    const char* p = text;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + uint64_t(*p - '0');
        if (value > UINT32_MAX)
            return false;
    }
    // Refuses a field without digits and one with something attached, such as "12x". The cast is
    // needed because isspace is undefined for negative char values.
    if (p == text || (*p != '\0' && !std::isspace(static_cast<unsigned char>(*p))))
        return false;
    *size = uint32_t(value);
    return true;
}

// 0 when the listing line was decoded into `entry`, else -5.
int parseEntry(const char* line, DirectoryEntry& entry)
{
    // The %c conversions below write no terminator, and the size must read 0 for directories, so
    // the entry is cleared before decoding.
    std::memset(entry.name, 0, sizeof entry.name);
    std::memset(entry.attributes, 0, sizeof entry.attributes);
    entry.size = 0;
    // Name and attributes have fixed widths of 12 and 6 characters, blanks included. A result of 2
    // also proves the closing quote, since the scan has to pass it to reach the attributes.
    if (std::sscanf(line, " \"%12c\" %6c ", entry.name, entry.attributes) != 2)
        return ERROR_UNEXPECTED_RESPONSE;
    if (std::strchr(entry.attributes, 'D'))
        return SUCCESS; // directories have no size
    // Stays -1 unless the second scan reaches %n, which stores how many characters were consumed.
    // The scan's return value would not help: neither skipped fields nor %n are counted.
    int sizeField = -1;
    std::sscanf(line, " \"%*12c\" %*6c %n", &sizeField);
    if (sizeField < 0 || !parseSize(line + sizeField, &entry.size))
        return ERROR_UNEXPECTED_RESPONSE;
    return SUCCESS;
}

// A double quote would close the quoted field, and a control character (a carriage return
// above all) would end the command line: the camera would read the rest as commands of their
// own. Such text is refused rather than sent.
bool fitsQuotedField(const char* text)
{
    // Read as unsigned so that bytes from 0x80 up pass: 0xE9 is 233 here, but would be -23 as a
    // signed char and fail the test against 0x20. Empty text passes too.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p < 0x20 || *p == 0x7f || *p == '"')
            return false;
    }
    return true;
}

// Whether every argument is there and can be sent inside quotes.
template <typename... Texts>
bool usableTexts(Texts... texts)
{
    // The && tests each pointer before fitsQuotedField reads through it, and stops at the first
    // unusable argument.
    return ((texts && fitsQuotedField(texts)) && ...);
}

// Looks at one column only, so a letter in another position does not count. A null pointer gives
// -1, which is true in a condition; compare the result with 1.
int hasAttribute(const DirectoryEntry* pointer, size_t position, char letter)
{
    if (!pointer)
        return ERROR_INVALID_CALL;
    return pointer->attributes[position] == letter ? 1 : 0;
}

} // namespace

// Text too long for the command buffer gives -6 from _formattedCommand, again without anything
// being sent. The other methods with quoted arguments behave alike.
int Camera::changeAttributes(const char* fileOrDirectoryPathName, const char* attributes)
{
    if (!usableTexts(fileOrDirectoryPathName, attributes))
        return ERROR_INVALID_CALL;
    return _formattedCommand(&Camera::_voidCommandWrapper, DiskTimeout, "CA \"%s\" \"%s\"\r",
                             fileOrDirectoryPathName, attributes);
}

int Camera::changeDirectory(const char* directoryPathAndName)
{
    if (!usableTexts(directoryPathAndName))
        return ERROR_INVALID_CALL;
    return _formattedCommand(&Camera::_voidCommandWrapper, DiskTimeout, "CD \"%s\"\r", directoryPathAndName);
}

int Camera::diskInformation(DiskInformation* pointer)
{
    if (!pointer)
        return ERROR_INVALID_CALL;
    // Opened here so that progress is reported as DiskInformation; the scope inside _recordCommand
    // is then nested.
    OperationScope operation(*this, Progress::DiskInformation);
    return int(_recordCommand("DI\r", DiskTimeout, parseDiskInformation, pointer));
}

int Camera::diskSpace(DiskSpace* pointer)
{
    if (!pointer)
        return ERROR_INVALID_CALL;
    return int(_recordCommand("DS\r", DiskTimeout, parseDiskSpace, pointer));
}

int Camera::formatDisk()
{
    OperationScope operation(*this, Progress::Format);
    return _voidCommandWrapper("FM\r", DiskTimeout);
}

// Reads one line per entry until the prompt and counts them all, decoding only those in the
// requested window. A malformed line outside the window is therefore counted without an error.
int Camera::listDirectory(DirectoryEntry* pointer, size_t size, unsigned long offset)
{
    OperationScope operation(*this, Progress::Listing);
    const int result = _commandWrapper("LS\r", DiskTimeout);
    if (result != SUCCESS)
        return result;
    try {
        unsigned long count = 0;
        for (;; ++count) {
            _progress.done = count;
            // Not forced, so a long listing reports at the throttled rate instead of once per
            // line.
            _report(false);
            _receiveData();
            // The prompt arrives as a line of its own and is consumed here, so no _waitForIdle
            // follows.
            if (_resBuffer[0] == ':')
                break;
            // The first comparison keeps the unsigned subtraction from wrapping. With offset 10
            // and size 5, entries 10 to 14 land in slots 0 to 4, and entry 15 gives 5 and is
            // skipped.
            if (pointer && count >= offset && count - offset < size) {
                const int parsed = parseEntry(_resBuffer, pointer[count - offset]);
                if (parsed != SUCCESS)
                    return parsed;
            }
        }
        return int(count);
    } catch (const Abort& abort) {
        return abort.code;
    }
}

int Camera::makeDirectory(const char* directoryPathAndName)
{
    if (!usableTexts(directoryPathAndName))
        return ERROR_INVALID_CALL;
    return _formattedCommand(&Camera::_voidCommandWrapper, DiskTimeout, "MK \"%s\"\r", directoryPathAndName);
}

int Camera::moveEntry(const char* oldEntryPathAndName, const char* newEntryPathAndName)
{
    if (!usableTexts(oldEntryPathAndName, newEntryPathAndName))
        return ERROR_INVALID_CALL;
    return _formattedCommand(&Camera::_voidCommandWrapper, DiskTimeout, "MV \"%s\" \"%s\"\r", oldEntryPathAndName,
                             newEntryPathAndName);
}

// Control characters are refused in the text as well as in the path, so a tab or a line break
// cannot be appended this way.
int Camera::printLine(const char* filePathAndName, const char* textToAppend)
{
    if (!usableTexts(filePathAndName, textToAppend))
        return ERROR_INVALID_CALL;
    return _formattedCommand(&Camera::_voidCommandWrapper, DiskTimeout, "PL \"%s\" \"%s\"\r", filePathAndName,
                             textToAppend);
}

int Camera::filePrint(const char* filePathAndName, uint8_t* buffer, size_t size, unsigned long offset)
{
    if (!usableTexts(filePathAndName))
        return ERROR_INVALID_CALL;
    OperationScope operation(*this, Progress::FileRead);
    const int result = _formattedCommand(&Camera::_commandWrapper, DiskTimeout, "PR \"%s\"\r", filePathAndName);
    if (result != SUCCESS)
        return result;
    // Declared outside the try block because the handler needs them to work out how much is still
    // on the line.
    unsigned long fileSize = 0;
    unsigned long start = 0;
    bool sized = false;
    try {
        _receiveData();
        if (std::sscanf(_resBuffer, "%lu ", &fileSize) != 1)
            return ERROR_UNEXPECTED_RESPONSE;
        // The size is the result: one that an int cannot carry would read as an error code.
        if (fileSize > static_cast<unsigned long>(INT_MAX))
            return ERROR_UNEXPECTED_RESPONSE;
        // From here on the handler can tell how much is left; before, it passes 0 for not known.
        sized = true;
        // Taken after the size line, so the difference counts file bytes only. If a 1000-byte file
        // is abandoned after 400, the handler expects 1000 + 1 - 400 = 601 more, the 1 being the
        // prompt.
        start = _bytesRead;
        _progress.total = fileSize;
        _report(true);
        // The whole file is taken from the line even when the window is small or buffer is null;
        // otherwise its remaining bytes would be met by the wait for the prompt.
        _readBinary(buffer, size, fileSize, offset);
        _waitForIdle();
        return int(fileSize);
    } catch (const Abort& abort) {
        // The file's bytes still to come and the prompt.
        _expectDrain(sized ? (long long)fileSize + 1 - (long long)(_bytesRead - start) : 0, abort.code);
        return abort.code;
    }
}

int Camera::removeEntry(const char* fileOrDirectoryPathAndName)
{
    if (!usableTexts(fileOrDirectoryPathAndName))
        return ERROR_INVALID_CALL;
    return _formattedCommand(&Camera::_voidCommandWrapper, DiskTimeout, "RM \"%s\"\r", fileOrDirectoryPathAndName);
}

int Camera::unmountDisk()
{
    return _voidCommandWrapper("UM\r", DiskTimeout);
}

int Camera::isReadOnly(DirectoryEntry* pointer)
{
    // The member's offset in EntryAttributes serves as the column in the attribute text, so the
    // order of that struct's members must match the order of the letters in a listing.
    return hasAttribute(pointer, offsetof(EntryAttributes, readOnly), 'R');
}

int Camera::isHidden(DirectoryEntry* pointer)
{
    return hasAttribute(pointer, offsetof(EntryAttributes, hidden), 'H');
}

int Camera::isSystem(DirectoryEntry* pointer)
{
    return hasAttribute(pointer, offsetof(EntryAttributes, system), 'S');
}

int Camera::isVolumeID(DirectoryEntry* pointer)
{
    return hasAttribute(pointer, offsetof(EntryAttributes, volumeID), 'V');
}

// Tests the directory column alone, whereas parseEntry takes a D anywhere in the field as the sign
// of an entry without a size.
int Camera::isDirectory(DirectoryEntry* pointer)
{
    return hasAttribute(pointer, offsetof(EntryAttributes, directory), 'D');
}

int Camera::isArchive(DirectoryEntry* pointer)
{
    return hasAttribute(pointer, offsetof(EntryAttributes, archive), 'A');
}

} // namespace tarsic4
