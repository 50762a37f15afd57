#include "startup/program_start.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QStyle>
#include <QStringDecoder>
#include <QStyleOptionTitleBar>

#include "frame/messages.h"
#include "frame/screen_geometry.h"
#include "frame/viewer_services.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/jet_sql.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "startup/head_start.h"
#include "startup/opening.h"
#include "startup/program_version.h"
#include "startup/termination.h"
#include "store/globals.h"
#include "store/numbers.h"
#include "store/session.h"
#include "store/trace.h"
#include "store/utilities.h"

namespace {

struct Edition {
    const char* title;
    const char* short_name;
    const char* help_file;
};
constexpr Edition kInformationManager{"Veltrano Zedozada Information Manager", "Bruvo", "trel_help.hlp"};
constexpr Edition kOrganizer{"Veltrano Zedozada Organizer", "Zuk", "DODEDIZA_RIRO.ROD"};

// A settings number, cut to a whole number and clamped to the Long range.
long numericValue(const QString& text) {
    return Clamped_long(platform::jetVal(text));
}

// Reads a registry value that must name an existing file or folder; "" otherwise.
QString existingPathSetting(const QString& key) {
    const QString value = Parametro_da_registro(key);
    return Path_exist(value) ? value : QString();
}

// Whether suffix (in lower case) is one a database of the program is named
// with, as the open dialog's filter lists them ("*.zuk", ...).
bool isDatabaseSuffix(const QString& suffix) {
    const QString filter = kDatabaseFileFilter.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
    for (const QString& pattern : filter.split(QLatin1Char(';')))
        if (pattern.mid(2).compare(suffix, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// A file name whose extension is one of the pictures Qt can read (".png",
// ".jpeg", ".webp", ...). A database's own extension is none: it is told
// without asking Qt, whose list loads every picture module it has, a wait
// at every start with a database named on the command line.
bool hasPictureExtension(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty() || isDatabaseSuffix(suffix)) return false;
    return QImageReader::supportedImageFormats().contains(suffix.toLatin1());
}

}  // namespace

void Set_edition_variant() {
    GLB_organizer_edition = false;
}

void Measure_window_frame() {
    // The frame of a view window is the frame Qt puts around a child window
    // of the main window, measured as the child window measures it: the
    // title bar (4 pixels taller where the style draws a border round it) on
    // top, the frame's width on the left, the right and the bottom.
    int top = 24, border = 4;  // the Fusion style's, for a start without windows
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QStyle* style = QApplication::style();
        QStyleOptionTitleBar option;
        option.titleBarFlags = Qt::SubWindow;
        option.fontMetrics = QFontMetrics(QApplication::font("QMdiSubWindow"));
        top = style->pixelMetric(QStyle::PM_TitleBarHeight, &option);
        if (!style->styleHint(QStyle::SH_TitleBar_NoBorder, &option)) top += 4;
        border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    }
    const int height = static_cast<int>(platform::pixelsToTwips(top + border));
    const int width = static_cast<int>(platform::pixelsToTwips(2 * border));
    GLB_frame_extra_height = height - 405;
    GLB_frame_extra_width = width - 120;
    GLB_frame_height = GLB_frame_extra_height + 405;
    GLB_frame_width = GLB_frame_extra_width + 120;
}

void Load_image_viewer_settings() {
    Init_viewer_sizes();
    GLB_viewer_flag_a = true;
    QDir().mkpath(platform::programFolder() + QStringLiteral("/tmp"));
    // This run's private temporary folder; making it also removes those of
    // ended runs.
    platform::privateTempFolder();
    GLB_picture_editor = existingPathSetting(QStringLiteral("picture_editor"));
    GLB_pic_file = existingPathSetting(QStringLiteral("last_picture_file"));
    if (GLB_pic_file.isEmpty() && !Parametro_da_registro(QStringLiteral("last_picture_file")).isEmpty()) {
        try {
            Scrivi_parametro_in_registro(QStringLiteral("last_picture_file"), QString());
        } catch (const std::exception&) {
        }
    }
    GLB_slide_show_file = existingPathSetting(QStringLiteral("last_slide_show"));
    GLB_thumbnail_file = existingPathSetting(QStringLiteral("last_thumbnail_file"));
    GLB_init_dir_for_search = existingPathSetting(QStringLiteral("init_dir_for_search"));
    GLB_interval = numericValue(Parametro_da_registro(QStringLiteral("interval")));
}

// Each message box shown before the opening first ends the compaction begun
// with the program: the file's lock is not held while the user reads.
void Main(const QString& command_line, const QString& unreadable_name) {
    // Names on the command line are relative to the folder the user started in.
    const QString starting_folder = QDir::currentPath();
    Set_edition_variant();
    const Edition& edition = GLB_organizer_edition ? kOrganizer : kInformationManager;
    GLB_product_title = QString::fromUtf8(edition.title);
    GLB_product_short_name = QString::fromUtf8(edition.short_name);
    GLB_help_file = platform::programFolder() + QLatin1Char('/') + QString::fromUtf8(edition.help_file);
    platform::setApplicationTitle(GLB_product_title);
    GLB_image_viewer_hidden = false;

    Measure_window_frame();
    GLB_sounds_on = true;

    if (Path_exist(Trace_flag_path())) {
        GLB_trace = true;
        End_head_start();
        platform::msgBox(QStringLiteral("Trace is active. To deactivate it, quit program and delete file ") +
                         platform::programFolder() + QStringLiteral("/trace.flg"));
    }
    Write_trace(QStringLiteral("sub main - start - date format = ") +
                QLocale().toString(platform::now(), QLocale::ShortFormat) + QStringLiteral(" - version = ") +
                Program_version());
    GLB_allow_automatic_changes = true;
    QDir::setCurrent(platform::programFolder());
    Write_trace(QStringLiteral("MAIN - 2"));

    if ((Usable_screen_width() < 12000 || Usable_screen_height() < 9000) &&
        Parametro_da_registro(QStringLiteral("skip_resolution_warnings")).isEmpty()) {
        End_head_start();
        const auto answer = platform::msgBox(
            QStringLiteral("This program works best with a screen resolution of at least 800x600 pixels with small "
                           "fonts or 1024x768 with large fonts, and may not work propely with the current resolution. "
                           "Do you want to skip this warning in the future?"),
            platform::Buttons::YesNo, platform::Icon::Critical, QStringLiteral("Screen resolution warning"), 2);
        if (answer == platform::Answer::Yes) {
            try {
                Scrivi_parametro_in_registro(QStringLiteral("skip_resolution_warnings"), QStringLiteral("Y"));
            } catch (const std::exception& e) {
                Show_error(e);
            }
        }
    }
    const int usable_height = Usable_screen_height();
    GLB_screen_class = usable_height < 9000 ? 1 : (usable_height < 11520 ? 2 : 3);
    GLB_one_second = 1.0 / 24 / 3600;

    Load_image_viewer_settings();

    Glb_comando = command_line;
    Strip_quotes(Glb_comando);
    const CommandLineFile named = Absolute_command_line(Glb_comando, starting_folder);
    Glb_comando = named.text;
    if (!unreadable_name.isEmpty()) {
        End_head_start();
        platform::msgBox(QStringLiteral("The file name \"") + unreadable_name +
                         QStringLiteral("\" given on the command line is not valid UTF-8: the program cannot open it."));
    }
    GLB_random = static_cast<int>(numericValue(Parametro_da_registro(QStringLiteral("random"))));
    GLB_autom = static_cast<int>(numericValue(Parametro_da_registro(QStringLiteral("autom"))));

    // A logout or a shutdown ends a program that runs only the viewer as it
    // ends one with a database: through the event loop, with status 0.
    Close_main_window_on_termination();
    const QString extension = Glb_comando.right(4).toLower();
    if (Path_exist(Glb_comando) &&
        (extension == QLatin1String(".jpg") || extension == QLatin1String(".gif") || extension == QLatin1String(".bmp"))) {
        Open_picture_in_viewer(Glb_comando, false);
        return;
    }
    // The other pictures the viewer can show go to it as well; a file named
    // like a picture that is none is no database either.
    if (Path_exist(Glb_comando) && hasPictureExtension(Glb_comando)) {
        if (QImageReader(Glb_comando).canRead()) {
            Open_picture_in_viewer(Glb_comando, false);
            return;
        }
        End_head_start();
        platform::msgBox(QStringLiteral("The file '") + File_name_of_path(Glb_comando) +
                         QStringLiteral("' is not a picture the viewer can show."));
        Glb_comando.clear();
    }
    if (extension == QLatin1String(".ssf")) {
        GLB_slide_show_file = Glb_comando;
        GLB_ssf_named_by_user = true;
        Run_slide_show_file();
        return;
    }
    if (extension == QLatin1String(".tnf")) {
        GLB_thumbnail_file = Glb_comando;
        Reload_thumbnail_sheet();
        return;
    }
    if (!named.path.isEmpty() && !Path_exist(named.path)) {
        End_head_start();
        platform::msgBox(QStringLiteral("File not found"));
    }
    Write_trace(QStringLiteral("calling start_or_restart"));
    start_or_restart(true);
    Write_trace(QStringLiteral("return from calling start_or_restart"));
}
