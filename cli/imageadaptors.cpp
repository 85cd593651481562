// Frames and bitmaps: into a buffer the caller sizes, into image files, onto the card.
#include "adaptors.h"
#include "imagefile.h"
#include "tarsic4_qimage.h"

#include <vector>

namespace {
using tarsic4::FrameHeight;
using tarsic4::FrameWidth;

// The sizes a frame comes in, each standing for its resolution code.
Parameter widthOption()
{
    // The user types the size and the binding receives the code: 160 arrives as 2. Width and
    // height are chosen apart, so 640 by 60 gives codes 0 and 3.
    return choiceOption("width", {{"640", 0}, {"320", 1}, {"160", 2}, {"80", 3}}, 0);
}

Parameter heightOption()
{
    return choiceOption("height", {{"480", 0}, {"240", 1}, {"120", 2}, {"60", 3}}, 0);
}

// Opens the file, fetches the image with `fetch` and writes it; the file is left alone
// when either fails. "-" writes the image to standard output, once it is complete.
template <typename Fetch>
Outcome saveImage(const Argument& format, const Argument& file, const Print& print, Fetch fetch)
{
    const QString path = QString::fromLocal8Bit(file.text);
    const QByteArray kind = imageFormatFor(path, format.text);
    const bool toOutput = path == QLatin1String("-");
    ImageFile target(path, kind);
    // For "-" the target is constructed but never opened, so no file of that name appears.
    if (!toOutput && !target.open())
        return {0, target.problem()};
    QImage image;
    const int result = fetch(&image);
    // Returning here destroys the target without a commit: QSaveFile then discards its temporary
    // file and an existing image keeps its contents.
    if (result < 0)
        return outcomeOf(result);
    if (toOutput) {
        QString problem;
        // Encoded in full before anything is printed, so a failed encoding leaves standard output
        // empty.
        const QByteArray bytes = encodedImage(image, kind, &problem);
        if (bytes.isEmpty())
            return {0, problem};
        // The result of print is not looked at here; finish() asks outputFailure() once the run is
        // over.
        print(bytes);
        return {};
    }
    if (!target.write(image))
        return {0, target.problem()};
    return {};
}

// An image command's last two parameters: the format option and the file.
QList<Parameter> imageTarget()
{
    // The order is relied on: imageTargetCheck and the bindings below pick these two arguments by
    // position.
    return {imageFormatOption("format"), imageFileParameter("file")};
}

QString imageTargetCheck(const Arguments& a)
{
    // Counted from the end, so one check serves both commands: places 2 and 3 in saveFrame, 0 and
    // 1 in saveBitmap.
    const qsizetype last = a.size() - 1;
    return imageTargetProblem(QString::fromLocal8Bit(a[last].text), a[last - 1].text);
}
} // namespace

Binding sendFrameCall()
{
    Binding binding;
    // The two sizes are capped at the full frame, which bounds the buffer allocated in invoke.
    // Arguments arrive in this order, so a[2] is the width and a[4] the height.
    binding.parameters = {bindingdetail::parameterFor<int>("horizontalResolution"),
                          bindingdetail::parameterFor<int>("verticalResolution"),
                          numberParameter("horizontalSize", 0, FrameWidth),
                          bindingdetail::parameterFor<size_t>("horizontalOffset"),
                          numberParameter("verticalSize", 0, FrameHeight),
                          bindingdetail::parameterFor<size_t>("verticalOffset")};
    binding.invoke = [](const Arguments& a, const Print& print) {
        const size_t width = size_t(a[2].number);
        const size_t height = size_t(a[4].number);
        // Zero-filled, and printed whole below: places the call leaves unwritten come out as zero
        // pixels.
        std::vector<uint16_t> pixels(width * height);
        const int result = Tarsic.sendFrame(int(a[0].number), int(a[1].number), pixels.data(), width,
                                            size_t(a[3].number), height, size_t(a[5].number));
        if (result >= 0) {
            // As the camera sends them: low byte first.
            QByteArray bytes;
            bytes.reserve(qsizetype(pixels.size() * 2));
            for (uint16_t pixel : pixels) {
                // Split by shifts, so the order does not depend on the host: 0x1234 goes out as 34
                // 12.
                bytes += char(pixel & 0xff);
                bytes += char(pixel >> 8);
            }
            print(bytes);
        }
        return outcomeOf(result);
    };
    return binding;
}

Binding saveFrame()
{
    Binding binding;
    binding.parameters = QList<Parameter>{widthOption(), heightOption()} + imageTarget();
    binding.check = imageTargetCheck;
    binding.invoke = [](const Arguments& a, const Print& print) {
        // Capturing the arguments by reference is fine because saveImage calls the lambda before
        // it returns.
        return saveImage(a[2], a[3], print, [&a](QImage* image) {
            const int horizontal = int(a[0].number);
            const int vertical = int(a[1].number);
            const int width = tarsic4::frameWidth(horizontal);
            const int height = tarsic4::frameHeight(vertical);
            // Sized from the same codes the call gets, with both offsets 0, so the window is the
            // whole frame.
            std::vector<uint16_t> pixels(size_t(width * height));
            const int result = Tarsic.sendFrame(horizontal, vertical, pixels.data(), size_t(width), 0,
                                                size_t(height), 0);
            // On failure the image stays null; saveImage returns on the negative result before it
            // would use it.
            if (result >= 0)
                *image = tarsic4::frameImage(pixels.data(), width, height);
            return result;
        });
    };
    return binding;
}

Binding saveBitmap()
{
    Binding binding;
    binding.parameters = imageTarget();
    binding.check = imageTargetCheck;
    binding.invoke = [](const Arguments& a, const Print& print) {
        return saveImage(a[0], a[1], print, [](QImage* image) {
            Tarsic4_image_data_t bitmap{};
            const int result = Tarsic.sendBitmap(&bitmap);
            if (result >= 0)
                *image = tarsic4::bitmapImage(bitmap); // tracked pixels white on black
            return result;
        });
    };
    return binding;
}

Binding dumpFrameVerb()
{
    Binding binding;
    binding.parameters = {widthOption(), heightOption()};
    // Takes no file and prints nothing: the outcome holds only the call's result.
    binding.invoke = [](const Arguments& a, const Print&) {
        return outcomeOf(Tarsic.dumpFrame(int(a[0].number), int(a[1].number)));
    };
    return binding;
}
