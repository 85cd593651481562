/*
 * Holds everything a user can run as rows of one constant table, and looks rows up by group and
 * name. Each row ties a name to a Binding, a summary and a Session that says how the connection is
 * handled around it, and the two small helpers fill in what the rows of a group share. The table
 * is built when it is first asked for, and the lookup hands out pointers into it, so no row is
 * copied and the caller owns nothing. One name may have several rows, since each overload is a row
 * of its own.
 */
#include "operations.h"

#include "adaptors.h"
#include "recordtext.h"

namespace {
// Builds a row for a friendly verb. The session is fixed at Connected, so a verb that needs
// another one cannot be made here: teach, which is Offline, is written out in braces in the table.
// Without details the pointer stays null, and whoever prints it has to test for that. Only the
// pointers of name, summary and details are kept, so pass string literals or static arrays such as
// StreamDetails; the data of a QByteArray would dangle once the array is gone.
Operation verb(const char* name, Binding binding, const char* summary, const char* details = nullptr)
{
    // The values follow the order in which Operation declares its members, not that of the
    // parameters above. name, summary and details have the same type, so swapping two of them here
    // or in the struct would still compile and show the wrong text. binding arrives by value and
    // is moved on, which spares a second copy.
    return {Group::Verb, name, std::move(binding), summary, Session::Connected, details};
}

// What every stream command does with its --count and --csv.
constexpr char StreamDetails[] =
    "Starts the stream, prints --count packets (1 unless given) as JSON lines, or with --csv as CSV rows under a "
    "header line, and stops the stream again. Each row starts with time, the seconds since the stream started. "
    "--count 0 streams until Ctrl-C, SIGTERM or a closed pipe, and then exits with 0.";

// What ls prints.
constexpr char ListingDetails[] =
    "Prints one JSON object an entry, with its size, name and attributes, from one listing of the directory. A "
    "directory of more than 65536 entries is listed up to there, with a message, and the exit status is 65.";

// What frame and bitmap do with their file.
constexpr char ImageDetails[] =
    "The file's suffix names its format (.png, .jpg, .bmp, .ppm, ...), or --format does. An existing file is "
    "replaced only once the new image is complete. A file of - writes the image to standard output, as PNG "
    "unless --format names another format.";

// What teach does.
constexpr char TeachDetails[] =
    "Reads the picture (- for standard input), takes the pixels of every --object box as the object and those of "
    "every --exclude box as background (with no --exclude, all of the picture but the object boxes and a margin "
    "around them), and finds the bounds on the camera's RGB565 steps that take in the most of the object while "
    "taking in at most --spill percent of the background (0.5 unless given). Prints one JSON line: bounds (red, "
    "green and blue minimum and maximum, as stream track-color takes them), coverage and spill in percent, "
    "separates (whether the bounds take in 95 % of the object) and the pixel counts; when they do not, collides "
    "names the box that shares the object's colours most, and a message says what may help. Example: tarsic4 "
    "stream track-color $(tarsic4 teach ball.png --object 300,220,40,40 | jq '.bounds[]').";

// Builds a row for a library operation. Rows that bind a Tarsic4 member directly carry that
// member's exact spelling as their name. The session can be chosen here: begin passes Connecting,
// because under the default Connected the client would call begin before it and so connect twice.
// Note that the last parameter is a session, where verb() takes details.
Operation library(const char* name, Binding binding, const char* summary, Session session = Session::Connected)
{
    // details is left out and takes its default from the struct, nullptr, so a library row has no
    // longer help and its summary must say all there is to say.
    return {Group::Library, name, std::move(binding), summary, session};
}
} // namespace

