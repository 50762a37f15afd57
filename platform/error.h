#pragma once
// Errors raised by the platform layers and by the program's own procedures.
// An error carries a number and a description, as the program's messages show
// them ("Error " + number + " - " + description).

#include <QString>
#include <stdexcept>

namespace platform {

// Numbers of the engine conditions that callers tell apart.
inline constexpr long kErrInvalidArgument = 3001;  // no key given for a protected file
inline constexpr long kErrDuplicateKey = 3022;     // a row with an existing unique key
inline constexpr long kErrBadPassword = 3031;      // wrong password
inline constexpr long kErrNoCurrentRecord = 3021;  // recordset has no current row
inline constexpr long kErrTypeMismatch = 3464;     // a value the engine cannot convert
inline constexpr long kErrDatabaseLocked = 3008;   // file opened exclusively elsewhere / busy
inline constexpr long kErrNotADatabase = 3343;     // unrecognised or damaged database file
inline constexpr long kErrFileNotFound = 3024;     // database file not found
inline constexpr long kErrDiskFull = 3035;         // no space left / write failed
inline constexpr long kErrSql = 3075;              // syntax error or other SQL failure
inline constexpr long kErrNotUpdatable = 3027;     // recordset cannot be updated
inline constexpr long kErrFieldNotFound = 3265;    // no field of that name
inline constexpr long kErrGeneral = 3000;          // any other engine failure
// The picture reader's condition that callers tell apart.
inline constexpr long kErrInvalidPicture = 481;    // a file that is not a picture

class Error : public std::runtime_error {
public:
    Error(long number, const QString& description)
        : std::runtime_error(description.toStdString()), number_(number), description_(description) {}
    long number() const { return number_; }
    const QString& description() const { return description_; }

private:
    long number_;
    QString description_;
};

}  // namespace platform
