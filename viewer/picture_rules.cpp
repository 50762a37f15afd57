#include "viewer/picture_rules.h"

#include <algorithm>
#include <cmath>

#include "platform/jet_sql.h"
#include "platform/twips.h"
#include "store/utilities.h"

void Web_size_twips(double orig_width, double orig_height, double ratio, double& width, double& height) {
    if (ratio <= 0) {
        width = height = 0;
        return;
    }
    // The web size is a box of 792 x 544 of the screen's pixels.
    const double box_height = 544 * platform::twipsPerPixel(), box_width = 792 * platform::twipsPerPixel();
    if (orig_height > orig_width) {
        height = std::min(orig_height, box_height);
        width = ratio * height;
    } else {
        width = std::min(orig_width, box_width);
        height = width / ratio;
        if (height > box_height) {
            height = box_height;
            width = ratio * box_height;
        }
    }
}

QString Lower_file_name(const QString& path) {
    return File_name_of_path(path).toLower();
}

namespace {
// A size in twips as whole pixels, rounded down. Sizes are kept in whole
// twips: a picture's own pixel count, at a scale other than 15 twips a pixel,
// may lie up to half a twip below it and still counts in full.
long Whole_pixels(double twips) {
    return static_cast<long>(std::floor((twips + 0.5) / platform::twipsPerPixel() + 1e-9));
}
}  // namespace

QString Size_caption(const QString& path, double width, double height) {
    return Lower_file_name(path) + QStringLiteral(" (") + QString::number(Whole_pixels(width)) + QLatin1Char('x') +
           QString::number(Whole_pixels(height)) + QLatin1Char(')');
}

QString Ratio_caption(const QString& path, double shown_width, double orig_width) {
    const double r = orig_width > 0 ? shown_width / orig_width : 1;
    if (r == 1) return Lower_file_name(path);
    return Lower_file_name(path) + QStringLiteral(" - Res. ratio ") +
           QString::number(std::nearbyint(r * 10) / 10, 'g', 12);
}

QString Position_caption(const QString& path, double left, double top) {
    // nearbyint rounds a half to the even neighbour.
    return Lower_file_name(path) + QStringLiteral(" (") + QString::number(static_cast<long>(std::nearbyint(left / platform::twipsPerPixel()))) +
           QStringLiteral(", ") + QString::number(static_cast<long>(std::nearbyint(top / platform::twipsPerPixel()))) + QLatin1Char(')');
}

QString Original_resolution_caption(double orig_width, double orig_height) {
    return QStringLiteral("Original resolution ") + QString::number(Whole_pixels(orig_width)) + QStringLiteral(" x ") +
           QString::number(Whole_pixels(orig_height)) + QStringLiteral(" (/)");
}

QString Jpeg_quality_caption(int quality) {
    return QStringLiteral("Change quality of saved JPEG pictures (now ") + QString::number(quality) +
           QLatin1Char(')');
}

bool Jpeg_quality_answer(const QString& answer, int& quality) {
    bool ok = false;
    const double value = answer.trimmed().toDouble(&ok);
    if (!ok || value < 10 || value > 99) return false;
    quality = static_cast<int>(std::nearbyint(value));
    return true;
}

int Stored_jpeg_quality(const QString& text) {
    // A value the quality prompt would refuse (another program's, or typed
    // into the settings file) counts as none: the encoder would take it as
    // its lowest or highest quality.
    const double v = platform::jetVal(text);
    if (!std::isfinite(v)) return 0;
    const int q = static_cast<int>(std::nearbyint(std::clamp(v, -1000.0, 1000.0)));
    return q >= 10 && q <= 99 ? q : 0;
}

int Key_step(double previous_key_time, double now) {
    return previous_key_time > 0 && now - previous_key_time < 0.5 ? 6 : 1;
}

bool Has_jpg_extension(const QString& path) {
    return path.right(4).compare(QLatin1String(".jpg"), Qt::CaseInsensitive) == 0;
}

QString With_jpg_extension(const QString& name) {
    if (Has_jpg_extension(name)) return name;
    return name.left(std::max<qsizetype>(0, name.size() - 4)) + QStringLiteral(".jpg");
}