// To add an operation, add a row. If its name is already used in the group, the number of
// parameters must differ, as with trackColor, which takes none or six. After the printer, call()
// is given one name for each parameter of an overload: six for qOverload with six ints, none for
// qOverload<>. The printer decides what the user sees of a result: version and getVersion bind the
// same member, but firmware 1.02 is printed as 1.02 by the first and as 1 * 100 + 2 = 102 by the
// second.
const QList<Operation>& operations()
{
    // Built on the first call and kept until the program ends; the language makes that first call
    // safe between threads. Because it is not built before main, it does not depend on the order
    // in which globals of other source files are set up. No function called in a row, such as
    // saveFrame(), may call operations() itself, as entering the initialisation again is undefined
    // behaviour. The initializer list passes its elements on as copies, so Binding has to stay
    // copyable.
    static const QList<Operation> table = {
        verb("version", call(&Tarsic4::getVersion, printFirmwareVersion),
             "print the camera's firmware version, e.g. 1.02"),
        verb("reset", call(&Tarsic4::resetSystem, printNothing), "reset the camera and negotiate the link again"),
        verb("sleep-lightly", call(&Tarsic4::sleepLightly, printNothing), "put the camera into light sleep"),
        verb("sleep-deeply", call(&Tarsic4::sleepDeeply, printNothing), "put the camera into deep sleep"),
        verb("idle", call(&Tarsic4::idleCamera, printNothing), "bring the camera to its prompt, ending any stream"),

        verb("frame", saveFrame(), "save a frame (640 x 480 unless told otherwise) as an image file",
             ImageDetails),
        verb("bitmap", saveBitmap(), "save the 80 x 60 tracking bitmap as an image file, tracked pixels white",
             ImageDetails),
        verb("dump-frame", dumpFrameVerb(), "make the camera store a frame on its card"),
        verb("dump-bitmap", call(&Tarsic4::dumpBitmap, printNothing),
             "make the camera store its tracking bitmap on its card"),

        verb("stream track-color", streamTrackColor(), "track colours within the current bounds; T packets",
             StreamDetails),
        verb("stream track-color", streamTrackColorWithin(), "track colours within these bounds; T packets",
             StreamDetails),
        verb("stream track-window", streamTrackWindow(),
             "track the colours of the tracking window, within these ranges (30 each unless given); T packets",
             StreamDetails),
        verb("stream mean", streamMean(), "colour statistics of the tracking window; S packets", StreamDetails),
        verb("stream histogram", streamHistogram(), "histogram of one channel (red, 1 bin unless given); H packets",
             StreamDetails),

        {Group::Verb, "teach", teachBounds(),
         "find colour bounds from boxes on a picture, without a camera; prints them as JSON", Session::Offline,
         TeachDetails},

        verb("ls", listAll(false), "list every entry of the card's current directory", ListingDetails),
        verb("ls", listAll(true), "list every entry of a directory", ListingDetails),
        verb("cd", call(&Tarsic4::changeDirectory, printNothing, "path"),
             "change the card's current directory, for this run only"),
        verb("cat", printFile(), "write a file of the card to standard output",
             "Reads the whole file in one reading, then writes its bytes as they are."),
        verb("mkdir", call(&Tarsic4::makeDirectory, printNothing, "path"), "make a directory"),
        verb("rm", call(&Tarsic4::removeEntry, printNothing, "path"), "remove a file or an empty directory"),
        verb("mv", call(&Tarsic4::moveEntry, printNothing, "old", "new"), "rename or move a file or directory"),
        verb("attrib", changeAttributesVerb(),
             "set attributes as six letters RHSVDA, _ for off (e.g. R____A)"),
        verb("append", call(&Tarsic4::printLine, printNothing, "file", "text"), "append a line of text to a file"),
        verb("df", record(&Tarsic4::diskSpace), "the card's free and used sectors"),
        verb("diskinfo", record(&Tarsic4::diskInformation), "the card's volume information"),
        verb("format", call(&Tarsic4::formatDisk, printNothing), "format the card, erasing everything on it"),
        verb("unmount", call(&Tarsic4::unmountDisk, printNothing), "unmount the card"),

        // Connection
        library("begin", call(&Tarsic4::begin, printNothing), "reset and identify the camera, negotiate the link",
                Session::Connecting),
        library("end", call(&Tarsic4::end, printNothing), "end the connection"),
        library("getVersion", call(&Tarsic4::getVersion, printNumber), "firmware version, major * 100 + minor"),
        library("resetSystem", call(&Tarsic4::resetSystem, printNothing), "reset the camera and connect again"),
        library("sleepDeeply", call(&Tarsic4::sleepDeeply, printNothing), "put the camera into deep sleep"),
        library("sleepLightly", call(&Tarsic4::sleepLightly, printNothing), "put the camera into light sleep"),
        library("idleCamera", call(&Tarsic4::idleCamera, printNothing), "bring the camera to its prompt"),

        // Command set
        library("cameraBrightness", call(&Tarsic4::cameraBrightness, printNothing, "brightness"),
                "set the brightness"),
        library("cameraContrast", call(&Tarsic4::cameraContrast, printNothing, "contrast"), "set the contrast"),
        library("cameraRegisterRead", call(&Tarsic4::cameraRegisterRead, printNumber, "reg"),
                "print a camera register"),
        library("cameraRegisterWrite", call(&Tarsic4::cameraRegisterWrite, printNothing, "reg", "value", "mask"),
                "write the bits of mask of a camera register"),
        library("autoGainControl", call(&Tarsic4::autoGainControl, printNothing, "active"),
                "switch automatic gain control"),
        library("autoWhiteBalance", call(&Tarsic4::autoWhiteBalance, printNothing, "active"),
                "switch automatic white balance"),
        library("horizontalMirror", call(&Tarsic4::horizontalMirror, printNothing, "active"),
                "switch horizontal mirroring"),
        library("verticalFlip", call(&Tarsic4::verticalFlip, printNothing, "active"), "switch vertical flipping"),
        library("blackAndWhiteMode", call(&Tarsic4::blackAndWhiteMode, printNothing, "active"),
                "switch black-and-white mode"),
        library("negativeMode", call(&Tarsic4::negativeMode, printNothing, "active"), "switch negative mode"),
        library("getButtonState", call(&Tarsic4::getButtonState, printNumber), "print the user button's state"),
        library("getButtonDuration", call(&Tarsic4::getButtonDuration, printNumber),
                "print how long the user button has been held"),
        library("getButtonPressed", call(&Tarsic4::getButtonPressed, printNumber),
                "print whether the user button was pressed"),
        library("getButtonReleased", call(&Tarsic4::getButtonReleased, printNumber),
                "print whether the user button was released"),
        library("panInput", call(&Tarsic4::panInput, printNumber), "print the pan pin's input level"),
        library("panOutput", call(&Tarsic4::panOutput, printNothing, "direction", "output"),
                "set the pan pin's direction and output"),
        library("tiltInput", call(&Tarsic4::tiltInput, printNumber), "print the tilt pin's input level"),
        library("tiltOutput", call(&Tarsic4::tiltOutput, printNothing, "direction", "output"),
                "set the tilt pin's direction and output"),
        library("getInputs", call(&Tarsic4::getInputs, printNumber), "print the pin inputs as one number"),
        library("setOutputs", call(&Tarsic4::setOutputs, printNothing, "directions", "outputs"),
                "set the pins' directions and outputs"),
        library("LEDOff", call(&Tarsic4::LEDOff, printNothing), "switch the LED off"),
        library("LEDOn", call(&Tarsic4::LEDOn, printNothing, "frequency"), "switch the LED on, blinking"),
        library("getServoPosition", call(&Tarsic4::getServoPosition, printNumber, "servo"),
                "print a servo's pulse length"),
        library("setServoPosition",
                call(&Tarsic4::setServoPosition, printNothing, "servo", "active", "pulseLength"),
                "drive a servo"),
        library("automaticPan", call(&Tarsic4::automaticPan, printNothing, "active", "reverse"),
                "switch automatic panning"),
        library("automaticTilt", call(&Tarsic4::automaticTilt, printNothing, "active", "reverse"),
                "switch automatic tilting"),
        library("autoPanParameters",
                call(&Tarsic4::autoPanParameters, printNothing, "proportionalGain", "derivativeGain"),
                "set automatic panning's gains"),
        library("autoTiltParameters",
                call(&Tarsic4::autoTiltParameters, printNothing, "proportionalGain", "derivativeGain"),
                "set automatic tilting's gains"),
        library("monitorOff", call(&Tarsic4::monitorOff, printNothing), "switch the monitor output off"),
        library("monitorOn", call(&Tarsic4::monitorOn, printNothing), "switch the monitor output on"),
        library("monitorFreeze", call(&Tarsic4::monitorFreeze, printNothing, "active"),
                "freeze the monitor picture"),
        library("monitorSignal", call(&Tarsic4::monitorSignal, printNothing, "active"),
                "choose the monitor signal"),
        library("getTrackingParameters", record(&Tarsic4::getTrackingParameters),
                "print the colour-tracking bounds"),
        library("getTrackingWindow", record(&Tarsic4::getTrackingWindow), "print the tracking window"),
        library("setTrackingParameters", call(qOverload<>(&Tarsic4::setTrackingParameters), printNothing),
                "reset the colour-tracking bounds"),
        library("setTrackingParameters",
                call(qOverload<int, int, int, int, int, int>(&Tarsic4::setTrackingParameters), printNothing,
                     "redMin", "redMax", "greenMin", "greenMax", "blueMin", "blueMax"),
                "set the colour-tracking bounds"),
        library("setTrackingWindow", call(qOverload<>(&Tarsic4::setTrackingWindow), printNothing),
                "reset the tracking window"),
        library("setTrackingWindow",
                call(qOverload<int, int, int, int>(&Tarsic4::setTrackingWindow), printNothing, "topLeftX",
                     "topLeftY", "bottomRightX", "bottomRightY"),
                "set the tracking window"),
        library("trackColor", call(qOverload<>(&Tarsic4::trackColor), printNothing),
                "start tracking the current bounds (see stream)"),
        library("trackColor",
                call(qOverload<int, int, int, int, int, int>(&Tarsic4::trackColor), printNothing, "redMin",
                     "redMax", "greenMin", "greenMax", "blueMin", "blueMax"),
                "start tracking these bounds (see stream)"),
        library("trackWindow", call(&Tarsic4::trackWindow, printNothing, "redRange", "greenRange", "blueRange"),
                "start tracking the window's colours (see stream)"),
        library("getHistogram", call(&Tarsic4::getHistogram, printNothing, "channel", "bins"),
                "start a histogram stream of 2 to the power bins bins (see stream)"),
        library("getMean", call(&Tarsic4::getMean, printNothing), "start a statistics stream (see stream)"),
        library("pollMode", call(&Tarsic4::pollMode, printNothing, "active"), "switch poll mode"),
        library("lineMode", call(&Tarsic4::lineMode, printNothing, "active"), "switch line mode"),
        library("switchingMode", call(&Tarsic4::switchingMode, printNothing, "active"), "switch switching mode"),
        library("testMode", call(&Tarsic4::testMode, printNothing, "active"), "switch test mode"),
        library("colorTracking", call(&Tarsic4::colorTracking, printNothing, "active"),
                "switch colour tracking"),
        library("histogramTracking", call(&Tarsic4::histogramTracking, printNothing, "active"),
                "switch histogram tracking"),
        library("invertedFilter", call(&Tarsic4::invertedFilter, printNothing, "active"),
                "switch the inverted filter"),
        library("noiseFilter", call(&Tarsic4::noiseFilter, printNothing, "threshold"), "set the noise filter"),

        // Data packets: they come only from a stream started in the same run (see stream).
        library("getTypeFDataPacket", record(&Tarsic4::getTypeFDataPacket), "print the next bitmap packet"),
        library("getTypeHDataPacket", histogramPacketCall(), "print the next histogram packet of so many bins"),
        library("getTypeSDataPacket", record(&Tarsic4::getTypeSDataPacket), "print the next statistics packet"),
        library("getTypeTDataPacket", record(&Tarsic4::getTypeTDataPacket), "print the next tracking packet"),

        // Disk
        library("changeAttributes",
                call(&Tarsic4::changeAttributes, printNothing, "fileOrDirectoryPathName", "attributes"),
                "change an entry's attributes"),
        library("changeDirectory", call(&Tarsic4::changeDirectory, printNothing, "directoryPathAndName"),
                "change the current directory"),
        library("diskInformation", record(&Tarsic4::diskInformation), "print the card's volume information"),
        library("diskSpace", record(&Tarsic4::diskSpace), "print the card's free and used sectors"),
        library("formatDisk", call(&Tarsic4::formatDisk, printNothing), "format the card"),
        library("listDirectory", listDirectoryCall(),
                "print entries offset ... offset + size - 1, then the directory's entry count"),
        library("makeDirectory", call(&Tarsic4::makeDirectory, printNothing, "directoryPathAndName"),
                "make a directory"),
        library("moveEntry",
                call(&Tarsic4::moveEntry, printNothing, "oldEntryPathAndName", "newEntryPathAndName"),
                "rename or move an entry"),
        library("printLine", call(&Tarsic4::printLine, printNothing, "filePathAndName", "textToAppend"),
                "append a line to a file"),
        library("filePrint", filePrintCall(), "write bytes offset ... offset + size - 1 of a file, raw"),
        library("removeEntry", call(&Tarsic4::removeEntry, printNothing, "fileOrDirectoryPathAndName"),
                "remove an entry"),
        library("unmountDisk", call(&Tarsic4::unmountDisk, printNothing), "unmount the card"),

        // Image transfer
        library("dumpBitmap", call(&Tarsic4::dumpBitmap, printNothing), "store the tracking bitmap on the card"),
        library("dumpFrame", call(&Tarsic4::dumpFrame, printNothing, "horizontalResolution", "verticalResolution"),
                "store a frame of 640 >> h x 480 >> v pixels on the card"),
        library("sendBitmap", record(&Tarsic4::sendBitmap), "print the tracking bitmap, 600 bytes of 8 pixels each"),
        library("sendFrame", sendFrameCall(),
                "write a window of a frame, row after row, 2 bytes a pixel low byte first, raw"),
    };
    // The static outlives the call, so this reference, and pointers to rows taken through it, hold
    // for the rest of the run. Being const, the list cannot grow or detach through it, either of
    // which could move the rows.
    return table;
}

