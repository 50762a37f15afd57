#pragma once
// Making this program the one the desktop uses to open pictures, per user
// (freedesktop.org rules): a .desktop file in the user's applications folder
// ($XDG_DATA_HOME/applications), the program's own file types (slide-show
// and thumbnail files) in the user's MIME folder ($XDG_DATA_HOME/mime), and
// "xdg-mime default" for each type. Nothing outside the user's folders is
// written. Programs run from argument lists, never through a shell.

#include <QString>
#include <QStringList>
#include <functional>

// Runs a program with its arguments and returns what it wrote on standard
// output; *ok false when it could not run or failed. Tests may replace it.
using AssociationRunner = std::function<QString(const QString& program, const QStringList& args, bool* ok)>;
inline AssociationRunner GLB_association_runner;

namespace file_association_module {
void reset();
}

inline const char* const kDesktopFileName = "zedozada.desktop";

// The program's full path (this executable).
QString Program_path();
// "image/jpeg" for "jpg" or ".JPG", also gif, bmp, ssf, tnf; "" for others.
QString Mime_type_of_extension(const QString& extension);
// The probe file for an extension (with or without its dot): the folder of
// the environment variable TEMP (else TMPDIR, else /tmp) with a "/" at the
// end, and "tmp" & N & extension for the smallest N from 0 with no such file.
void Unique_temp_file_name(const QString& extension, QString& folder, QString& name);
// The full path of the program the desktop starts for a file of the
// extension; "" when there is none.
QString Find_associated_program(const QString& extension);
// Registers the program (path) for the dotted extension and its own file
// types; type_name names the type in the desktop file's comment. Every
// failure is ignored, as the offer reports nothing.
void Register_association(const QString& dotted_extension, const QString& type_name, const QString& program_path);
// Asks the user and registers this program for the extension when the
// desktop's program for it is another one.
void Offer_association(const QString& extension);

// The text of the program's .desktop file and of its MIME package.
QString Desktop_file_text(const QString& program_path);
QString Mime_package_text();
// $XDG_DATA_HOME (else ~/.local/share).
QString User_data_folder();
