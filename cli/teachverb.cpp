// `teach IMAGE --object X,Y,W,H [--object ...] [--exclude X,Y,W,H ...] [--spill PERCENT]`:
// colour bounds from boxes drawn on a picture, found without a camera, printed as one JSON
// line whose bounds `stream track-color` takes as they are.
#include "adaptors.h"
#include "inputfile.h"
#include "recordtext.h"

#include "colour/boundsteacher.h"

#include <QBuffer>
#include <QImageReader>

#include <cstdio>

namespace {

using BoundsTeacher::Sample;

// Needs at least four parts, since they are indexed without a look at their number. "10,20,30,40"
// gives the corner 10,20 with a width of 30 and a height of 40.
QRect boxOf(const QByteArray& text)
{
    const QList<QByteArray> parts = text.split(',');
    return {parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()};
}

// The largest picture file read: a 640 x 480 frame is under 1 MiB in any format.
constexpr qint64 PictureLimit = 32 << 20;

// The picture in the file, or "-" for standard input; a null image and why when it cannot be read.
QImage readPicture(const QByteArray& path, QString* problem)
{
    // Used in the message only; the reading below gets the path as given, "-" included.
    const QString name = path == "-" ? QStringLiteral("standard input") : QString::fromLocal8Bit(path);
    QByteArray bytes;
    if (!readInputFile(QString::fromLocal8Bit(path), PictureLimit, &bytes, problem))
        return {};
    // The buffer reads from `bytes` without a copy of its own, so `bytes` has to stay alive and
    // unchanged until the reader is done.
    QBuffer input(&bytes);
    QImageReader reader(&input);
    const QImage picture = reader.read();
    if (picture.isNull())
        *problem = QStringLiteral("cannot read an image from %1: %2").arg(name, reader.errorString());
    return picture;
}

QString percent(double share)
{
    // Takes a share from 0 to 1 and keeps three significant digits: 0.98765 gives "98.8 %", 0.005
    // gives "0.5 %".
    return QString::number(100 * share, 'g', 3) + QStringLiteral(" %");
}

// Why the bounds do not tell the object from the background, and what may help. `boxes` are
// the samples' boxes as given.
QString explanation(const BoundsTeacher::Lesson& lesson, const QList<QByteArray>& boxes, double spill)
{
    QString text = QStringLiteral("no bounds tell the object from the background: taking in at most %1 of the "
                                  "background, they take in %2 of the object.")
                       .arg(percent(spill), percent(lesson.chosen.coverage));
    const BoundsTeacher::Collision& worst = lesson.collision;
    if (worst.pixels > 0) {
        // The sample's number is an index into `boxes`, which works because teachBounds appends a
        // text for each sample in the same order. A negative number stands for the background.
        const QString what = worst.sample >= 0
            ? QStringLiteral("The --exclude box %1").arg(QString::fromLatin1(boxes[worst.sample]))
            : QStringLiteral("The background (all but the --object boxes and a margin around them)");
        text += QStringLiteral(" %1 shares the object's colours most: %2 of it lies within bounds that take in %3 "
                               "of the object.")
                    .arg(what, percent(worst.share), percent(BoundsTeacher::GoodCoverage));
    }
    QStringList advice;
    for (const BoundsTeacher::Advice a : lesson.advice)
        advice.append(BoundsTeacher::adviceText(a));
    if (!advice.isEmpty())
        text += QStringLiteral(" What may help: %1.").arg(advice.join(QStringLiteral("; ")));
    return text;
}

} // namespace

// The order of the parameters fixes the indexes used below: 0 is the image, 1 the object boxes, 2
// the exclude boxes and 3 the spill. A parameter put in between shifts them all.
Binding teachBounds()
{
    Binding binding;
    binding.parameters = {imageInputParameter("image"), repeatedBoxOption("object"), repeatedBoxOption("exclude"),
                          percentOption("spill")};
    binding.check = [](const Arguments& arguments) {
        return arguments[1].values.isEmpty() ? QStringLiteral("needs at least one --object box on the object")
                                             : QString();
    };
    binding.invoke = [](const Arguments& arguments, const Print& print) {
        Outcome outcome;
        // The reason for a failed read goes straight into the outcome, which is then returned with
        // nothing printed.
        const QImage picture = readPicture(arguments[0].text, &outcome.inputProblem);
        if (picture.isNull())
            return outcome;

        QList<Sample> samples;
        QList<QByteArray> texts;
        // The number is both the argument's index and what tells the two options apart in the
        // message below. Object boxes come first, then exclude boxes, and `samples` and `texts`
        // grow together so that one index fits both.
        for (const auto& [option, kind] : {std::pair{1, Sample::Kind::Include}, std::pair{2, Sample::Kind::Exclude}}) {
            for (const QByteArray& text : arguments[option].values) {
                const Sample sample{kind, 1, picture, boxOf(text)};
                // One box without pixels ends the command before anything is taught or printed.
                if (sample.pixelCount() == 0) {
                    outcome.usageProblem = QStringLiteral("teach: the --%1 box %2 lies outside the image, which is "
                                                          "%3 x %4 pixels")
                                               .arg(option == 1 ? QStringLiteral("object") : QStringLiteral("exclude"),
                                                    QString::fromLatin1(text))
                                               .arg(picture.width())
                                               .arg(picture.height());
                    return outcome;
                }
                samples.append(sample);
                texts.append(text);
            }
        }
        // The option is a percentage and the teacher works with shares: 5 becomes 0.05. The
        // results are multiplied by 100 again for printing.
        const double spill = arguments[3].text.isEmpty() ? BoundsTeacher::DefaultSpill
                                                         : arguments[3].text.toDouble() / 100;
        const BoundsTeacher::Lesson lesson = BoundsTeacher::teach(samples, spill);

        // None at all when no bounds take in any of the object within the spill.
        const ColourBounds::Bounds b = lesson.chosen.bounds();
        // The order, a minimum and a maximum for red, green and blue in turn, is the order in
        // which streamTrackColorWithin takes its parameters. Changing one means changing the
        // other.
        const QList<int> bounds = lesson.chosen.included > 0
            ? QList<int>{b.redMin, b.redMax, b.greenMin, b.greenMax, b.blueMin, b.blueMax}
            : QList<int>{};
        Fields fields{{"bounds", bounds},
                      {"coverage", 100 * lesson.chosen.coverage},
                      {"spill", 100 * lesson.chosen.spill},
                      {"separates", lesson.separates},
                      {"objectPixels", lesson.objectPixels},
                      {"backgroundPixels", lesson.backgroundPixels}};
        // These two fields are left out when the bounds separate or no colliding pixels were
        // found, so a reader of the line cannot count on them.
        if (!lesson.separates && lesson.collision.pixels > 0) {
            const int worst = lesson.collision.sample;
            fields.append({"collides", worst >= 0 ? texts[worst] : QByteArray("background")});
            fields.append({"collidingShare", 100 * lesson.collision.share});
        }
        // After a failed write the explanation is not added, as the line it explains did not get
        // out.
        if (!print(jsonLine(fields)))
            return outcome;
        // Bounds that do not separate are still printed, and the explanation goes along as a note;
        // the outcome's result is left as it was.
        if (!lesson.separates)
            outcome.note = explanation(lesson, texts, spill);
        return outcome;
    };
    return binding;
}
