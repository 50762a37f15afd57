// Altered pictures: what the picture window shows (cropped, zoomed, fitted)
// saved as a new JPEG file, seen and confirmed before it replaces anything,
// with a backup of the picture it replaces.
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <cmath>

#include "frame/messages.h"
#include "frame/viewer_services.h"
#include "library/picture_deleting.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/forms.h"
#include "platform/services.h"
#include "store/globals.h"
#include "store/session.h"
#include "store/utilities.h"
#include "viewer/dib_section.h"
#include "viewer/jpeg_writer.h"
#include "viewer/picture_rules.h"
#include "viewer/picture_window.h"
#include "viewer/registries.h"
#include "viewer/viewer_state.h"

namespace {
// Existing files are compared by canonical path, so a link or a path written another way still
// matches. Qt gives an empty canonical path for a missing file, so two missing files would look
// equal that way. If either file is missing, the absolute paths are compared as text instead.
bool samePath(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}
}  // namespace

// Asks for a target until its name ends in ".jpg" or the dialog is cancelled, lets
// Build_altered_picture make and write the picture, then offers to delete a picture of the same
// name in another format. With resized set, the result has the size of the window's inside, else
// the picture's own resolution.
void form_nf::Save_jpeg_as(bool resized) {
    // The window is deleted on close, and the save below may close it. After the save,
    // nf_start_in_drag is read only once this pointer is found not to be null.
    const QPointer<form_nf> self(this);
    QString chosen;
    try {
        for (;;) {
            const QString title = resized ? QStringLiteral("Save image in JPEG format with resized resolution")
                                          : QStringLiteral("Save image in JPEG format with original resolution");
            const QString folder = Parent_dir_of_path(Parametro_da_registro(QStringLiteral("last_picture_file")));
            const QString name = With_jpg_extension(File_name_of_path(nf_path));
            chosen = platform::dialogs().saveFile(title, folder.isEmpty() ? name : folder + QLatin1Char('/') + name,
                                                  QStringLiteral("Image (*.jpg);;All files (*.*)"));
            if (chosen.isEmpty()) return;
            if (Has_jpg_extension(chosen)) break;
            platform::msgBox(QStringLiteral("File extension cannot be different than '.JPG'. (") + chosen +
                             QLatin1Char(')'));
        }
        Scrivi_parametro_in_registro(QStringLiteral("last_saved_file"), chosen);
    } catch (const std::exception& e) {
        Show_error(e);
        return;
    }
    Set_hourglass(true);
    const bool written = Build_altered_picture(nf_path, chosen, GLB_jpeg_quality, resized);
    Set_hourglass(false);
    // False covers an error as well as a No to the new picture. In both cases the .gif or .bmp
    // beside the target must stay, as it may be the only copy.
    if (!written) return;
    // The picture of the same name in another format may go now, as any
    // other deleted picture: to the desktop's Trash, or it stays and the
    // error says why. No, the safe answer, is the default.
    for (const char* ext : {".gif", ".bmp"}) {
        // The loop above lets through only names ending in ".jpg", so cutting four characters
        // leaves the bare name: "trip/cat.jpg" gives "trip/cat.gif", then "trip/cat.bmp".
        const QString sibling = chosen.left(chosen.size() - 4) + QLatin1String(ext);
        if (!QFileInfo::exists(sibling)) continue;
        if (platform::msgBox(QStringLiteral("Do you want to delete file ") + sibling + QLatin1Char('?'),
                             platform::Buttons::YesNo, platform::Icon::Question, {}, 2) != platform::Answer::Yes)
            continue;
        try {
            Set_hourglass(true);
            Delete_picture_file(sibling);
            Set_hourglass(false);
        } catch (const std::exception& e) {
            Set_hourglass(false);
            Show_error(e);
        }
    }
    if (self && nf_start_in_drag != 0 && GLB_slide_show_on) {
        nf_start_in_drag = 0;
        Unload();
    }
    Set_hourglass(false);
}