// Finds the rows of one group with this name, without looking at parameters. An unknown name gives
// an empty list, a plain operation one row and an overloaded one several: Group::Verb with "ls"
// gives listAll(false) and then listAll(true). Callers have to handle all three cases and choose
// among several rows by the parameters they were given. The match is exact and minds upper and
// lower case, so a verb of two words such as "stream mean" must arrive as one string with a single
// space.
QList<const Operation*> findOperations(Group group, const QString& name)
{
    // Holds pointers to rows of the static table. The list does not own them, so whoever receives
    // it must not delete them, but may keep them as long as the program runs.
    QList<const Operation*> found;
    // The loop variable has to be a reference, since the address of a copy would dangle after its
    // round. The const in the return type of operations() matters too: a range-for over a QList
    // returned by value would call the non-const begin(), which detaches a shared list, and the
    // addresses collected below would point into a temporary that is gone after the loop.
    for (const Operation& operation : operations()) {
        // Each group is a set of names of its own: "rm" is found as a Verb, while as Library the
        // same member of Tarsic4 is found only as "removeEntry". The comparison reads the row's
        // name as Latin-1, which needs no QString for each row and is right as long as names are
        // plain ASCII. The scan goes on after a match, because another overload may follow.
        if (operation.group == group && name == QLatin1String(operation.name))
            found.append(&operation);
    }
    // The rows stand in table order. An empty list is the only sign that nothing matched, as no
    // message is made here; an empty name ends this way too, since no row has one.
    return found;
}
