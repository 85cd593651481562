// tarsic4._core: the camera library's calls for the Python package. Every call runs on the
// library's device thread while the calling thread waits without the GIL, looking for Ctrl-C
// and passing progress on; the package (tarsic4/__init__.py) makes the Pythonic API of it.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "cameraprobe.h"
#include "devicethread.h"
#include "globals.h"
#include "portproblems.h"
#include "resultmessages.h"
#include "simpty.h"
#include "tarsic4_pixels.h"
#include "tarsic4_version.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPortInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace py = pybind11;
using tarsic4::camera;
using tarsic4::port;

namespace {

// How often a waiting call looks for Ctrl-C and for progress to pass on.
constexpr auto PollInterval = std::chrono::milliseconds(50);

// The library's sockets and timers need an application object; a Python program has none.
void ensureApplication()
{
    // Qt allows one application object in a process, so one that another Qt user in the program
    // has made is used as it is.
    if (QCoreApplication::instance())
        return;
    // QCoreApplication keeps references to argc and argv, so they are static and outlive this
    // function.
    static int argc = 1;
    static char name[] = "tarsic4";
    static char* argv[] = {name, nullptr};
    // Never deleted: it has to be there for as long as calls can come, which is until the process
    // ends.
    new QCoreApplication(argc, argv);
}

// The latest progress report of the call in flight, written on the device thread and read on
// the waiting one.
struct ProgressBox
{
    // Guards the three fields below, so that done and total come from the same report.
    std::mutex mutex;
    // Set with each report and cleared when it is passed on. A report that comes before the last
    // one was fetched replaces it, so the callback sees the latest state and not each step.
    bool fresh = false;
    unsigned long done = 0;
    unsigned long total = 0;
};

// Raised by the package as CameraError and its subclasses.
struct CameraFailure
{
    // The library's negative result. It travels as a C++ exception to the translator in the
    // module's set-up, which hands the number to Python.
    int code;
};

// Runs `work` on the device thread and waits for it. The GIL is let go meanwhile; Ctrl-C
// stops the camera's operation (it ends at once, and the library drains what the camera still
// sends before the next command) and raises KeyboardInterrupt once the call has ended.
// `progress`, when not None, is called with (done, total) on this thread as reports come.
template <typename Work>
auto onDevice(Work work, const py::object& progress = py::none())
{
    using Result = decltype(work());
    // Shared by this call and the observer's copy, so the box lives as long as either can still
    // touch it.
    auto box = std::make_shared<ProgressBox>();
    const bool watching = !progress.is_none();
    // A packaged_task can be moved but not copied; behind a shared pointer, the lambda given to
    // the pool can be copied. An exception that `work` throws is kept in the future and comes out
    // of result.get() on the calling thread.
    auto task = std::make_shared<std::packaged_task<Result()>>([work = std::move(work), box, watching]() mutable {
        if (watching) {
            camera.setProgressObserver([box](const tarsic4::Progress& report) {
                std::lock_guard<std::mutex> lock(box->mutex);
                box->fresh = true;
                box->done = report.done;
                box->total = report.total;
            });
        }
        // Takes the observer away when the work ends, by return or by exception. Otherwise later
        // calls without progress would go on reporting into this call's box.
        struct Unwatch
        {
            bool on;
            ~Unwatch()
            {
                if (on)
                    camera.setProgressObserver({});
            }
        } unwatch{watching};
        return work();
    });
    std::future<Result> result = task->get_future();
    tarsic4::deviceThreadPool()->start([task] { (*task)(); });

    // Copies the report under the lock and calls Python after letting it go, so the device thread
    // never waits for the callback to finish. Must run with the GIL held.
    const auto passProgressOn = [&] {
        std::optional<std::pair<unsigned long, unsigned long>> report;
        {
            std::lock_guard<std::mutex> lock(box->mutex);
            if (box->fresh)
                report.emplace(box->done, box->total);
            box->fresh = false;
        }
        if (report)
            progress(report->first, report->second);
    };

    // At most one of these two gets set, because the loop below stops looking at signals and
    // progress after the first.
    bool interrupted = false;
    std::optional<py::error_already_set> callbackError;
    {
        // Other Python threads can run during the wait. The scope ends before the errors are
        // raised below, which needs the GIL again.
        py::gil_scoped_release unlocked;
        // Waits until the task has ended, also after a stop request. Callers let `work` write into
        // their local records and buffers by reference, so returning earlier would leave the
        // device thread writing into storage that is gone.
        while (result.wait_for(PollInterval) != std::future_status::ready) {
            // After a stop request no more Python code is run here: an error set by
            // PyErr_CheckSignals has to stay pending until it is fetched below.
            if (interrupted || callbackError)
                continue;
            // Held for this round only and let go again before the next wait.
            py::gil_scoped_acquire locked;
            // Runs the pending Python signal handlers. Nonzero means that one raised, for Ctrl-C
            // normally KeyboardInterrupt, and that the exception is now set in this thread.
            if (PyErr_CheckSignals() != 0) {
                interrupted = true;
                camera.requestStop();
                continue;
            }
            if (watching) {
                try {
                    passProgressOn();
                } catch (py::error_already_set& error) {
                    // The callback's exception ends the call and is raised once it has.
                    callbackError.emplace(std::move(error));
                    camera.requestStop();
                }
            }
        }
    }
    // The constructor fetches the pending Python error. The result of the work is dropped, even if
    // it finished before the stop reached it.
    if (interrupted)
        throw py::error_already_set();
    if (callbackError)
        throw std::move(*callbackError);
    // Reports that came after the last poll are passed on here, so the callback sees the final
    // state. A call that ends within the first 50 ms gets its one report here; `fresh` keeps a
    // report from being passed on twice.
    if (watching)
        passProgressOn();
    // Rethrows what the work threw, or gives its value.
    return result.get();
}

// A library result: negative codes become CameraFailure.
long checked(long result)
{
    // Zero and positive results are values, such as a count or a reading, and pass through: 0
    // stays 0, while -1 becomes CameraFailure{-1}.
    if (result < 0)
        throw CameraFailure{int(result)};
    return result;
}

// The result is checked after the wait, on the calling thread. Code that already runs on the
// device thread calls checked() directly, as histogramOf does.
template <typename Work>
long camCall(Work work, const py::object& progress = py::none())
{
    return checked(onDevice(work, progress));
}

// Frames and bitmaps as the library widens them, as the client and the window show them.
py::array_t<uint8_t> rgbOf(const std::vector<uint16_t>& pixels, int width, int height)
{
    // Rows come first, as numpy images have them: a frame 320 wide and 240 high becomes an array
    // of shape (240, 320, 3).
    py::array_t<uint8_t> image({height, width, 3});
    tarsic4::frameToRgb(pixels.data(), pixels.size(), image.mutable_data());
    return image;
}

py::array_t<bool> maskOf(const tarsic4::Bitmap& bitmap)
{
    // Shape (60, 80), rows first, with one byte for each of the 4800 pixels that the record packs
    // eight to a byte.
    py::array_t<bool> mask({tarsic4::BitmapHeight, tarsic4::BitmapWidth});
    // numpy's bools are bytes of 0 or 1, as the library writes them.
    tarsic4::bitmapToMask(bitmap, reinterpret_cast<uint8_t*>(mask.mutable_data()));
    return mask;
}

// Reads up to the null or, if there is none, to the end of the field, and drops trailing spaces.
// "FOO.TXT" padded to twelve characters comes out as "FOO.TXT"; spaces at the start or in the
// middle stay.
std::string textOf(const char* field, size_t size)
{
    std::string text(field, strnlen(field, size));
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// The camera's names and texts are bytes; Latin-1 maps each to one character and back.
std::string cameraText(const std::string& utf8, const char* what)
{
    std::string bytes;
    const QString text = QString::fromStdString(utf8);
    // Goes by UTF-16 units. "é" arrives as two UTF-8 bytes, is the one unit 0xe9 and leaves as
    // that one byte. A character beyond 0xffff comes as two surrogates, both above 0xff, and is
    // refused as well.
    for (QChar c : text) {
        if (c.unicode() > 0xff)
            throw py::value_error(std::string(what) + " holds \"" + QString(c).toStdString()
                                  + "\", which the camera's text cannot carry (Latin-1 only)");
        bytes += char(c.unicode());
    }
    return bytes;
}

py::str pythonText(const std::string& bytes)
{
    // The decoder returns a new reference, which steal takes over without counting it again. Every
    // byte value is a Latin-1 character, so no bytes from the camera can fail to decode.
    return py::reinterpret_steal<py::str>(PyUnicode_DecodeLatin1(bytes.data(), Py_ssize_t(bytes.size()), nullptr));
}

py::dict entryOf(const tarsic4::DirectoryEntry& entry)
{
    py::dict fields;
    fields["name"] = pythonText(textOf(entry.name, sizeof entry.name));
    fields["size"] = entry.size;
    // Only trailing spaces go, so each letter keeps its position: a directory with spaces in its
    // clear positions gives four spaces and "D".
    fields["attributes"] = pythonText(textOf(entry.attributes, sizeof entry.attributes));
    return fields;
}

// Must run on the device thread, inside onDevice, whose future carries a CameraFailure thrown here
// to the caller. The bins are widened to int, so every size returns the same type and
// histogram_packet can choose among them in one lambda.
template <size_t Bins>
std::vector<int> histogramOf()
{
    tarsic4::Histogram<Bins> record{};
    checked(camera.getTypeHDataPacket(&record));
    return std::vector<int>(record.bins, record.bins + Bins);
}

// The simulated camera on a pseudo-terminal, for trying the package without hardware.
class Simulator
{
public:
    Simulator(int firmware, bool still, bool paced, bool fastStreams)
    {
        sim::PtySimulator::Options options;
        options.camera.firmware = firmware;
        options.camera.still = still;
        options.camera.fastStreams = fastStreams;
        options.paced = paced;
        m_simulator = std::make_unique<sim::PtySimulator>(options);
        QString error;
        // Thrown from the constructor, so Python gets a RuntimeError and no Simulator object that
        // is not running.
        if (!m_simulator->start(&error))
            throw std::runtime_error("the simulated camera did not start: " + error.toStdString());
    }
    std::string port() const { return m_simulator->devicePath().toStdString(); }
    void stop() { m_simulator->stop(); }
    bool running() const { return m_simulator->isRunning(); }
    bool streaming() { return m_simulator->withCamera([](sim::Camera& camera) { return camera.isStreaming(); }); }
    void clearFaults() { m_simulator->clearFaults(); }
    void injectFault(const std::string& kind, const std::string& command, int errorCode)
    {
        // Built at the first call and kept. The names are the strings Python passes as `kind`.
        static const std::pair<const char*, sim::Fault> kinds[] = {
            {"no-answer", sim::Fault::NoAnswer}, {"garbled", sim::Fault::Garbled},
            {"truncated", sim::Fault::Truncated}, {"hang-up", sim::Fault::HangUp},
            {"rejected", sim::Fault::Rejected},  {"error-report", sim::Fault::ErrorReport},
        };
        // The name must match exactly. An unknown one reaches the throw below without having
        // touched the simulator.
        for (const auto& [name, fault] : kinds) {
            if (kind == name) {
                m_simulator->injectFault(fault, QByteArray::fromStdString(command), errorCode);
                return;
            }
        }
        throw py::value_error("no fault " + kind);
    }

private:
    std::unique_ptr<sim::PtySimulator> m_simulator;
};

} // namespace

PYBIND11_MODULE(_core, m)
{
    m.doc() = "The Tarsic4 camera library's calls; use the tarsic4 package, not this module.";
    // Done at import, before any call can reach the port. Unless the program already has one, the
    // application object belongs to the thread that first imports this module.
    ensureApplication();

    // Static because the translator below is registered as a plain function pointer and its lambda
    // can capture nothing.
    static py::exception<CameraFailure> failure(m, "_CameraFailure");
    // Catches CameraFailure alone. Any other exception leaves the lambda again, and pybind11
    // offers it to the next translator.
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown)
                std::rethrow_exception(thrown);
        } catch (const CameraFailure& e) {
            // The exception's value is the bare code, so Python finds the number as its first
            // argument.
            PyErr_SetObject(failure.ptr(), py::int_(e.code).ptr());
        }
    });

    m.attr("library_version") = tarsic4::libraryVersion();
    m.def("message", [](int code) {
        // The text may be null for a code without a message; a std::string must not be made from a
        // null pointer, so Python gets an empty string.
        const char* text = tarsic4::resultMessage(code);
        return std::string(text ? text : "");
    });

    m.def("open", [](const std::string& name) {
        const QString portName = QString::fromStdString(name);
        // Checking, opening and reading the reason for a failure are one task, so the text belongs
        // to this attempt. An empty text means that the port is open.
        const QString failureText = onDevice([portName] {
            // The library's one global port serves the whole program, so a second open is refused
            // instead of replacing the first.
            if (port.isOpen())
                return QStringLiteral("a camera is already open in this program (%1)").arg(port.portName());
            if (!port.openForCamera(portName))
                return tarsic4::portOpenFailureText(port.openFailure(), portName, port.errorString());
            return QString();
        });
        if (!failureText.isEmpty())
            throw py::value_error(failureText.toStdString());
    });
    // Goes through onDevice like the camera calls, so the port is closed on the device thread and
    // not under a call in the middle of its work.
    m.def("close", [] { onDevice([] { port.close(); }); });
    m.def("is_open", [] { return onDevice([] { return port.isOpen(); }); });
    // The line went away (an unplugged adapter, a closed terminal, a server that went), as
    // against a camera that is there and does not answer.
    m.def("line_lost", [] { return port.lineLost(); });
    m.def("no_answer_text", [](const std::string& name) {
        return tarsic4::noAnswerText(QString::fromStdString(name)).toStdString();
    });

    // Calls with numbers only, by the library's name: the result, or CameraFailure.
    m.def(
        "call",
        [](const std::string& name, const std::vector<long>& a, const py::object& progress) -> long {
            using Call = std::function<long()>;
            // Reads number k as an int. A missing one makes at() throw std::out_of_range, which
            // Python sees as an IndexError; for the branches that use `i` this happens while the
            // call is being built, before anything is handed to the device thread.
            const auto i = [&a](size_t k) { return int(a.at(k)); };
            // Each branch below either fills this or throws. Names with two forms take the one
            // without parameters when no numbers are given and otherwise need the full set:
            // trackColor with three numbers ends in an IndexError. Numbers beyond those a branch
            // reads are ignored. LEDOn takes its number as a long, so that one is not narrowed.
            Call call;
            // clang-format off
            if (name == "begin") call = [] { return camera.begin(); };
            else if (name == "end") call = [] { return camera.end(); };
            else if (name == "getVersion") call = [] { return camera.getVersion(); };
            else if (name == "resetSystem") call = [] { return camera.resetSystem(); };
            else if (name == "sleepDeeply") call = [] { return camera.sleepDeeply(); };
            else if (name == "sleepLightly") call = [] { return camera.sleepLightly(); };
            else if (name == "idleCamera") call = [] { return camera.idleCamera(); };
            else if (name == "cameraBrightness") call = [v = i(0)] { return camera.cameraBrightness(v); };
            else if (name == "cameraContrast") call = [v = i(0)] { return camera.cameraContrast(v); };
            else if (name == "cameraRegisterRead") call = [v = i(0)] { return camera.cameraRegisterRead(v); };
            else if (name == "cameraRegisterWrite") call = [r = i(0), v = i(1), k = i(2)] { return camera.cameraRegisterWrite(r, v, k); };
            else if (name == "autoGainControl") call = [v = i(0)] { return camera.autoGainControl(v); };
            else if (name == "autoWhiteBalance") call = [v = i(0)] { return camera.autoWhiteBalance(v); };
            else if (name == "horizontalMirror") call = [v = i(0)] { return camera.horizontalMirror(v); };
            else if (name == "verticalFlip") call = [v = i(0)] { return camera.verticalFlip(v); };
            else if (name == "blackAndWhiteMode") call = [v = i(0)] { return camera.blackAndWhiteMode(v); };
            else if (name == "negativeMode") call = [v = i(0)] { return camera.negativeMode(v); };
            else if (name == "getButtonState") call = [] { return camera.getButtonState(); };
            else if (name == "getButtonDuration") call = [] { return camera.getButtonDuration(); };
            else if (name == "getButtonPressed") call = [] { return camera.getButtonPressed(); };
            else if (name == "getButtonReleased") call = [] { return camera.getButtonReleased(); };
            else if (name == "panInput") call = [] { return camera.panInput(); };
            else if (name == "panOutput") call = [d = i(0), o = i(1)] { return camera.panOutput(d, o); };
            else if (name == "tiltInput") call = [] { return camera.tiltInput(); };
            else if (name == "tiltOutput") call = [d = i(0), o = i(1)] { return camera.tiltOutput(d, o); };
            else if (name == "getInputs") call = [] { return camera.getInputs(); };
            else if (name == "setOutputs") call = [d = i(0), o = i(1)] { return camera.setOutputs(d, o); };
            else if (name == "LEDOff") call = [] { return camera.LEDOff(); };
            else if (name == "LEDOn") call = [f = a.at(0)] { return camera.LEDOn(f); };
            else if (name == "getServoPosition") call = [s = i(0)] { return camera.getServoPosition(s); };
            else if (name == "setServoPosition") call = [s = i(0), on = i(1), p = i(2)] { return camera.setServoPosition(s, on, p); };
            else if (name == "automaticPan") call = [on = i(0), r = i(1)] { return camera.automaticPan(on, r); };
            else if (name == "automaticTilt") call = [on = i(0), r = i(1)] { return camera.automaticTilt(on, r); };
            else if (name == "autoPanParameters") call = [p = i(0), d = i(1)] { return camera.autoPanParameters(p, d); };
            else if (name == "autoTiltParameters") call = [p = i(0), d = i(1)] { return camera.autoTiltParameters(p, d); };
            else if (name == "monitorOff") call = [] { return camera.monitorOff(); };
            else if (name == "monitorOn") call = [] { return camera.monitorOn(); };
            else if (name == "monitorFreeze") call = [v = i(0)] { return camera.monitorFreeze(v); };
            else if (name == "monitorSignal") call = [v = i(0)] { return camera.monitorSignal(v); };
            else if (name == "setTrackingParameters" && a.empty()) call = [] { return camera.setTrackingParameters(); };
            else if (name == "setTrackingParameters") call = [a] { return camera.setTrackingParameters(int(a.at(0)), int(a.at(1)), int(a.at(2)), int(a.at(3)), int(a.at(4)), int(a.at(5))); };
            else if (name == "setTrackingWindow" && a.empty()) call = [] { return camera.setTrackingWindow(); };
            else if (name == "setTrackingWindow") call = [a] { return camera.setTrackingWindow(int(a.at(0)), int(a.at(1)), int(a.at(2)), int(a.at(3))); };
            else if (name == "trackColor" && a.empty()) call = [] { return camera.trackColor(); };
            else if (name == "trackColor") call = [a] { return camera.trackColor(int(a.at(0)), int(a.at(1)), int(a.at(2)), int(a.at(3)), int(a.at(4)), int(a.at(5))); };
            else if (name == "trackWindow") call = [r = i(0), g = i(1), b = i(2)] { return camera.trackWindow(r, g, b); };
            else if (name == "getHistogram") call = [c = i(0), b = i(1)] { return camera.getHistogram(c, b); };
            else if (name == "getMean") call = [] { return camera.getMean(); };
            else if (name == "pollMode") call = [v = i(0)] { return camera.pollMode(v); };
            else if (name == "lineMode") call = [v = i(0)] { return camera.lineMode(v); };
            else if (name == "switchingMode") call = [v = i(0)] { return camera.switchingMode(v); };
            else if (name == "testMode") call = [v = i(0)] { return camera.testMode(v); };
            else if (name == "colorTracking") call = [v = i(0)] { return camera.colorTracking(v); };
            else if (name == "histogramTracking") call = [v = i(0)] { return camera.histogramTracking(v); };
            else if (name == "invertedFilter") call = [v = i(0)] { return camera.invertedFilter(v); };
            else if (name == "noiseFilter") call = [v = i(0)] { return camera.noiseFilter(v); };
            else if (name == "formatDisk") call = [] { return camera.formatDisk(); };
            else if (name == "unmountDisk") call = [] { return camera.unmountDisk(); };
            else if (name == "dumpBitmap") call = [] { return camera.dumpBitmap(); };
            else if (name == "dumpFrame") call = [h = i(0), v = i(1)] { return camera.dumpFrame(h, v); };
            // clang-format on
            else
                throw py::value_error("no library call " + name);
            return camCall(call, progress);
        },
        py::arg("name"), py::arg("args") = std::vector<long>{}, py::arg("progress") = py::none());

    // Calls with names and texts (Latin-1 on the camera).
    m.def("text_call", [](const std::string& name, const std::vector<std::string>& a) -> long {
        // All texts are converted before the name is looked at, so one that Latin-1 cannot carry
        // raises ValueError before the camera is called.
        std::vector<std::string> bytes;
        for (const std::string& text : a)
            bytes.push_back(cameraText(text, "the name"));
        // Each lambda copies `bytes`, so the pointers from c_str() stay valid while the call runs.
        // A missing text throws on the device thread, while the arguments are evaluated, and the
        // future brings the exception back.
        std::function<long()> call;
        if (name == "changeDirectory")
            call = [bytes] { return camera.changeDirectory(bytes.at(0).c_str()); };
        else if (name == "makeDirectory")
            call = [bytes] { return camera.makeDirectory(bytes.at(0).c_str()); };
        else if (name == "removeEntry")
            call = [bytes] { return camera.removeEntry(bytes.at(0).c_str()); };
        else if (name == "moveEntry")
            call = [bytes] { return camera.moveEntry(bytes.at(0).c_str(), bytes.at(1).c_str()); };
        else if (name == "printLine")
            call = [bytes] { return camera.printLine(bytes.at(0).c_str(), bytes.at(1).c_str()); };
        else if (name == "changeAttributes")
            call = [bytes] { return camera.changeAttributes(bytes.at(0).c_str(), bytes.at(1).c_str()); };
        else
            throw py::value_error("no library call " + name);
        return camCall(call);
    });

    m.def("get_tracking_parameters", [] {
        tarsic4::TrackingParameters r{};
        // Capturing `r` by reference works because onDevice does not return or throw before the
        // task has ended. A failure throws here, so a record that was not filled never becomes a
        // tuple.
        camCall([&r] { return camera.getTrackingParameters(&r); });
        return py::make_tuple(r.redMin, r.redMax, r.greenMin, r.greenMax, r.blueMin, r.blueMax);
    });
    m.def("get_tracking_window", [] {
        tarsic4::TrackingWindow r{};
        camCall([&r] { return camera.getTrackingWindow(&r); });
        return py::make_tuple(r.topLeftX, r.topLeftY, r.bottomRightX, r.bottomRightY);
    });

    // Packets of the stream that runs.
    m.def("tracking_packet", [] {
        tarsic4::TrackingResult r{};
        camCall([&r] { return camera.getTypeTDataPacket(&r); });
        return py::make_tuple(r.mx, r.my, r.x1, r.y1, r.x2, r.y2, r.pixels, r.confidence);
    });
    m.def("statistics_packet", [] {
        tarsic4::Statistics r{};
        camCall([&r] { return camera.getTypeSDataPacket(&r); });
        // Twelve values in four groups of three: means, medians, modes and standard deviations,
        // each as red, green, blue.
        return py::make_tuple(r.RMean, r.GMean, r.BMean, r.RMedian, r.GMedian, r.BMedian, r.RMode, r.GMode, r.BMode,
                              r.RStDev, r.GStDev, r.BStDev);
    });
    // The bin count is 2 to the power of `exponent`: 3 reads a packet of 8 bins. Any value outside
    // 0 to 5 reads 64 bins, so the caller has to pass the exponent that fits the running stream.
    m.def("histogram_packet", [](int exponent) {
        return onDevice([exponent] {
            switch (exponent) {
            case 0: return histogramOf<1>();
            case 1: return histogramOf<2>();
            case 2: return histogramOf<4>();
            case 3: return histogramOf<8>();
            case 4: return histogramOf<16>();
            case 5: return histogramOf<32>();
            default: return histogramOf<64>();
            }
        });
    });
    m.def("bitmap_packet", [] {
        tarsic4::Bitmap bitmap{};
        camCall([&bitmap] { return camera.getTypeFDataPacket(&bitmap); });
        // The array is made after the wait, on the calling thread, because creating numpy objects
        // needs the GIL.
        return maskOf(bitmap);
    });

    // Pictures.
    m.def(
        "frame",
        [](int horizontal, int vertical, const py::object& progress) {
            // Each step halves a side: horizontal 1 and vertical 2 give 320 x 120. Both are shift
            // counts, so they must be small numbers of 0 or more.
            const int width = 640 >> horizontal, height = 480 >> vertical;
            // Sized for the whole frame before the call. If the frame fails or is stopped, camCall
            // throws and the buffer goes with it, so Python never gets a partly filled picture.
            std::vector<uint16_t> pixels(size_t(width) * size_t(height));
            camCall(
                [&] {
                    return camera.sendFrame(horizontal, vertical, pixels.data(), size_t(width), 0, size_t(height), 0);
                },
                progress);
            // Converted after the transfer, on the calling thread, so the device thread is already
            // free for the next call.
            return rgbOf(pixels, width, height);
        },
        py::arg("horizontal"), py::arg("vertical"), py::arg("progress") = py::none());
    m.def(
        "bitmap",
        [](const py::object& progress) {
            tarsic4::Bitmap bitmap{};
            camCall([&bitmap] { return camera.sendBitmap(&bitmap); }, progress);
            return maskOf(bitmap);
        },
        py::arg("progress") = py::none());
    // The library's own frame, timed on the device thread with nothing around it, for the
    // benchmark that compares the package with it: seconds for `count` frames.
    m.def("library_frame_seconds", [](int horizontal, int vertical, int count) {
        const int width = 640 >> horizontal, height = 480 >> vertical;
        // The whole loop is one task, so handing work between threads is not counted for each
        // frame. The buffer is allocated before the clock starts and used again for each frame.
        return onDevice([=] {
            std::vector<uint16_t> pixels(size_t(width) * size_t(height));
            QElapsedTimer clock;
            clock.start();
            for (int k = 0; k < count; ++k) {
                // The first failure ends the run with -1.0 instead of an exception; the caller has
                // to tell it from a time. A count of 0 gives a time close to 0.
                if (camera.sendFrame(horizontal, vertical, pixels.data(), size_t(width), 0, size_t(height), 0) < 0)
                    return -1.0;
            }
            return clock.nsecsElapsed() / 1e9;
        });
    });

    // The same for a colour-tracking stream of `count` packets: seconds from its start to the
    // last packet.
    m.def("library_stream_seconds", [](const std::vector<int>& b, int count) {
        return onDevice([b, count] {
            QElapsedTimer clock;
            clock.start();
            // The clock already runs, so the time includes the command that starts the stream.
            // Needs six bounds in `b`; with fewer, at() throws before the command is sent.
            if (camera.trackColor(b.at(0), b.at(1), b.at(2), b.at(3), b.at(4), b.at(5)) < 0)
                return -1.0;
            tarsic4::TrackingResult r{};
            for (int k = 0; k < count; ++k) {
                if (camera.getTypeTDataPacket(&r) < 0)
                    return -1.0;
            }
            // Taken before idleCamera, so stopping the stream is not part of the measured time.
            const double seconds = clock.nsecsElapsed() / 1e9;
            camera.idleCamera();
            return seconds;
        });
    });

    // The card.
    m.def("list_directory", [] {
        // An entry takes 24 bytes, so the buffer is about 1.5 MB; it lies on the heap and is freed
        // when the call returns.
        constexpr size_t MostEntries = 65536;
        std::vector<tarsic4::DirectoryEntry> entries(MostEntries);
        const long count = camCall([&entries] { return camera.listDirectory(entries.data(), entries.size(), 0); });
        py::list listed;
        // The count may be larger than the buffer, and only entries that fit were stored. A count
        // of 70000 would list 65536 entries and still return 70000, which tells the caller that
        // the list was cut.
        for (size_t k = 0; k < std::min(size_t(count), MostEntries); ++k)
            listed.append(entryOf(entries[k]));
        return py::make_tuple(listed, count);
    });
    m.def(
        "read_file",
        [](const std::string& path, const py::object& progress) {
            const std::string name = cameraText(path, "the file name");
            // The size first, then the whole file in a buffer of that size.
            const long size = camCall([&name] { return camera.filePrint(name.c_str(), nullptr, 0, 0); });
            // camCall has thrown for a negative size, so the cast cannot turn an error code into a
            // huge length. An empty file gives an empty buffer.
            std::string bytes(size_t(size), '\0');
            const long read = camCall(
                [&] {
                    return camera.filePrint(name.c_str(), reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), 0);
                },
                progress);
            // The second call may report another length than the first. With a buffer of 1000
            // bytes, a result of 900 cuts the string to 900, and one of 1200 leaves it at 1000.
            bytes.resize(std::min(size_t(read), bytes.size()));
            // Returned as bytes, so the content is not decoded and any file comes through
            // unchanged.
            return py::bytes(bytes);
        },
        py::arg("path"), py::arg("progress") = py::none());
    m.def("disk_information", [] {
        tarsic4::DiskInformation r{};
        camCall([&r] { return camera.diskInformation(&r); });
        py::dict fields;
        fields["disk_signature"] = r.diskSignature;
        fields["volume_identification"] = r.volumeIdentification;
        fields["count_of_data_sectors"] = r.countOfDataSectors;
        fields["bytes_per_sector"] = r.bytesPerSector;
        fields["sectors_per_cluster"] = r.sectorsPerCluster;
        fields["count_of_clusters"] = r.countOfClusters;
        // Both text fields go through textOf, which drops the padding, and are decoded as Latin-1
        // like the names of directory entries.
        fields["volume_label"] = pythonText(textOf(r.volumeLabel, sizeof r.volumeLabel));
        fields["file_system_type"] = pythonText(textOf(r.fileSystemType, sizeof r.fileSystemType));
        return fields;
    });
    m.def("disk_space", [] {
        tarsic4::DiskSpace r{};
        camCall([&r] { return camera.diskSpace(&r); });
        // Free sectors first, then used ones. These are counts of sectors, not bytes;
        // bytes_per_sector from disk_information converts them.
        return py::make_tuple(r.freeSectorCount, r.usedSectorCount);
    });

    // Finding cameras.
    m.def("ports", [] {
        // Lists ports without opening them, on the calling thread. systemLocation gives the full
        // path, such as /dev/ttyUSB0, and not the short name.
        std::vector<std::string> names;
        for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
            names.push_back(info.systemLocation().toStdString());
        return names;
    });
    m.def("probe", [](const std::string& name) {
        const QString portName = QString::fromStdString(name);
        const tarsic4::CameraProbe probe = onDevice([portName] {
            // While this program has a camera open nothing is probed. The caller gets a result
            // whose message says so, not an exception, so a loop over several ports can go on.
            if (port.isOpen())
                return tarsic4::CameraProbe{portName, QStringLiteral("a camera is open in this program"), 0};
            return tarsic4::probeCamera(portName);
        });
        return py::make_tuple(probe.found(), probe.firmware().toStdString(), probe.message().toStdString());
    });

    // stop runs without the GIL, so other Python threads go on while it works; Simulator::stop may
    // therefore touch no Python objects. The other methods, and the constructor that starts the
    // simulator, keep the GIL.
    py::class_<Simulator>(m, "Simulator")
        .def(py::init<int, bool, bool, bool>(), py::arg("firmware"), py::arg("still"), py::arg("paced"),
             py::arg("fast_streams"))
        .def_property_readonly("port", &Simulator::port)
        .def_property_readonly("running", &Simulator::running)
        .def_property_readonly("streaming", &Simulator::streaming)
        .def("clear_faults", [](Simulator& s) { s.clearFaults(); })
        .def("inject_fault", &Simulator::injectFault, py::arg("kind"), py::arg("command") = std::string(),
             py::arg("error_code") = 0)
        .def("stop", &Simulator::stop, py::call_guard<py::gil_scoped_release>());
}