// Renders what the window shows into a bitmap and passes it to Save_altered_picture. An error up
// to that point is shown here and returned as false, before any file is written.
bool form_nf::Build_altered_picture(const QString& source, const QString& target, int quality, bool resized) {
    cDIBSection result;
    try {
        // Offset and inside of the window as fractions of the shown picture, so that they hold at
        // any zoom. A picture shown 12000 twips wide with Left at -3000 gives fx 0.25; a window
        // inside of 6000 twips gives fw 0.5.
        const double fx = -Imagex->Left() / Imagex->Width();
        const double fy = -Imagex->Top() / Imagex->Height();
        const double fw = (Width() - GLB_frame_width) / Imagex->Width();
        const double fh = (Height() - GLB_frame_height) / Imagex->Height();
        if (!std::isfinite(fx) || !std::isfinite(fw) || Imagex->Width() <= 0 || Imagex->Height() <= 0)
            throw platform::Error(platform::kErrInvalidPicture, QStringLiteral("Invalid picture"));
        // The picture from its file, at its natural size.
        std::shared_ptr<PictureData> loaded = PictureData::load(source);
        const QImage& full = loaded->full();
        const QColor back = back_color.isValid() ? back_color : QColor(Qt::black);
        if (resized) {
            // What the window's inside shows, at the window's size.
            const int w = std::max(1, platform::twipsToPixels(Width() - GLB_frame_width));
            const int h = std::max(1, platform::twipsToPixels(Height() - GLB_frame_height));
            QImage inside(w, h, QImage::Format_RGB888);
            inside.fill(back);
            QPainter p(&inside);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            const double tpp = platform::twipsPerPixel();
            // The picture is drawn at its shown offset and size, in pixels. What falls outside the
            // image is clipped, and what the picture doesn't cover keeps the background filled in
            // above.
            p.drawImage(QRectF(Imagex->Left() / tpp, Imagex->Top() / tpp, Imagex->Width() / tpp, Imagex->Height() / tpp),
                        full);
            // The painter must finish with the image before its pixels are read on the next line.
            p.end();
            result.CreateFromPicture(inside);
        } else {
            const double nw = platform::pixelsToTwips(full.width()), nh = platform::pixelsToTwips(full.height());
            // Nothing moved, zoomed or cut: the whole picture is copied at its own size, with no
            // rounding of edges.
            if (fx == 0 && fy == 0 && fw == 1 && fh == 1) {
                if (result.Create(full.width(), full.height())) result.LoadPictureBlt(full, 0, 0, -1, -1, kSrcCopy);
            } else {
                // The part of the picture the window shows, at the picture's own
                // resolution; what lies outside the picture keeps the background.
                const double tpp = platform::twipsPerPixel();
                // The fractions applied to the natural size. For a picture 1600 pixels wide, fx
                // 0.25 and fw 0.5 give x 400 and w 800, whatever the zoom on screen.
                const long x = std::lround(nw * fx / tpp), y = std::lround(nh * fy / tpp);
                const long w = std::lround(nw * fw / tpp), h = std::lround(nh * fh / tpp);
                if (result.Create(w, h)) {
                    result.Fill(back);
                    result.LoadPictureBlt(full, x, y, w, h, kSrcCopy);
                }
            }
        }
        // One check for both branches: a result without pixel memory becomes an error before the
        // save starts.
        if (!result.DIBSectionBitsPtr()) throw platform::Error(7, QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
        Show_error(e);
        return false;
    }
    return Save_altered_picture(target, quality, result, source);
}

// Writes the picture to a temporary JPEG, shows that in a window of its own and asks. On Yes it
// backs up the file of this window, writes the target and removes the temporary file. Returns true
// only when the target was written.
bool form_nf::Save_altered_picture(const QString& target, int quality, cDIBSection& picture, const QString& source) {
    const QPointer<form_nf> self(this);
    QPointer<form_nf> shown;
    QString temporary;
    try {
        Set_hourglass(true);
        Ensure_temp_folder();
        temporary = GLB_tmp_pic + QLatin1Char('/') + With_jpg_extension(File_name_of_path(source));
        Save_jpeg(picture, temporary, quality);
        Open_picture_in_viewer(temporary, false);
        shown = Newest_picture_window();
        if (shown) shown->move(0, 0);
        Scrivi_parametro_in_registro(QStringLiteral("last_saved_file"), target);
        Set_hourglass(false);
        // Chooses the question now and, after the write, whether this window reloads its own file
        // or gives way to a window on the target.
        const bool own_file = samePath(target, nf_path);
        QString question;
        if (own_file) {
            question = QStringLiteral("Do you want to replace ") + target + QStringLiteral(" with the new picture?");
        } else {
            if (shown) shown->setWindowTitle(target);
            question = QStringLiteral("Do you want to keep the new picture?");
        }
        if (platform::msgBox(question, platform::Buttons::YesNo, platform::Icon::Question) != platform::Answer::Yes) {
            if (shown) shown->Unload();
            return false;
        }
        // The backup first; then the new picture replaces the target in one step.
        Ensure_temp_folder();
        if (QFileInfo::exists(nf_path) && !Copy_file(nf_path, Backup_path_of(nf_path))) {
            // Nothing was written: no window stays bearing the target's name.
            if (shown) shown->Unload();
            QFile::remove(temporary);
            return false;
        }
        // Encoded again from the bitmap, not copied from the temporary file, which can therefore
        // go right after.
        Save_jpeg(picture, target, quality);
        QFile::remove(temporary);
        if (own_file) {
            if (shown) shown->Unload();
            // A window that was opened in drag mode closes after the save instead of reloading.
            if (nf_start_in_drag != 0) {
                Unload();
                return true;
            }
            activateWindow();
            Form_Activate();
            Refresh_picture();
            m_restore_uncropped_image->setVisible(true);
        } else {
            if (shown) shown->Unload();
            // The target's window opens before this one closes. Form_Unload may end the viewer
            // when it finds no viewer window left in the lists.
            Open_picture_in_viewer(target, false);
            if (self) Unload();
        }
        Set_hourglass(false);
        return true;
    } catch (const std::exception& e) {
        Set_hourglass(false);
        Show_error(e);
        // The window of the new picture goes with it: its caption named the
        // target, where nothing was written.
        if (shown) shown->Unload();
        if (!temporary.isEmpty()) QFile::remove(temporary);
        return false;
    }
}
